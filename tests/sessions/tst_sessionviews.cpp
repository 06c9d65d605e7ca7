/*
 * Checks three widgets of a session tracker by finding their controls through accessible names,
 * clicking or triggering them, and comparing the resulting text with figures worked out from logs
 * the tests write themselves. init builds a fresh log folder, clock, watcher and pair of projects
 * before a test runs; the test then writes logs, opens a widget on the shared watcher and store,
 * and waits for the asynchronous load or scan before reading it. Results are checked in the
 * widgets, in the watcher and tracking settings, and, for a reviewed session, in the task rows
 * read back from the server. Widgets hold on to the watcher, so they are locals that are gone
 * before cleanup destroys it.
 */
#include "SessionLogFixture.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/TrackingSettings.h"
#include "sessions/views/AISessionsView.h"
#include "sessions/views/ClaudeTrackingView.h"
#include "sessions/views/SegmentPreviewSheet.h"
#include "sessions/views/SessionRowList.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "ui/QELToggle.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using SessionLogFixture::prompt;
using SessionLogFixture::work;
using SessionLogFixture::write;

namespace {

// Returns the first descendant of that type whose accessible name equals the whole given name, or
// nullptr. The root itself is not considered, hidden widgets are, and when several share a name
// the first in findChildren order wins.
template <typename Widget>
Widget* sessionViewsNamed(QWidget& root, const QString& name)
{
    for (Widget* widget : root.findChildren<Widget*>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// A missing label gives a null string, so a comparison with expected text fails instead of
// dereferencing null. An empty label and an absent one look the same here.
QString shown(QWidget& root, const QString& name)
{
    QLabel* label = sessionViewsNamed<QLabel>(root, name);
    return label ? label->text() : QString();
}

// Matches the full text of the action. The tests trigger the result directly, so the text given
// must be exactly what the menu shows.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Separators become "-", so comparing the list checks the grouping and order of a menu as well as
// its texts.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

} // namespace

// The sessions page, the tracking sheet and the review sheet, driven
// offscreen over session logs written by the test and vornelo-server.
class SessionViewsTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test class and is reset by init, unlike the members below, which init
    // builds anew.
    StoreFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<ClaudeWatcher> m_watcher;
    Project m_shop;

    QString projects() const { return m_home->filePath(u"projects"_s); }
    // Four in the afternoon local time, converted to UTC. The hour leaves room for today's logs:
    // five hours earlier is 11:00 on the same local day.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 10), QTime(16, 0)).toUTC(); }

    // Three sessions in /work/shop today (one of two bursts), one yesterday
    // in /work/blog, and four more in /work/shop earlier this week.
    void writeSessions()
    {
        // Prompts fall at 0, 600, 4200 and 4500 seconds. With the idle gap at 15 minutes (900 s),
        // the 3600 s pause splits them into bursts of 600 s and 300 s, which gives the 10 and 5
        // minutes the tests expect.
        const QDateTime today = now().addSecs(-5 * 3600);
        write(projects(), u"-work-shop"_s, u"aaaa1111-today"_s,
              prompt(today, u"build the cart"_s) + prompt(today.addSecs(600), u"fix it"_s) +
                  prompt(today.addSecs(4200), u"docs"_s) + prompt(today.addSecs(4500), u"more docs"_s),
              today.addSecs(4500));
        write(projects(), u"-work-blog"_s, u"bbbb2222-yesterday"_s,
              prompt(now().addDays(-1), u"post"_s, u"/work/blog"_s) +
                  work(now().addDays(-1).addSecs(900), u"/work/blog"_s),
              now().addDays(-1).addSecs(900));
        // Each of these logs spans 60 s, so the four add up to 4 minutes. The date in now() is a
        // Thursday, so days 2 to 5 back run from Tuesday to the Saturday before; the group they
        // are expected in therefore does not stop at Monday.
        for (int day = 2; day <= 5; ++day) {
            const QDateTime then = now().addDays(-day);
            write(projects(), u"-work-shop"_s, u"week%1"_s.arg(day),
                  work(then) + prompt(then.addSecs(60), u"week %1"_s.arg(day)), then.addSecs(60));
        }
    }

    // The caller owns the page and must let it go before cleanup, since the page is built on the
    // watcher.
    std::unique_ptr<AISessionsView> openPage()
    {
        auto page = std::make_unique<AISessionsView>(*m_watcher, m_fx.store(), m_fx.auth());
        page->resize(900, 1400);
        page->show();
        AISessionsView* shown = page.get();
        // Loaded, and its cards shown (a card added to a shown page shows on the next turn).
        const auto ready = [shown] {
            QLabel* today = sessionViewsNamed<QLabel>(*shown, u"TODAY"_s);
            return !shown->isLoading() && today && today->isVisible();
        };
        // A timeout only warns and the page is still returned, so the failure is reported by the
        // comparison that follows in the test.
        if (!QTest::qWaitFor(ready, 20000))
            qWarning("the page is still loading");
        QCoreApplication::processEvents();
        return page;
    }

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        // Fixes the default locale, so text formatted through QLocale does not depend on the
        // machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Netherlands));
    }

    void init()
    {
        m_fx.reset();
        m_home = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<TestClock>(now());
        // Tests change tracking settings, for instance by leaving the idle gap at 300 s, so this
        // comes before the new watcher is built.
        SessionLogFixture::forgetTracking();
        m_watcher = std::make_unique<ClaudeWatcher>(projects());
        m_shop = StoreFixture::insertProject(m_fx.me(), u"Shop"_s);
        // Present so that the mapping menus can be seen to leave it out; no test selects it.
        const Project archived =
            StoreFixture::insertProject(m_fx.me(), u"Old"_s, {{u"status"_s, u"archived"_s}});
        // The projects are in the store before the watcher is attached to it.
        m_fx.store().account().replaceProjects({m_shop, archived});
        m_watcher->attach(m_fx.store(), m_fx.auth());
    }

    void cleanup()
    {
        // Qt Test runs cleanup even when a check has returned early from a test, so a failed Dutch
        // row does not pass its language on to the next one.
        Loc::shared().setLang(u"en"_s);
        m_watcher.reset();
        m_clock.reset();
    }

    // Today's figures, the day groups and a folder card with its first three sessions.
    void pageShowsGroupsAndFigures()
    {
        writeSessions();
        auto page = openPage();
        // 10 + 5 minutes from the two bursts. They still count as one session, with four prompts
        // in one repo.
        QCOMPARE(shown(*page, u"TODAY"_s), u"15m"_s);
        QCOMPARE(shown(*page, u"SESSIONS"_s), u"1"_s);
        QCOMPARE(shown(*page, u"REPOS"_s), u"1"_s);
        QCOMPARE(shown(*page, u"PROMPTS"_s), u"4"_s);
        QCOMPARE(shown(*page, u"IDLE GAP"_s), u"15 min"_s);
        QCOMPARE(sessionViewsNamed<QAbstractButton>(*page, u"Today"_s)->text(), u"1 repo \u00b7 15m"_s);
        QCOMPARE(sessionViewsNamed<QAbstractButton>(*page, u"Earlier this week"_s)->text(),
                 u"1 repo \u00b7 4m"_s);

        // "Earlier this week" starts closed; opened, its card shows three of four sessions.
        QCOMPARE(sessionViewsNamed<SessionRowList>(*page, u"/work/shop"_s)->rows()->rowCount(), 1);
        QTest::mouseClick(sessionViewsNamed<QAbstractButton>(*page, u"Earlier this week"_s), Qt::LeftButton);
        QTRY_VERIFY(sessionViewsNamed<QPushButton>(*page, u"Show all 4 sessions /work/shop"_s));
        QTest::mouseClick(sessionViewsNamed<QPushButton>(*page, u"Show all 4 sessions /work/shop"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(sessionViewsNamed<QPushButton>(*page, u"Show fewer /work/shop"_s));

        // The idle gap is tuned from the menu.
        QMenu* tune = sessionViewsNamed<QPushButton>(*page, u"Tune"_s)->menu();
        QCOMPARE(entries(tune),
                 (QStringList{u"5 min"_s, u"10 min"_s, u"15 min"_s, u"20 min"_s, u"30 min"_s, u"60 min"_s}));
        entry(tune, u"5 min"_s)->trigger();
        QTRY_COMPARE(shown(*page, u"IDLE GAP"_s), u"5 min"_s);
        // The menu speaks in minutes while the setting is in seconds: 5 × 60 = 300.
        QCOMPARE(TrackingSettings::effectiveIdleGap(), 300);
    }

    // Mapping from a folder card's menu; archived projects are not offered.
    void folderMappingMenu()
    {
        writeSessions();
        auto page = openPage();
        QMenu* menu = sessionViewsNamed<QPushButton>(*page, u"Map /work/shop"_s)->menu();
        QCOMPARE(entries(menu), (QStringList{u"Create new project named \"shop\""_s, u"-"_s,
                                             u"Map to: Shop"_s, u"-"_s, u"Ignore this folder"_s}));
        entry(menu, u"Map to: Shop"_s)->trigger();
        // Mapping changes the button's name from Map to Change, so the button has to be looked up
        // again rather than reused from above.
        QTRY_VERIFY(sessionViewsNamed<QPushButton>(*page, u"Change /work/shop"_s));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(m_watcher->pathMappings().value(u"/work/shop"_s), m_shop.id);
        QVERIFY(entries(sessionViewsNamed<QPushButton>(*page, u"Change /work/shop"_s)->menu())
                    .contains(u"Remove mapping"_s));
    }

    // A session row's review: one burst switched off, one renamed, logged
    // to the project, and the sheet closes.
    void reviewSheetLogsWhatIsKept()
    {
        writeSessions();
        auto page = openPage();
        // Kept as a copy, because its last segment is needed for the final check after the page
        // has moved on.
        const ParsedSession today = m_watcher->liveSessions().first();
        QMenu* menu = page->sessionMenu(today, page.get());
        // No mapping was made in this test, yet the entry for Shop is offered. The two tasks are
        // the two bursts.
        QVERIFY(entries(menu).contains(u"Review and log to: Shop (2 tasks)"_s));
        entry(menu, u"Review and log to: Shop (2 tasks)"_s)->trigger();
        SegmentPreviewSheet* sheet = page->reviewSheet();
        QVERIFY(sheet);
        QCOMPARE(shown(*sheet, u"Summary"_s), u"2 of 2 tasks \u00b7 15m"_s);
        // Segments are numbered from 1, so this drops the 300 s burst and leaves 15 - 5 = 10
        // minutes.
        QTest::mouseClick(sessionViewsNamed<QPushButton>(*sheet, u"Log this segment 2"_s), Qt::LeftButton);
        QCOMPARE(shown(*sheet, u"Summary"_s), u"1 of 2 tasks \u00b7 10m"_s);
        QLineEdit* title = sessionViewsNamed<QLineEdit>(*sheet, u"Title 1"_s);
        // Typing replaces the selected text; without the selection the new words would be mixed
        // with the suggested title.
        title->selectAll();
        QTest::keyClicks(title, u"Cart checkout"_s);
        QPushButton* log = sessionViewsNamed<QPushButton>(*sheet, u"Log 1 tasks"_s);
        QVERIFY(log && log->isEnabled());
        QTest::mouseClick(log, Qt::LeftButton);
        // The sheet may be destroyed or merely hidden once logging is done, and either counts as
        // closed. The long timeout leaves time for the server.
        QTRY_VERIFY_WITH_TIMEOUT(!page->reviewSheet() || !page->reviewSheet()->isVisible(), 20000);
        // Reads the rows back from the server with the user's own token, filtered to the project,
        // rather than relying on what the page shows.
        const QList<TaskItem> tasks = awaitTask(Supabase::shared().select<TaskItem>(
            u"tasks"_s, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"project_id"_s, u"eq."_s + m_shop.id}}));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks[0].title, u"[AI] Cart checkout"_s);
        // The burst switched off counts as logged too.
        QCOMPARE(TrackingSettings::loggedSpans(m_fx.me().id).value(u"aaaa1111-today"_s).through,
                 SessionLog::claimedThrough(today.segments.last()));
    }

    // The tracking sheet's window is named in the interface language, and
    // follows a switch while it is open; its content stays as written.
    void trackingSheetWindowTitleFollowsTheLanguage()
    {
        // Set before the sheet is built, so the first comparison covers the title given at
        // construction and the second the change while open. Neither waits, so the title has to
        // follow within the setLang call.
        Loc::shared().setLang(u"nl"_s);
        ClaudeTrackingView sheet(*m_watcher, m_fx.store());
        sheet.show();
        QCOMPARE(sheet.windowTitle(), u"Claude-sessies automatisch bijhouden"_s);
        Loc::shared().setLang(u"en"_s);
        QCOMPARE(sheet.windowTitle(), u"Auto-track Claude sessions"_s);
        QCOMPARE(sheet.accessibleName(), u"Auto-track Claude sessions"_s);
    }

    // The tracking sheet: off shows only the switch; on, the figures, the
    // pending folder with its menu, then the mapping that removes at once;
    // the switch's accessible toggle turns tracking off again.
    void trackingSheet()
    {
        writeSessions();
        ClaudeTrackingView sheet(*m_watcher, m_fx.store());
        sheet.show();
        // The lookup finds hidden widgets too, so this requires that the label does not exist
        // while tracking is off.
        QVERIFY(!sessionViewsNamed<QLabel>(sheet, u"LAST SCAN"_s));
        QTest::mouseClick(sessionViewsNamed<QELToggle>(sheet, u"Auto-tracking"_s), Qt::LeftButton);
        QVERIFY(m_watcher->enabled());
        QTRY_VERIFY(m_watcher->lastScanAt().has_value());
        // One log today, one yesterday and four earlier make six.
        QTRY_COMPARE(shown(sheet, u"FOUND"_s), u"6"_s);
        // The time can be compared to the second because the test clock, not the real one,
        // supplies it.
        QCOMPARE(shown(sheet, u"LAST SCAN"_s), now().toLocalTime().toString(u"HH:mm:ss"_s));
        QPushButton* map = sessionViewsNamed<QPushButton>(sheet, u"Map /work/shop"_s);
        QVERIFY(map);
        // Unlike the page's menu, this one has no entry for creating a project and no "Map to:"
        // prefix.
        QCOMPARE(entries(map->menu()), (QStringList{u"Shop"_s, u"-"_s, u"Ignore this folder"_s}));
        entry(map->menu(), u"Shop"_s)->trigger();
        QTRY_VERIFY(!sheet.isScanning());
        // Matches the bursts of /work/shop: two today and one on each of four earlier days.
        // /work/blog has no mapping and adds nothing.
        QTRY_COMPARE(shown(sheet, u"LOGGED"_s), u"6"_s);
        QCOMPARE(shown(sheet, u"MAPPED PATHS"_s), u"1"_s);
        QVERIFY(!sessionViewsNamed<QPushButton>(sheet, u"Map /work/shop"_s));
        QTest::mouseClick(sessionViewsNamed<QPushButton>(sheet, u"Remove mapping /work/shop"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(shown(sheet, u"MAPPED PATHS"_s), u"0"_s);

        // Switched off by an assistive tool's toggle, tracking stops as for a click.
        QAccessibleInterface* tracking =
            QAccessible::queryAccessibleInterface(sessionViewsNamed<QELToggle>(sheet, u"Auto-tracking"_s));
        tracking->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(!m_watcher->enabled());
        // Read through the interface obtained before the toggle, so it must report the switch's
        // current state.
        QVERIFY(!tracking->state().checked);
    }

    void longFolderPaths_data() { UiTest::addLookRows(); }

    // Folders of long paths leave their middle out, with the whole path as a
    // tooltip, so every control stays on the sheet and on the page at
    // 1280 by 720; pictures of both.
    void longFolderPaths()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        Loc::shared().setLang(language);
        const UiTest::SchemeScope look(scheme);
        const QString deep = u"/work/clients/northwind-logistics/monorepo/services/"
                             u"shipment-tracking-and-notification-gateway/packages/api"_s;
        // Begins with the whole of deep, so the lookups below rely on names being compared in
        // full, not by prefix.
        const QString deeper = deep + u"/integration-tests-for-the-carrier-webhooks-and-retries"_s;
        for (const QString& folder : {deep, deeper}) {
            // The log folder is the working folder with slashes turned into dashes, as /work/shop
            // becomes -work-shop. QString(folder) makes a copy because replace edits in place.
            write(projects(), QString(folder).replace(u'/', u'-'), folder.section(u'/', -1),
                  prompt(now().addSecs(-3600), u"start"_s, folder) + work(now().addSecs(-3000), folder),
                  now().addSecs(-3000));
        }
        // One folder is mapped and the other left pending, so both kinds of row and their
        // different buttons are on show.
        m_watcher->mapPath(deeper, m_shop.id);
        m_watcher->setEnabled(true);
        const QString suffix = UiTest::lookSuffix(scheme, language);
        // Within the frame's width (its content scrolls up and down).
        const auto inside = [](QWidget* control, QWidget* frame) {
            const QRect placed(control->mapTo(frame, QPoint(0, 0)), control->size());
            // QRect::right() is left + width - 1, so a control ending flush with the edge passes:
            // at x 800 and 100 wide in a frame of 900 it gives 899. The frame must be an ancestor
            // of the control for mapTo.
            return placed.left() >= 0 && placed.right() < frame->width();
        };

        ClaudeTrackingView sheet(*m_watcher, m_fx.store());
        sheet.show();
        QTRY_VERIFY(!sheet.isScanning());
        QTRY_VERIFY(sessionViewsNamed<QPushButton>(sheet, u"Map "_s + deep));
        QCoreApplication::processEvents();
        // The names looked up are the same for every row, whatever its interface language,
        // including the Dutch one.
        for (const QString& control : {u"Map "_s + deep, u"Remove mapping "_s + deeper, u"Opnieuw scannen"_s})
            QVERIFY2(inside(sessionViewsNamed<QPushButton>(sheet, control), &sheet), qPrintable(control));
        QLabel* path = sessionViewsNamed<QLabel>(sheet, deep);
        QVERIFY(path);
        // The accessible name and tooltip carry the full path, while the visible text holds the
        // ellipsis.
        QCOMPARE(path->toolTip(), deep);
        QVERIFY(path->text().contains(u'\u2026'));
        // The picture shows the folders, at the end of the sheet's content.
        for (QScrollArea* scroll : sheet.findChildren<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(!Screenshots::save(&sheet, u"claude-tracking-long-paths"_s + suffix).isNull());
        sheet.close();

        // The page as the main window of 1280 by 720 shows it, beside the sidebar.
        auto page = openPage();
        // openPage shows the page at 900 by 1400; this leaves 260 of the 1280 pixels for the
        // sidebar and 60 of the 720 in height.
        page->resize(1020, 660);
        QCoreApplication::processEvents();
        for (const QString& cwd : {deep, deeper}) {
            QPushButton* map =
                sessionViewsNamed<QPushButton>(*page, (cwd == deep ? u"Map "_s : u"Change "_s) + cwd);
            QVERIFY(map);
            QVERIFY2(inside(map, page.get()), qPrintable(cwd));
            QCOMPARE(sessionViewsNamed<QLabel>(*page, cwd)->toolTip(), cwd);
        }
        QVERIFY(!Screenshots::save(page.get(), u"ai-sessions-long-paths"_s + suffix).isNull());
        m_watcher->setEnabled(false);
        Loc::shared().setLang(u"en"_s);
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        Loc::shared().setLang(language);
        const UiTest::SchemeScope look(scheme);
        writeSessions();
        // Mapping just the blog leaves /work/shop pending, so the tracking picture has a folder of
        // each kind.
        m_watcher->mapPath(u"/work/blog"_s, m_shop.id);
        m_watcher->setEnabled(true);
        const QString suffix = UiTest::lookSuffix(scheme, language);
        {
            auto page = openPage();
            // The check is that a picture was produced; its contents are not compared with
            // anything.
            QVERIFY(!Screenshots::save(page.get(), u"ai-sessions"_s + suffix).isNull());
            // Opened directly with a project id, as /work/shop has no mapping here.
            page->openReview(m_watcher->liveSessions().first(), m_shop.id);
            QVERIFY(!Screenshots::save(page->reviewSheet(), u"segment-review"_s + suffix).isNull());
            page->reviewSheet()->close();
        }
        ClaudeTrackingView sheet(*m_watcher, m_fx.store());
        sheet.show();
        QTRY_VERIFY(!sheet.isScanning());
        QVERIFY(!Screenshots::save(&sheet, u"claude-tracking"_s + suffix).isNull());
        m_watcher->setEnabled(false);
        Loc::shared().setLang(u"en"_s);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file rather than in a header.
VORNELO_TEST_MAIN(SessionViewsTest)
#include "tst_sessionviews.moc"
