// Pictures of the sidebar (full, rail and empty) and of the About sheet, in
// the light and the dark look, in English and Dutch. No server.
#include "accounts/AuthStore.h"
#include "shell/views/AboutView.h"
#include "shell/views/SidebarView.h"
#include "store/StoreSeed.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "tasks/TaskSamples.h"
#include "text/Loc.h"
#include "ui/UiTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two personal projects (one archived), two of a team, tasks and invoiced time.
void fill(AppStore& store)
{
    // The ids are fixed texts because the test later selects "p-site" and "t-design" by them.
    Project site = TaskSamples::project(u"p-site"_s, u"Bakery website"_s);
    Project brand = TaskSamples::project(u"p-brand"_s, u"Brand book"_s);
    brand.status = ProjectStatus::archived;
    Project poster = TaskSamples::project(u"p-poster"_s, u"Summer festival poster"_s);
    // Must equal the id of the team seeded below, which is what ties the two projects to it.
    poster.team_id = u"team"_s;
    Project app = TaskSamples::project(u"p-app"_s, u"Harbour app"_s);
    app.team_id = u"team"_s;
    store.account().replaceProjects({site, brand, poster, app});
    Team team;
    team.id = u"team"_s;
    team.name = u"Studio North"_s;
    StoreSeed::teams(store, {team});

    TaskItem design = TaskSamples::task(u"t-design"_s, site.id);
    TaskItem copy = TaskSamples::task(u"t-copy"_s, site.id);
    TaskItem print = TaskSamples::task(u"t-print"_s, poster.id);
    store.tasks().replaceAllTasks({{site.id, {design, copy}}, {poster.id, {print}}});
    // A fixed UTC time keeps the sample data the same whenever the pictures are taken.
    const QDateTime end(QDate(2026, 12, 10), QTime(16, 0), Qt::UTC);
    TimeEntry billed = TaskSamples::entry(u"e1"_s, 3 * 3600, end);
    billed.task_id = design.id;
    billed.project_id = site.id;
    TimeEntry open = TaskSamples::entry(u"e2"_s, 3600, end.addDays(1));
    open.task_id = design.id;
    open.project_id = site.id;
    // Being billed is recorded by entry id, apart from the entry itself. Here 3 of the site's 4
    // hours are billed.
    StoreSeed::billedEntryIds(store, {billed.id});
    // The same entries go in twice, grouped by task and as one flat list, so a change to one must
    // be made in the other.
    store.entries().replaceAllEntries({{design.id, {billed, open}}}, {billed, open});
}

} // namespace

class ShellPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();

private:
    UiTest::PrivateUserDefaults m_userDefaults;
};

void ShellPicturesTest::pictures_data()
{
    UiTest::addLookRows();
}

// One sidebar is taken from empty to full to rail, so the order of steps matters. The checks only
// require that each picture was made; none is compared with an earlier one.
void ShellPicturesTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    // Keeps the rows from writing to the same picture names.
    const QString suffix = UiTest::lookSuffix(scheme, language);
    UiTest::SchemeScope look(scheme);
    // Set before any view is built, so that their texts are made in the row's language.
    Loc::shared().setLang(language);
    AppStore store;
    AuthStore auth;

    // Declared after the store and the sign-in, so it is destroyed before them.
    SidebarView sidebar(store, auth);
    sidebar.resize(280, 640);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    QVERIFY(!Screenshots::save(&sidebar, u"sidebar-empty"_s + suffix).isNull());

    fill(store);
    sidebar.setPageRowShown(SidebarView::Page::trips, true);
    sidebar.setPageRowShown(SidebarView::Page::aiSessions, true);
    store.view().setSelectedProjectId(u"p-site"_s);
    store.view().setSidebarSelection(ViewState::SidebarSelection::earnings());
    // Lets updates queued by the store changes run before the picture is taken.
    QCoreApplication::processEvents();
    QVERIFY(!Screenshots::save(&sidebar, u"sidebar"_s + suffix).isNull());

    // An open task is what switches the sidebar to its compact rail.
    store.view().setSelectedTaskId(u"t-design"_s);
    QCoreApplication::processEvents();
    QVERIFY(sidebar.isCompact());
    // The window was sized for the full list, so it is narrowed to the rail's own minimum width.
    sidebar.resize(sidebar.minimumWidth(), 640);
    QVERIFY(!Screenshots::save(&sidebar, u"sidebar-rail"_s + suffix).isNull());

    AboutView about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!Screenshots::save(&about, u"about"_s + suffix).isNull());
}

VORNELO_TEST_MAIN(ShellPicturesTest)
#include "tst_shellpictures.moc"
