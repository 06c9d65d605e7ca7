#include "backend/Supabase.h"
#include "earnings/EarningsTotals.h"
#include "earnings/views/BilledSplitBar.h"
#include "earnings/views/BreakdownList.h"
#include "earnings/views/DonutChart.h"
#include "earnings/views/EarningsDashboard.h"
#include "earnings/views/KpiTile.h"
#include "earnings/views/RankingList.h"
#include "earnings/views/RecentInvoicesCard.h"
#include "earnings/views/RollingFigure.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/SteppedAnimations.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/Formats.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QDateTime now = QDateTime::fromString(u"2026-12-13T12:00:00Z"_s, Qt::ISODate);

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

QString euro(double amount)
{
    return formatMoney(amount, u"EUR"_s);
}

} // namespace

// The screen over a signed-in store. The seeded account, priced by hand:
//
//   Harbour, 100 an hour
//     Survey, completed, 1 h 30 (1 h on the sent invoice, ended yesterday;
//       30 min ended 2026-11-20)        all time 150 (100 billed), week 100 billed
//     Report, in progress, 30 min (ended 2026-12-10)   all time and week 50 open, not earned
//   Logo, fixed price of 800 for the project
//     Sketch, completed, 1 h (ended 2026-12-11)        its 800 through the project's row, open
//
//   invoices, newest first: draft 100 (Harbour, for Acme), sent 200, paid 300 (in USD), void 400;
//   the euros open 300, paid 0 (and $ 300 beside it)
//   composer's figure still to bill: Survey 0.5 h 50, Report 0.5 h 50, Logo's price 800 = 900
//
//   all time: earned 950, billed 100, open 900, 3 h;   last 7 days: earned 900, 2 h 30
class EarningsDashboardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void figuresFollowThePeriod()
    {
        TestClock clock(now);
        seedAccount();
        // Each look at the big figure moves its count-up past its end.
        SteppedAnimations animations;
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QLabel* total = label(screen, u"TOTAL EARNINGS"_s);
        const auto counted = [&animations, total] {
            animations.step(1000);
            return total->text();
        };
        const auto countedTotal = [&animations, &screen] {
            animations.step(1000);
            return screen.animatedTotal();
        };
        QTRY_COMPARE(counted(), euro(950));
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->value(), euro(900));
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->sub(), u"tijd om te factureren"_s);
        QCOMPARE(tile(screen, u"VERSTUURD · OPEN"_s)->value(), euro(300));
        // The paid invoice is in dollars: named beside the euros, not added to them.
        QCOMPARE(tile(screen, u"BETAALD"_s)->value(), euro(0));
        QCOMPARE(tile(screen, u"BETAALD"_s)->besides(), u"+ "_s + formatMoney(300, u"USD"_s));
        QVERIFY(tile(screen, u"VERSTUURD · OPEN"_s)->besides().isEmpty());
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->value(), formatHM(3 * 3600));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->sub(), u"in totaal"_s);
        auto* split = screen.findChild<BilledSplitBar*>();
        QVERIFY(split->isVisible());
        QCOMPARE(split->billedShare(), 0.1);

        auto* period = screen.findChild<QELSegmentedPicker*>();
        QTest::mouseClick(period, Qt::LeftButton, {}, period->segmentRect(1).center().toPoint());
        QCOMPARE(screen.rangeDays(), 7);
        QCOMPARE(screen.animatedTotal(), 0.0);
        QTRY_COMPARE(counted(), euro(900));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->value(), formatHM(9000));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->sub(), u"in deze periode"_s);
        // What is left to bill is the composer's figure of all unbilled time, whatever the period.
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->value(), euro(900));

        // Coming back to the screen counts up again, from all time.
        QTRY_COMPARE(countedTotal(), 900.0);
        screen.hide();
        screen.show();
        QCOMPARE(screen.animatedTotal(), 0.0);
        QCOMPARE(screen.rangeDays(), 0);
        QTRY_COMPARE(counted(), euro(950));
    }

    // The big figure rolls its digits up while it counts and stands still
    // while hidden; each visit starts again at all time with every project closed.
    void eachVisitStartsAfreshAndRolls()
    {
        TestClock clock(now);
        seedAccount();
        SteppedAnimations animations;
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* total = screen.findChild<RollingFigure*>();

        QTRY_VERIFY(animations.isRunning());
        QCoreApplication::processEvents(); // the new count-up joins the running animations
        animations.step(300);
        const double counted = screen.animatedTotal();
        QVERIFY2(counted > 0 && counted < 950, qPrintable(QString::number(counted)));
        QVERIFY2(total->roll() > 0 && total->roll() < 1, qPrintable(QString::number(total->roll())));
        const double cents = std::floor(counted * 100);
        QCOMPARE(total->text(), euro(cents / 100));
        QCOMPARE(total->nextText(), euro((cents + 1) / 100));
        animations.step(700);
        QCOMPARE(total->text(), euro(950));
        QCOMPARE(total->roll(), 0.0);

        auto* period = screen.findChild<QELSegmentedPicker*>();
        QTest::mouseClick(period, Qt::LeftButton, {}, period->segmentRect(1).center().toPoint());
        auto* list = screen.findChild<BreakdownList*>();
        list->breakdown().toggle(list->model()->index(0, 0));
        QCOMPARE(list->breakdown().expanded().size(), 1);
        QTRY_VERIFY(animations.isRunning());
        QCoreApplication::processEvents(); // the new count-up joins the running animations
        animations.step(300);
        QVERIFY(total->roll() > 0);
        // Left mid-count: the figures stop at their values.
        screen.hide();
        QCOMPARE(screen.animatedTotal(), 900.0);
        QCOMPARE(total->text(), euro(900));
        animations.step(300);
        QCOMPARE(total->text(), euro(900));

        screen.show();
        QCOMPARE(screen.rangeDays(), 0);
        QCOMPARE(period->selection().toInt(), 0);
        QVERIFY(list->breakdown().expanded().isEmpty());
        QCOMPARE(total->text(), euro(0));
        QTRY_VERIFY(animations.isRunning());
        QCoreApplication::processEvents(); // the new count-up joins the running animations
        animations.step(1000);
        QCOMPARE(total->text(), euro(950));
    }

    void periodLabelsFitTheirSegments_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("Dutch") << u"nl"_s;
    }

    void periodLabelsFitTheirSegments()
    {
        QFETCH(QString, lang);
        Loc::shared().setLang(lang);
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* period = screen.findChild<QELSegmentedPicker*>();
        // Each segment has room for the widest label.
        QVERIFY2(period->width() >= period->minimumSizeHint().width(),
                 qPrintable(u"%1 < %2"_s.arg(period->width()).arg(period->minimumSizeHint().width())));
    }

    void breakdownOpensByClickAndKey()
    {
        TestClock clock(now);
        seedAccount();
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* list = screen.findChild<BreakdownList*>();
        const QAbstractItemModel* model = list->model();
        QCOMPARE(titles(model), (QStringList{u"Logo"_s, u"Harbour"_s}));

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(model->index(1, 0)).center());
        QCOMPARE(titles(model), (QStringList{u"Logo"_s, u"Harbour"_s, u"Survey"_s, u"Report"_s, QString()}));
        QCOMPARE(model->index(2, 0).data(BreakdownModel::StatusRole).toString(), u"DEELS"_s);
        QCOMPARE(model->index(3, 0).data(BreakdownModel::StatusRole).toString(), u"OPEN"_s);
        QCOMPARE(model->index(2, 0).data(Qt::UserRole).toString(), euro(150));

        list->setFocus();
        list->setCurrentIndex(model->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(titles(model), (QStringList{u"Logo"_s, u"Project price and extras"_s, u"Sketch"_s, QString(),
                                             u"Harbour"_s, u"Survey"_s, u"Report"_s, QString()}));
        QCOMPARE(model->index(1, 0).data(BreakdownModel::StatusRole).toString(), u"VAST"_s);
        QCOMPARE(model->index(1, 0).data(Qt::UserRole).toString(), euro(800));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(titles(model), (QStringList{u"Logo"_s, u"Harbour"_s, u"Survey"_s, u"Report"_s, QString()}));

        // The period changes the rows, not which projects are open.
        screen.setRangeDays(90);
        QCOMPARE(titles(model), (QStringList{u"Logo"_s, u"Harbour"_s, u"Survey"_s, u"Report"_s, QString()}));
    }

    // The store holds 30 days of time; a longer period reads the rest. Quay,
    // 100 an hour, Dredge completed: 2 h in August and 1 h in October on a
    // sent invoice, 1 h this month not billed.
    //   all time: 4 h, 400 earned, 300 billed, 100 open;  90 days: 2 h, 200,
    //   100 billed, 100 open;  30 days: 1 h, 100 open.
    void longerPeriodsCountAllTheirTime()
    {
        TestClock clock(now);
        seedQuay();
        reload();

        // Each look at the big figure moves its count-up past its end.
        SteppedAnimations animations;
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        KpiTile* hours = tile(screen, u"BIJGEHOUDEN UREN"_s);
        const auto counted = [&animations, total = label(screen, u"TOTAL EARNINGS"_s)] {
            animations.step(1000);
            return total->text();
        };
        QTRY_COMPARE(hours->value(), formatHM(4 * 3600));
        QTRY_COMPARE(counted(), euro(400));
        verifyQuayAllTime(screen);

        screen.setRangeDays(90);
        QTRY_COMPARE(hours->value(), formatHM(2 * 3600));
        QTRY_COMPARE(counted(), euro(200));
        verifyQuayNinetyDays(screen);

        screen.setRangeDays(30);
        QCOMPARE(hours->value(), formatHM(3600));
        QTRY_COMPARE(counted(), euro(100));
        QCOMPARE(EarningsTotals::sum(screen.compute()).billed, 0.0);
    }

    // Every full reload (the safety poll's, Refresh, one after an invoice was
    // saved) keeps the time read before the store's window: the figures stay
    // whole, and work on the sent invoice is not offered to bill again.
    // The card and the first tile offer the same money still to bill: the
    // invoice composer's price of the unbilled time. By hand: Crane, 60 an
    // hour with a minimum of 100, completed; 30 minutes billed before, 30 not.
    // The period's money prices the hour at the minimum, 100, half of it
    // unbilled (50); the composer bills the follow-up's 30 minutes alone: 30.
    void cardAndTileOfferTheSameMoney()
    {
        TestClock clock(now);
        const TestUser& me = m_fx.me();
        const Project dock = StoreFixture::insertProject(me, u"Dock"_s);
        const TaskItem crane = StoreFixture::insertTask(
            me, dock.id, u"Crane"_s,
            {{u"status"_s, u"completed"_s},
             {u"time_spent_seconds"_s, 3600},
             {u"billing"_s,
              QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 60}, {u"min_charge"_s, 100}}}});
        const TimeEntry billed = StoreFixture::insertEntry(me, crane, at(u"2026-12-01T10:00:00Z"_s), 1800);
        StoreFixture::insertEntry(me, crane, at(u"2026-12-10T10:00:00Z"_s), 1800);
        sentInvoiceAndDesign(30, {billed}, u"Dock BV"_s);
        reload();

        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_COMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->value(), euro(30));
        QCOMPARE(EarningsTotals::sum(screen.compute()).unbilled, 50.0);
        QTRY_VERIFY(named(screen, u"Klaar om "_s + euro(30) + u" te factureren"_s));
    }

    void longerPeriodsStayWholeAcrossReloads()
    {
        TestClock clock(now);
        seedQuay();
        reload();

        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        // Before the earlier time is read, the period's money does not know the
        // work on the invoice as billed: the card offers the store's figure
        // still to bill, as the first tile does, never the period's.
        QVERIFY(named(screen, u"Klaar om "_s + euro(100) + u" te factureren"_s));
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        KpiTile* hours = tile(screen, u"BIJGEHOUDEN UREN"_s);
        QTRY_COMPARE(hours->value(), formatHM(4 * 3600));
        for (int round = 0; round < 2; ++round) {
            reload();
            settle();
            QCOMPARE(hours->value(), formatHM(4 * 3600));
            verifyQuayAllTime(screen);
        }

        screen.setRangeDays(90);
        QTRY_COMPARE(hours->value(), formatHM(2 * 3600));
        reload();
        settle();
        QCOMPARE(hours->value(), formatHM(2 * 3600));
        verifyQuayNinetyDays(screen);
    }

    // The page is open before the first load of the session has ended: the
    // load that brings the user's data keeps the earlier time read beside it.
    void pageOpenedDuringTheFirstLoad()
    {
        TestClock clock(now);
        seedQuay();

        QCoro::Task<void> firstLoad = m_fx.store().sync().refreshAll(m_fx.auth());
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        awaitTask(std::move(firstLoad));
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        KpiTile* hours = tile(screen, u"BIJGEHOUDEN UREN"_s);
        QTRY_COMPARE(hours->value(), formatHM(4 * 3600));
        settle();
        QCOMPARE(hours->value(), formatHM(4 * 3600));
        verifyQuayAllTime(screen);
    }

    // Another account signs in while the page is open: its figures are that
    // account's whole period, none of the first account's time.
    //   Pier, 50 an hour, Pile completed: 1 h in July, 3 h in September, 2 h
    //   this month;  all time 6 h, 300;  90 days 5 h, 250.
    void accountSwitchWhileOpen()
    {
        TestClock clock(now);
        seedQuay();
        const TestUser other = StoreFixture::newUser(u"other"_s);
        const Project pier = StoreFixture::insertProject(other, u"Pier"_s, {{u"hourly_rate"_s, 50}});
        const TaskItem pile = StoreFixture::insertTask(
            other, pier.id, u"Pile"_s, {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 6 * 3600}});
        StoreFixture::insertEntry(other, pile, at(u"2026-07-01T10:00:00Z"_s), 3600);
        StoreFixture::insertEntry(other, pile, at(u"2026-09-20T10:00:00Z"_s), 3 * 3600);
        StoreFixture::insertEntry(other, pile, at(u"2026-12-02T10:00:00Z"_s), 2 * 3600);
        reload();

        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        KpiTile* hours = tile(screen, u"BIJGEHOUDEN UREN"_s);
        QTRY_COMPARE(hours->value(), formatHM(4 * 3600));
        screen.setRangeDays(90);
        QTRY_COMPARE(hours->value(), formatHM(2 * 3600));

        m_fx.auth().rememberCurrentAccount();
        m_fx.auth().endLocalSession();
        awaitTask(m_fx.auth().signIn(other.email, testPassword()));
        QCOMPARE(m_fx.auth().userId(), std::optional(other.id));
        reload();
        QTRY_COMPARE(hours->value(), formatHM(5 * 3600));
        QTRY_COMPARE(label(screen, u"TOTAL EARNINGS"_s)->text(), euro(250));
        settle();
        QCOMPARE(hours->value(), formatHM(5 * 3600));
        screen.setRangeDays(0);
        QTRY_COMPARE(hours->value(), formatHM(6 * 3600));
        reload();
        settle();
        QCOMPARE(hours->value(), formatHM(6 * 3600));
        QCOMPARE(EarningsTotals::sum(screen.compute()).total, 300.0);
    }

    void newAccountShowsTheSteps()
    {
        TestClock clock(now);
        reload();
        int opened = 0;
        EarningsDashboard screen(m_fx.store(), m_fx.auth(), [&opened] { ++opened; });
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QWidget* steps = named(screen, u"Drie stappen naar je eerste factuur"_s);
        QVERIFY(steps && steps->isVisible());
        QVERIFY(!screen.findChild<BreakdownList*>()->isVisible());
        QVERIFY(!screen.findChild<BilledSplitBar*>()->isVisible());
        QCOMPARE(label(screen, u"TOTAL EARNINGS"_s)->text(), euro(0));
        // Only the design step has a button yet; it opens the invoice window.
        QVERIFY(!named<QPushButton>(screen, u"Open de composer"_s));
        QTest::mouseClick(named<QPushButton>(screen, u"Open de wizard"_s), Qt::LeftButton);
        QCOMPARE(opened, 1);
    }

    void donutAndRankingShowTheProjects()
    {
        TestClock clock(now);
        seedAccount();
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        auto* donut = screen.findChild<DonutChart*>();
        QVERIFY(donut->isVisible());
        QCOMPARE(donut->projectCount(), 2);
        QCOMPARE(donut->accessibleDescription(), u"2 projects"_s);
        // Logo earned 800 of 950, Harbour 150.
        QCOMPARE(donut->slices()[0].span, 800.0 / 950 * 360);
        QCOMPARE(donut->slices()[1].start, donut->slices()[0].span);
        QCOMPARE(donut->slices()[1].span, 150.0 / 950 * 360);

        const QList<RankRow*> ranked = screen.findChildren<RankRow*>();
        QCOMPARE(ranked.size(), 2);
        QCOMPARE(ranked[0]->name(), u"Logo"_s);
        QCOMPARE(ranked[0]->amount(), euro(800));
        QCOMPARE(ranked[0]->bar(), (EarningsCharts::BarShares{0, 1}));
        QCOMPARE(ranked[1]->name(), u"Harbour"_s);
        QCOMPARE(ranked[1]->amount(), euro(150));
        QCOMPARE(ranked[1]->bar(), (EarningsCharts::BarShares{0.5, 0.5}));

        // A week without Survey's older half: Harbour earned 100, all of it billed.
        screen.setRangeDays(7);
        QCOMPARE(screen.findChildren<RankRow*>()[1]->amount(), euro(100));
        QCOMPARE(donut->slices()[1].span, 100.0 / 900 * 360);
    }

    void recentInvoicesListTheNewest()
    {
        TestClock clock(now);
        seedAccount();
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 1400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        const QList<InvoiceRow*> rows = screen.findChildren<InvoiceRow*>();
        QStringList numbers;
        for (InvoiceRow* row : rows)
            numbers << row->accessibleName();
        QCOMPARE(numbers, (QStringList{u"2026-draft"_s, u"2026-sent"_s, u"2026-paid"_s, u"2026-void"_s}));
        QCOMPARE(rows[0]->accessibleDescription(),
                 u"CONCEPT, Harbour · Acme, "_s + euro(100) + u", 2026-12-04"_s);
        QCOMPARE(rows[2]->accessibleDescription(),
                 u"BETAALD, "_s + formatMoney(300, u"USD"_s) + u", 2026-12-02"_s);
        QCOMPARE(rows[3]->findChild<InvoiceStatusPill*>()->label(), u"ONGELDIG"_s);
    }

    void invoiceMenusChangeTheStatus()
    {
        TestClock clock(now);
        seedAccount();
        int composerOpened = 0;
        int archiveOpened = 0;
        EarningsDashboard screen(
            m_fx.store(), m_fx.auth(), [&composerOpened] { ++composerOpened; },
            [&archiveOpened] { ++archiveOpened; });
        screen.resize(900, 1400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QMenu* menu = openMenu(screen, u"2026-draft"_s);
        QCOMPARE(actionTitles(menu), (QStringList{u"Markeer als verzonden"_s, u"Markeer als betaald"_s,
                                                  u"Open in factuur tab"_s, u"Void (release hours)"_s}));
        trigger(menu, u"Markeer als betaald"_s);
        QTRY_COMPARE(serverInvoice(u"2026-draft"_s).status, InvoiceStatus::paid);
        QTRY_COMPARE(tile(screen, u"BETAALD"_s)->value(), euro(100));
        QCOMPARE(tile(screen, u"BETAALD"_s)->besides(), u"+ "_s + formatMoney(300, u"USD"_s));
        QCOMPARE(tile(screen, u"VERSTUURD · OPEN"_s)->value(), euro(200));
        QTRY_COMPARE(invoiceRow(screen, u"2026-draft"_s)->findChild<InvoiceStatusPill*>()->label(),
                     u"BETAALD"_s);

        // The keyboard opens the same menu; a void invoice only opens the invoice window.
        InvoiceRow* voided = invoiceRow(screen, u"2026-void"_s);
        voided->setFocus();
        QTest::keyClick(voided, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(actionTitles(menu), QStringList{u"Open in factuur tab"_s});
        // The invoice window opens on the saved invoices.
        trigger(menu, u"Open in factuur tab"_s);
        QCOMPARE(archiveOpened, 1);

        auto* all = named<QPushButton>(screen, u"Bekijk alle"_s);
        QVERIFY(all && all->isVisible());
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(archiveOpened, 2);
        QCOMPARE(composerOpened, 0);

        // Without an invoice design the call to action asks for one first.
        auto* design = named<QPushButton>(screen, u"Maak mijn factuurontwerp"_s);
        QVERIFY(design && design->isVisible());
        QTest::mouseClick(design, Qt::LeftButton);
        QCOMPARE(composerOpened, 1);
        QCOMPARE(archiveOpened, 2);
    }

    void voidingWaitsForConfirmation()
    {
        TestClock clock(now);
        seedAccount();
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 1400);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* card = screen.findChild<RecentInvoicesCard*>();
        QVERIFY(!named<QPushButton>(screen, u"Bekijk alle"_s)); // no invoice window to open

        QMenu* menu = openMenu(screen, u"2026-sent"_s);
        QCOMPARE(actionTitles(menu), (QStringList{u"Markeer als betaald"_s, u"Markeer als concept"_s,
                                                  u"Void (release hours)"_s}));
        trigger(menu, u"Void (release hours)"_s);
        QCOMPARE(card->voidCandidate()->number, u"2026-sent"_s);
        QMessageBox* question = card->findChild<QMessageBox*>();
        QVERIFY(question);
        QCOMPARE(question->text(), u"Void this invoice?"_s);
        QCOMPARE(question->informativeText(), u"Its hours can be billed again. This cannot be undone."_s);
        QTest::mouseClick(button(question, u"Cancel"_s), Qt::LeftButton);
        QVERIFY(!card->voidCandidate());
        QTest::qWait(100); // nothing marks a write that never starts: room for one
        QCOMPARE(serverInvoice(u"2026-sent"_s).status, InvoiceStatus::sent);

        trigger(openMenu(screen, u"2026-sent"_s), u"Void (release hours)"_s);
        QTRY_VERIFY((question = card->findChild<QMessageBox*>()));
        QTest::mouseClick(button(question, u"Void invoice"_s), Qt::LeftButton);
        QVERIFY(!card->voidCandidate());
        QTRY_COMPARE(serverInvoice(u"2026-sent"_s).status, InvoiceStatus::voided);
        QTRY_COMPARE(invoiceRow(screen, u"2026-sent"_s)->findChild<InvoiceStatusPill*>()->label(),
                     u"ONGELDIG"_s);
        QTRY_COMPARE(tile(screen, u"VERSTUURD · OPEN"_s)->value(), euro(100));
    }

    void screenshots_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
        QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
        QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
        QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
    }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(lang);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        TestClock clock(now);
        reload();
        {
            EarningsDashboard empty(m_fx.store(), m_fx.auth());
            empty.resize(900, 900);
            empty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&empty));
            QVERIFY(!Screenshots::save(&empty, u"earnings-empty-"_s + suffix).isNull());
        }
        {
            // A project with a task but no time yet: the first step still waits.
            const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
            StoreFixture::insertTask(m_fx.me(), site.id, u"Plan"_s);
            reload();
            EarningsDashboard started(m_fx.store(), m_fx.auth());
            started.resize(900, 900);
            started.show();
            QVERIFY(QTest::qWaitForWindowExposed(&started));
            QVERIFY(named(started, u"Drie stappen naar je eerste factuur"_s));
            QVERIFY(!Screenshots::save(&started, u"earnings-started-"_s + suffix).isNull());
        }
        seedAccount();
        EarningsDashboard full(m_fx.store(), m_fx.auth());
        full.resize(900, 1000);
        full.show();
        QVERIFY(QTest::qWaitForWindowExposed(&full));
        QTRY_COMPARE(full.animatedTotal(), 950.0);
        auto* list = full.findChild<BreakdownList*>();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QTRY_VERIFY(Screenshots::laidOut(&full)); // the cards take the opened list's height
        QVERIFY(!Screenshots::save(&full, u"earnings-full-"_s + suffix).isNull());
        Loc::shared().setLang(u"en"_s);
    }

private:
    void reload() { awaitTask(m_fx.store().sync().refreshAll(m_fx.auth())); }

    // Lets the screen take what the store and the reads beside it announced.
    static void settle()
    {
        for (int pass = 0; pass < 5; ++pass)
            QTest::qWait(20);
    }

    void seedQuay()
    {
        const TestUser& me = m_fx.me();
        const Project quay = StoreFixture::insertProject(me, u"Quay"_s, {{u"hourly_rate"_s, 100}});
        const TaskItem dredge = StoreFixture::insertTask(
            me, quay.id, u"Dredge"_s, {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 4 * 3600}});
        const TimeEntry august = StoreFixture::insertEntry(me, dredge, at(u"2026-08-03T10:00:00Z"_s), 7200);
        const TimeEntry october = StoreFixture::insertEntry(me, dredge, at(u"2026-10-05T10:00:00Z"_s), 3600);
        StoreFixture::insertEntry(me, dredge, at(u"2026-12-01T10:00:00Z"_s), 3600);
        sentInvoiceAndDesign(363, {august, october}, u"Quay BV"_s);
    }

    // A sent invoice of `total` that bills the entries, and an invoice design of `company`.
    void sentInvoiceAndDesign(double total, const QList<TimeEntry>& billed, const QString& company)
    {
        const TestUser& me = m_fx.me();
        const AnyRow invoice = StoreFixture::insertRow<AnyRow>(me, u"invoices"_s,
                                                               {{u"number"_s, u"2026-0001"_s},
                                                                {u"status"_s, u"sent"_s},
                                                                {u"total"_s, total},
                                                                {u"currency"_s, u"EUR"_s}});
        for (const TimeEntry& entry : billed)
            StoreFixture::insertRow<AnyRow>(
                me, u"invoice_entries"_s,
                {{u"invoice_id"_s, invoice.json[u"id"_s].toString()}, {u"time_entry_id"_s, entry.id}});
        StoreFixture::insertRow<AnyRow>(me, u"invoice_templates"_s,
                                        QJsonObject{{u"name"_s, u"House style"_s},
                                                    {u"is_default"_s, true},
                                                    {u"style"_s, QJsonObject{{u"company"_s, company}}}});
    }

    // The call to bill an amount, if the screen shows one.
    static QWidget* offeredToBill(QWidget& screen)
    {
        for (auto* widget : screen.findChildren<QWidget*>())
            if (widget->accessibleName().startsWith(u"Klaar om "_s))
                return widget;
        return nullptr;
    }

    // Quay for all time: what is on the sent invoice is billed, only this
    // month's hour is offered to bill.
    static void verifyQuayAllTime(EarningsDashboard& screen)
    {
        QTRY_COMPARE(label(screen, u"TOTAL EARNINGS"_s)->text(), euro(400));
        const EarningsTotals::Totals totals = EarningsTotals::sum(screen.compute());
        QCOMPARE(totals.billed, 300.0);
        QCOMPARE(totals.unbilled, 100.0);
        QVERIFY(named(screen, u"Klaar om "_s + euro(100) + u" te factureren"_s));
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->value(), euro(100));
    }

    static void verifyQuayNinetyDays(EarningsDashboard& screen)
    {
        QTRY_COMPARE(label(screen, u"TOTAL EARNINGS"_s)->text(), euro(200));
        const EarningsTotals::Totals totals = EarningsTotals::sum(screen.compute());
        QCOMPARE(totals.billed, 100.0);
        QCOMPARE(totals.unbilled, 100.0);
        QVERIFY(named(screen, u"Klaar om "_s + euro(100) + u" te factureren"_s));
    }

    void seedAccount()
    {
        const TestUser& me = m_fx.me();
        const Project harbour = StoreFixture::insertProject(me, u"Harbour"_s, {{u"hourly_rate"_s, 100}});
        const TaskItem survey = StoreFixture::insertTask(
            me, harbour.id, u"Survey"_s, {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 5400}});
        const TaskItem report = StoreFixture::insertTask(
            me, harbour.id, u"Report"_s, {{u"status"_s, u"in_progress"_s}, {u"time_spent_seconds"_s, 1800}});
        const Project logo = StoreFixture::insertProject(
            me, u"Logo"_s, {{u"billing"_s, QJsonObject{{u"model"_s, u"fixed"_s}, {u"amount"_s, 800}}}});
        const TaskItem sketch = StoreFixture::insertTask(
            me, logo.id, u"Sketch"_s, {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 3600}});

        const TimeEntry yesterday =
            StoreFixture::insertEntry(me, survey, at(u"2026-12-12T10:00:00Z"_s), 3600);
        StoreFixture::insertEntry(me, survey, at(u"2026-11-20T10:00:00Z"_s), 1800);
        StoreFixture::insertEntry(me, report, at(u"2026-12-10T10:00:00Z"_s), 1800);
        StoreFixture::insertEntry(me, sketch, at(u"2026-12-11T10:00:00Z"_s), 3600);

        const QList<std::pair<QString, double>> invoices{
            {u"void"_s, 400}, {u"paid"_s, 300}, {u"sent"_s, 200}, {u"draft"_s, 100}};
        int day = 0;
        for (const auto& [status, total] : invoices) {
            QJsonObject fields{{u"number"_s, u"2026-"_s + status},
                               {u"status"_s, status},
                               {u"total"_s, total},
                               {u"currency"_s, status == u"paid"_s ? u"USD"_s : u"EUR"_s},
                               {u"issued_at"_s, u"2026-12-0"_s + QString::number(++day)}};
            if (status == u"draft"_s) {
                fields.insert(u"project_id"_s, harbour.id);
                fields.insert(u"client_name"_s, u"Acme"_s);
            }
            const AnyRow invoice = StoreFixture::insertRow<AnyRow>(me, u"invoices"_s, fields);
            if (status == u"sent"_s)
                StoreFixture::insertRow<AnyRow>(me, u"invoice_entries"_s,
                                                {{u"invoice_id"_s, invoice.json[u"id"_s].toString()},
                                                 {u"time_entry_id"_s, yesterday.id}});
        }
        reload();
    }

    static QLabel* label(QWidget& screen, const QString& name)
    {
        for (auto* label : screen.findChildren<QLabel*>())
            if (label->accessibleName() == name)
                return label;
        qFatal("no label %s", qPrintable(name));
    }

    Invoice serverInvoice(const QString& number)
    {
        return awaitTask(Supabase::shared().select<Invoice>(
                             u"invoices"_s, m_fx.me().token,
                             {{u"select"_s, u"*"_s}, {u"number"_s, u"eq."_s + number}}))
            .value(0);
    }

    static InvoiceRow* invoiceRow(QWidget& screen, const QString& number)
    {
        for (auto* row : screen.findChildren<InvoiceRow*>())
            if (row->accessibleName() == number)
                return row;
        qFatal("no invoice row %s", qPrintable(number));
    }

    // The menu that a right click on the invoice's row opens.
    static QMenu* openMenu(QWidget& screen, const QString& number)
    {
        InvoiceRow* row = invoiceRow(screen, number);
        QContextMenuEvent click(QContextMenuEvent::Mouse, row->rect().center(),
                                row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            qFatal("no menu for %s", qPrintable(number));
        return menu;
    }

    static QStringList actionTitles(QMenu* menu)
    {
        QStringList titles;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                titles << action->text();
        return titles;
    }

    static void trigger(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                menu->close();
                action->trigger();
                return;
            }
        }
        qFatal("no menu item %s", qPrintable(title));
    }

    static QAbstractButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* candidate : box->buttons())
            if (candidate->text() == text)
                return candidate;
        qFatal("no button %s", qPrintable(text));
    }

    template <typename Widget>
    static Widget* named(QWidget& screen, const QString& name)
    {
        for (auto* widget : screen.findChildren<Widget*>())
            if (widget->accessibleName() == name || widget->property("text").toString() == name)
                return widget;
        return nullptr;
    }

    static KpiTile* tile(QWidget& screen, const QString& label)
    {
        for (auto* tile : screen.findChildren<KpiTile*>())
            if (tile->label() == label)
                return tile;
        qFatal("no tile %s", qPrintable(label));
    }

    static QWidget* named(QWidget& screen, const QString& name)
    {
        for (auto* widget : screen.findChildren<QWidget*>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }

    static QStringList titles(const QAbstractItemModel* model)
    {
        QStringList all;
        for (int row = 0; row < model->rowCount(); ++row)
            all << model->index(row, 0).data(Qt::DisplayRole).toString();
        return all;
    }

    StoreFixture m_fx;
};

VORNELO_TEST_MAIN(EarningsDashboardTest)
#include "tst_earningsdashboard.moc"
