#include "earnings/views/BilledSplitBar.h"
#include "earnings/views/BreakdownList.h"
#include "earnings/views/EarningsDashboard.h"
#include "earnings/views/KpiTile.h"
#include "store/Formats.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/UiTestSupport.h"

#include <QLabel>
#include <QTest>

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
//   invoices: draft 100, sent 200, paid 300, void 400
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
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QLabel* total = label(screen, u"TOTAL EARNINGS"_s);
        QTRY_COMPARE(total->text(), euro(950));
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->value(), euro(900));
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->sub(), u"tijd om te factureren"_s);
        QCOMPARE(tile(screen, u"VERSTUURD · OPEN"_s)->value(), euro(300));
        QCOMPARE(tile(screen, u"BETAALD"_s)->value(), euro(300));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->value(), formatHM(3 * 3600));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->sub(), u"in totaal"_s);
        auto* split = screen.findChild<BilledSplitBar*>();
        QVERIFY(split->isVisible());
        QCOMPARE(split->billedShare(), 0.1);

        auto* period = screen.findChild<QELSegmentedPicker*>();
        QTest::mouseClick(period, Qt::LeftButton, {}, period->segmentRect(1).center().toPoint());
        QCOMPARE(screen.rangeDays(), 7);
        QCOMPARE(screen.animatedTotal(), 0.0);
        QTRY_COMPARE(total->text(), euro(900));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->value(), formatHM(9000));
        QCOMPARE(tile(screen, u"BIJGEHOUDEN UREN"_s)->sub(), u"in deze periode"_s);
        // What is left to bill is the composer's figure of all unbilled time, whatever the period.
        QCOMPARE(tile(screen, u"NOG TE FACTUREREN"_s)->value(), euro(900));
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

    void newAccountShowsTheSteps()
    {
        TestClock clock(now);
        reload();
        EarningsDashboard screen(m_fx.store(), m_fx.auth());
        screen.resize(900, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QWidget* steps = named(screen, u"Drie stappen naar je eerste factuur"_s);
        QVERIFY(steps && steps->isVisible());
        QVERIFY(!screen.findChild<BreakdownList*>()->isVisible());
        QVERIFY(!screen.findChild<BilledSplitBar*>()->isVisible());
        QCOMPARE(label(screen, u"TOTAL EARNINGS"_s)->text(), euro(0));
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
        seedAccount();
        EarningsDashboard full(m_fx.store(), m_fx.auth());
        full.resize(900, 1000);
        full.show();
        QVERIFY(QTest::qWaitForWindowExposed(&full));
        QTRY_COMPARE(full.animatedTotal(), 950.0);
        auto* list = full.findChild<BreakdownList*>();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QTest::qWait(50); // let the cards take the opened list's height
        QVERIFY(!Screenshots::save(&full, u"earnings-full-"_s + suffix).isNull());
        Loc::shared().setLang(u"en"_s);
    }

private:
    void reload() { awaitTask(m_fx.store().sync().refreshAll(m_fx.auth())); }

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
            {u"draft"_s, 100}, {u"sent"_s, 200}, {u"paid"_s, 300}, {u"void"_s, 400}};
        for (const auto& [status, total] : invoices) {
            const AnyRow invoice = StoreFixture::insertRow<AnyRow>(me, u"invoices"_s,
                                                                   {{u"number"_s, u"2026-"_s + status},
                                                                    {u"status"_s, status},
                                                                    {u"total"_s, total},
                                                                    {u"issued_at"_s, u"2026-12-01"_s}});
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

QTEST_MAIN(EarningsDashboardTest)
#include "tst_earningsdashboard.moc"
