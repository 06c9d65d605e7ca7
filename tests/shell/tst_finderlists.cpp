// What the palette and the search sheet list for a query, the texts of their
// rows, and how their highlight moves, over rows put straight into a store.
#include "ShellTestSupport.h"
#include "shell/FinderLists.h"
#include "shell/PaletteListModel.h"
#include "shell/ResultHighlight.h"
#include "shell/SearchListModel.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Garden (running "Water plants", completed "Mow lawn"), Kitchen, and a
// task whose project is not among the projects.
void seedGarden(AppStore& store)
{
    // The description is set apart from the title because the word "pots" stands nowhere else in
    // the garden. A query for it can therefore only match through the description.
    TaskItem watering = ShellTest::task(u"t2"_s, u"p1"_s, u"Water plants"_s, TaskStatus::inProgress);
    watering.description = u"Weekly round of the pots"_s;
    ShellTest::seed(store,
                    {ShellTest::project(u"p1"_s, u"Garden"_s), ShellTest::project(u"p2"_s, u"Kitchen"_s)},
                    {ShellTest::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s), watering,
                     ShellTest::task(u"t3"_s, u"p1"_s, u"Mow lawn"_s, TaskStatus::completed),
                     ShellTest::task(u"t4"_s, u"p2"_s, u"Paint wall"_s),
                     ShellTest::task(u"t5"_s, u"p9"_s, u"Paint fence"_s)});
}

// All commands share one list, so a caller can see afterwards whether listing them ran one.
// "Window" is a keyword of the widget command and not part of its label, which lets a row test the
// two kinds of match apart.
QList<PaletteCommand> gardenCommands(QStringList* ran)
{
    return {ShellTest::command(u"stop"_s, u"Stop running timer"_s, ran),
            ShellTest::command(u"widget"_s, u"Show floating widget"_s, ran, {u"Window"_s}),
            ShellTest::command(u"signout"_s, u"Sign out"_s, ran)};
}

// Keeps the order of the hits, so a comparison with the expected names checks the sorting as well
// as the content.
QStringList titles(const QList<Project>& projects)
{
    QStringList names;
    for (const Project& project : projects)
        names.append(project.name);
    return names;
}

QStringList titles(const QList<FinderLists::TaskHit>& hits)
{
    QStringList names;
    for (const FinderLists::TaskHit& hit : hits)
        names.append(hit.task.title);
    return names;
}

} // namespace

// Each test slot runs once per row of the slot with the same name and "_data"; those without one
// run once. The tests build their own store and model, so the state that passes from one to the
// next is the language in Loc::shared(), which a test that changes it must put back to English.
class FinderListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The language choice is stored; keep it in a folder of this test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_defaults.path());
        // Comes after setPath, since the choice would otherwise be written to the settings of the
        // person running the test. searchRows compares English headings and counts and relies on
        // this.
        Loc::shared().setLang(u"en"_s);
    }

    void paletteRows_data();
    void paletteRows();
    void paletteLimits_data();
    void paletteLimits();
    void paletteRowTexts_data();
    void paletteRowTexts();
    void searchHits_data();
    void searchHits();
    void searchRows();
    void highlight_data();
    void highlight();
    void searchHighlightSkipsHeadings();

private:
    // A member, so that the folder lasts as long as the test object and is removed with it.
    QTemporaryDir m_defaults;
};

// The expected ids show the kind of row: "p:" is a project, "s:" starts a task's timer, "t:" opens
// the task, and a command keeps its own id. The lists are compared in order, so a row in the wrong
// place fails too.
void FinderListsTest::paletteRows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no query: projects, then every command")
        << QString() << QStringList{u"p:p1"_s, u"p:p2"_s, u"stop"_s, u"widget"_s, u"signout"_s};
    QTest::newRow("blanks only count as no query")
        << u" \n "_s << QStringList{u"p:p1"_s, u"p:p2"_s, u"stop"_s, u"widget"_s, u"signout"_s};
    // Tasks are not found by the name of their project: "garden" lists p1 but none of the tasks in
    // it.
    QTest::newRow("trimmed and case folded") << u"  GARDEN \n"_s << QStringList{u"p:p1"_s};
    QTest::newRow("open task: start row, then open row") << u"prune"_s << QStringList{u"s:t1"_s, u"t:t1"_s};
    QTest::newRow("running task keeps its start row") << u"water"_s << QStringList{u"s:t2"_s, u"t:t2"_s};
    QTest::newRow("completed task: open row only") << u"mow"_s << QStringList{u"t:t3"_s};
    QTest::newRow("description") << u"POTS"_s << QStringList{u"s:t2"_s, u"t:t2"_s};
    // Both "Paint wall" and "Paint fence" match, but t5 points to p9, which is not seeded, so just
    // t4 gives rows.
    QTest::newRow("task without its project never shown") << u"paint"_s << QStringList{u"s:t4"_s, u"t:t4"_s};
    QTest::newRow("projects, then tasks, then commands")
        << u"a"_s
        << QStringList{u"p:p1"_s, u"s:t2"_s, u"t:t2"_s, u"t:t3"_s, u"s:t4"_s, u"t:t4"_s, u"widget"_s};
    QTest::newRow("command by its label") << u"stop"_s << QStringList{u"stop"_s};
    QTest::newRow("command by a keyword") << u"window"_s << QStringList{u"widget"_s};
    QTest::newRow("subtitles are not searched") << u"action"_s << QStringList();
    // The escape takes exactly four hex digits, so the query reads "prúne". It would find "Prune
    // hedges" if accents were folded.
    QTest::newRow("accents not folded") << u"pr\u00fane"_s << QStringList();
    QTest::newRow("nothing") << u"zzz"_s << QStringList();
}

void FinderListsTest::paletteRows()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    AppStore store;
    seedGarden(store);
    QStringList ran;
    QCOMPARE(ShellTest::ids(FinderLists::paletteResults(store, gardenCommands(&ran), query)), expected);
    // Building the rows must not run a command; that is left to choosing one.
    QVERIFY(ran.isEmpty());
}

void FinderListsTest::paletteLimits_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // Twelve projects "Project 1".. and forty open tasks "Job 1".. in the first.
    QTest::newRow("no query: eight projects and the commands")
        << QString() << 8 + 3 << u"p:p1"_s << u"signout"_s;
    // Forty open tasks would give 80 rows, a start and an open row each. The cut at 60 leaves 30
    // tasks, so the last row opens j30.
    QTest::newRow("sixty rows at most, commands cut first") << u"job"_s << 60 << u"s:j1"_s << u"t:j30"_s;
    // The limit of eight projects holds only without a query. Here all twelve match, which leaves
    // 60 - 12 = 48 rows, or 24 tasks; with eight projects the last row would be t:j26. The three
    // commands hold an "o" as well and fall outside the sixty.
    QTest::newRow("projects before tasks within the sixty") << u"o"_s << 60 << u"p:p1"_s << u"t:j24"_s;
}

void FinderListsTest::paletteLimits()
{
    QFETCH(QString, query);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QList<Project> projects;
    for (int n = 1; n <= 12; ++n)
        projects.append(ShellTest::project(u"p"_s + QString::number(n), u"Project "_s + QString::number(n)));
    QList<TaskItem> tasks;
    for (int n = 1; n <= 40; ++n)
        tasks.append(ShellTest::task(u"j"_s + QString::number(n), u"p1"_s, u"Job "_s + QString::number(n)));
    AppStore store;
    ShellTest::seed(store, projects, tasks);
    QStringList ran;
    const QStringList shown = ShellTest::ids(FinderLists::paletteResults(store, gardenCommands(&ran), query));
    // The size is compared first because a failed QCOMPARE leaves the function, so first() and
    // last() are not reached with an empty list.
    QCOMPARE(shown.size(), count);
    QCOMPARE(shown.first(), first);
    QCOMPARE(shown.last(), last);
}

void FinderListsTest::paletteRowTexts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("subtitles");

    QTest::newRow("en") << u"en"_s << u"paint"_s << QStringList{u"Start timer: Paint wall"_s, u"Paint wall"_s}
                        << QStringList{u"Start in Kitchen"_s, u"Task \u00b7 Kitchen"_s};
    // Only the fixed words change with the language; task titles and project names stay as they
    // were typed. "Start in" happens to read the same in Dutch.
    QTest::newRow("nl") << u"nl"_s << u"paint"_s
                        << QStringList{u"Timer starten: Paint wall"_s, u"Paint wall"_s}
                        << QStringList{u"Start in Kitchen"_s, u"Taak \u00b7 Kitchen"_s};
    QTest::newRow("project") << u"en"_s << u"kitchen"_s << QStringList{u"Kitchen"_s}
                             << QStringList{u"Project"_s};
    // The title itself holds "%@", the mark that the texts use for a value. Filling a text a
    // second time after the title is in it would damage the title.
    QTest::newRow("a value holding a placeholder lands as it is")
        << u"en"_s << u"%@"_s << QStringList{u"Start timer: 50%@ off"_s, u"50%@ off"_s}
        << QStringList{u"Start in Kitchen"_s, u"Task \u00b7 Kitchen"_s};
}

void FinderListsTest::paletteRowTexts()
{
    QFETCH(QString, lang);
    QFETCH(QString, query);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, subtitles);
    AppStore store;
    seedGarden(store);
    // The store does not know t6 yet, so this also relies on an update for an unknown task adding
    // it. Its title matches neither "paint" nor "kitchen", which keeps the other rows as they are.
    store.sync().applyRealtimeChange(
        RealtimeChange::taskUpdated(ShellTest::task(u"t6"_s, u"p2"_s, u"50%@ off"_s)));
    // The labels and subtitles are read in the loop below while this language is still set.
    Loc::shared().setLang(lang);
    const QList<PaletteAction> rows = FinderLists::paletteResults(store, {}, query);
    QStringList shownLabels;
    QStringList shownSubtitles;
    for (const PaletteAction& row : rows) {
        shownLabels.append(row.label());
        shownSubtitles.append(row.subtitle());
    }
    // Put back before the comparisons: a failed QCOMPARE returns at once and would leave Dutch on
    // for the tests that follow.
    Loc::shared().setLang(u"en"_s);
    QCOMPARE(shownLabels, labels);
    QCOMPARE(shownSubtitles, subtitles);
}

// The sheet matches more narrowly than the palette: it takes the query untrimmed and looks at
// names and titles but not at descriptions. Completed tasks are listed like the others.
void FinderListsTest::searchHits_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("tasks");

    QTest::newRow("no query: everything with a known project")
        << QString() << QStringList{u"Garden"_s, u"Kitchen"_s}
        << QStringList{u"Prune hedges"_s, u"Water plants"_s, u"Mow lawn"_s, u"Paint wall"_s};
    QTest::newRow("case folded; a project's name finds no tasks")
        << u"GARDEN"_s << QStringList{u"Garden"_s} << QStringList();
    QTest::newRow("not trimmed: a leading blank is part of the text")
        << u" hedges"_s << QStringList() << QStringList{u"Prune hedges"_s};
    QTest::newRow("not trimmed: a blank before the first word finds nothing")
        << u" prune"_s << QStringList() << QStringList();
    QTest::newRow("descriptions are not searched") << u"pots"_s << QStringList() << QStringList();
    QTest::newRow("task without its project never shown")
        << u"paint"_s << QStringList() << QStringList{u"Paint wall"_s};
    // "Paint fence" holds an "e" too, but stays out because its project is not known.
    QTest::newRow("both groups") << u"e"_s << QStringList{u"Garden"_s, u"Kitchen"_s}
                                 << QStringList{u"Prune hedges"_s, u"Water plants"_s};
}

void FinderListsTest::searchHits()
{
    QFETCH(QString, query);
    QFETCH(QStringList, projects);
    QFETCH(QStringList, tasks);
    AppStore store;
    seedGarden(store);
    const FinderLists::SearchHits hits = FinderLists::searchHits(store, query);
    QCOMPARE(titles(hits.projects), projects);
    QCOMPARE(titles(hits.tasks), tasks);
}

// Checks the finished rows, two headings and six hits, against tasks with tracked seconds. 3900
// seconds is 65 minutes and shows as "1h 5m", 59 seconds is cut down to "0m", and 7200 gives "2h
// 0m".
void FinderListsTest::searchRows()
{
    AppStore store;
    ShellTest::seed(store,
                    {ShellTest::project(u"p1"_s, u"Garden"_s), ShellTest::project(u"p2"_s, u"Kitchen"_s),
                     ShellTest::project(u"p3"_s, u"Attic"_s)},
                    {ShellTest::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s, TaskStatus::notStarted, 3900),
                     ShellTest::task(u"t2"_s, u"p1"_s, u"Mow lawn"_s, TaskStatus::completed, 59),
                     ShellTest::task(u"t3"_s, u"p2"_s, u"Paint wall"_s, TaskStatus::inProgress, 7200)});
    SearchListModel model;
    // The hits carry no task counts for the projects, so the model gets a function that looks up
    // the number by project id.
    model.setHits(FinderLists::searchHits(store, QString()),
                  [&store](const QString& id) { return FinderLists::taskCount(store, id); });

    // This local list hides the titles() functions above within this test.
    QStringList titles;
    QStringList subtitles;
    QList<bool> completed;
    for (const SearchRow& row : model.rows()) {
        titles.append(row.title);
        subtitles.append(row.subtitle);
        completed.append(row.completed);
    }
    QCOMPARE(titles, (QStringList{u"Projects (3)"_s, u"Garden"_s, u"Kitchen"_s, u"Attic"_s, u"Tasks (3)"_s,
                                  u"Prune hedges"_s, u"Mow lawn"_s, u"Paint wall"_s}));
    // No singular form; a project without a task list counts 0.
    QCOMPARE(subtitles, (QStringList{QString(), u"2 tasks"_s, u"1 tasks"_s, u"0 tasks"_s, QString(),
                                     u"Garden . 1h 5m"_s, u"Garden . 0m"_s, u"Kitchen . 2h 0m"_s}));
    QCOMPARE(completed, (QList<bool>{false, false, false, false, false, false, true, false}));
    // Row 0 is the "Projects" heading, which must not be enabled, or it could be picked like a
    // hit. Row 1 is the first project.
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsEnabled));
    QVERIFY(model.flags(model.index(1)) & Qt::ItemIsEnabled);
}

void FinderListsTest::highlight_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("moveCount");
    QTest::addColumn<int>("listCount");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("submitted");

    // "d" is Down and "u" Up over a list of moveCount rows; the list then
    // has listCount rows. -1: no row.
    QTest::newRow("opens on the first row") << QString() << 3 << 3 << 0 << 0 << 0;
    QTest::newRow("down stops at the last row") << u"dddd"_s << 3 << 3 << 2 << 2 << 2;
    QTest::newRow("up stops at the first row") << u"duu"_s << 3 << 3 << 0 << 0 << 0;
    QTest::newRow("down in an empty list leaves no row") << u"d"_s << 0 << 0 << -1 << -1 << -1;
    QTest::newRow("up from no row comes back to the first") << u"du"_s << 0 << 3 << 0 << 0 << 0;
    // The highlight is not pulled back when the list shrinks: it stays on row 5 of a list that now
    // has 3 rows. chosen() then gives nothing, while submitted() falls back to row 0.
    QTest::newRow("past a shorter list: field runs the first") << u"ddddd"_s << 10 << 3 << 5 << -1 << 0;
    QTest::newRow("past an empty list: nothing runs") << u"dd"_s << 10 << 0 << 2 << -1 << -1;
}

// Moving and reading take separate counts because the list can change between a key press and the
// moment a row is run.
void FinderListsTest::highlight()
{
    QFETCH(QString, moves);
    QFETCH(int, moveCount);
    QFETCH(int, listCount);
    QFETCH(int, row);
    QFETCH(int, chosen);
    QFETCH(int, submitted);
    ResultHighlight highlight;
    for (const QChar move : moves) {
        if (move == u'd')
            highlight.down(moveCount);
        else
            highlight.up();
    }
    QCOMPARE(highlight.row(), row);
    // An empty optional becomes -1, which is never a real row, so one int column can hold both
    // outcomes.
    QCOMPARE(highlight.chosen(listCount).value_or(-1), chosen);
    QCOMPARE(highlight.submitted(listCount).value_or(-1), submitted);
}

void FinderListsTest::searchHighlightSkipsHeadings()
{
    AppStore store;
    seedGarden(store);
    SearchListModel model;
    const auto count = [&store](const QString& id) { return FinderLists::taskCount(store, id); };
    model.setHits(FinderLists::searchHits(store, u"e"_s), count);
    // Projects (2), Garden, Kitchen, Tasks (2), Prune hedges, Water plants.
    QCOMPARE(model.highlightedRow(), 1);
    // The first step goes from row 1 to 2. The second would land on the "Tasks" heading in row 3
    // and goes on to row 4.
    model.moveHighlight(1);
    model.moveHighlight(1);
    QCOMPARE(model.highlightedRow(), 4);
    QVERIFY(model.data(model.index(4), SearchListModel::highlightedRole).toBool());
    QVERIFY(!model.data(model.index(1), SearchListModel::highlightedRole).toBool());
    // From row 4 to 5, and the second step stays there because 5 is the last row.
    model.moveHighlight(1);
    model.moveHighlight(1);
    QCOMPARE(model.highlightedRow(), 5);
    // Back from row 5 to 4, then over the heading in row 3 to row 2.
    model.moveHighlight(-1);
    model.moveHighlight(-1);
    QCOMPARE(model.highlightedRow(), 2);

    // New hits bring the highlight back to the first.
    model.setHits(FinderLists::searchHits(store, u"zzz"_s), count);
    QCOMPARE(model.highlightedRow(), std::nullopt);
    // Only a task matches, and the highlight lands on row 1. So a group without hits has no
    // heading: with an empty "Projects" heading above it, the task would be in row 2.
    model.setHits(FinderLists::searchHits(store, u"hedges"_s), count);
    QCOMPARE(model.highlightedRow(), 1);
}

// The moc output is included after this because the class with Q_OBJECT is declared in a .cpp file
// and not in a header.
VORNELO_TEST_GUI_MAIN(FinderListsTest)
#include "tst_finderlists.moc"
