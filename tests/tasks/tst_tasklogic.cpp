// What the task board and the inspector work out without drawing: the row's
// texts and chips, the order after a drop, the route of the content column,
// the long-entry check, the timeline of who worked on a task, typed minutes,
// the texts of an entry and the edits of steps and assignees. No server.
#include "TaskSamples.h"
#include "store/AppStore.h"
#include "support/TestMain.h"
#include "tasks/AttachmentEdits.h"
#include "tasks/DetailRoute.h"
#include "tasks/EntryTexts.h"
#include "tasks/LongEntries.h"
#include "tasks/TaskDrop.h"
#include "tasks/TaskListTexts.h"
#include "tasks/TaskRowData.h"
#include "tasks/WorkTimeline.h"
#include "text/Formats.h"

#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

// A slot ending in _data supplies the rows for the slot of the same name. The functions under test
// take plain values and return their result, so no test depends on another; detailRoute is the
// exception and reads an AppStore filled for each row. Where a text depends on the locale, the
// expected value is worked out the same way or the locale is set for that test alone.
class TaskLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void rowTexts_data();
    void rowTexts();
    void invoiceChip_data();
    void invoiceChip();
    void statusToggle();
    void dropOrder_data();
    void dropOrder();
    void hiddenSentence();
    void route_data();
    void route();
    void compactWidth();
    void longEntries_data();
    void longEntries();
    void trimToMedian();
    void timelineGroups();
    void timelineColours_data();
    void timelineColours();
    void timelineBands_data();
    void timelineBands();
    void timelineTotals_data();
    void timelineTotals();
    void typedMinutes_data();
    void typedMinutes();
    void entryTextsReadFractions();
    void entryDayFollowsTheInterfaceLanguage_data();
    void entryDayFollowsTheInterfaceLanguage();
    void subtaskEdits();
    void assigneeEdits();
    void assigneeHeader_data();
    void assigneeHeader();
};

void TaskLogicTest::rowTexts_data()
{
    QTest::addColumn<TaskItem>("task");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("detail");

    // The time is written even when it is zero; the other parts appear when there is something to
    // say.
    QTest::newRow("nothing set") << TaskSamples::task(u"t"_s) << u"en"_s << QStringList{} << u"0m"_s;

    // Sets everything at once to fix the order: priority, category and due date for the tags;
    // time, due date, rate and status for the line. 5400 seconds read as "1h 30m".
    TaskItem busy = TaskSamples::task(u"busy"_s);
    busy.priority = TaskPriority::high;
    busy.attachments = TaskAttachments{};
    busy.attachments->category = TaskCategory::admin;
    busy.due_date = u"2026-12-24"_s;
    busy.hourly_rate = 80;
    busy.time_spent_seconds = 5400;
    busy.status = TaskStatus::completed;
    // The amount comes from formatMoney, so this row fixes where the money stands and not how it
    // is written.
    QTest::newRow("everything") << busy << u"en"_s << QStringList{u"HIGH"_s, u"ADMIN"_s, u"2026-12-24"_s}
                                << u"1h 30m . due 2026-12-24 . "_s + formatMoney(80, u"EUR"_s) +
                                       u"/h . done"_s;
    QTest::newRow("everything, Dutch")
        << busy << u"nl"_s << QStringList{u"HOOG"_s, u"ADMIN"_s, u"2026-12-24"_s}
        << u"1h 30m . deadline 2026-12-24 . "_s + formatMoney(80, u"EUR"_s) + u"/h . klaar"_s;

    TaskItem internal = TaskSamples::task(u"int"_s);
    internal.attachments = TaskAttachments{};
    internal.attachments->category = TaskCategory::internalWork;
    // An empty due date gives neither a tag nor a "due" part.
    internal.due_date = QString();
    QTest::newRow("internal, empty due date") << internal << u"en"_s << QStringList{u"INT"_s} << u"0m"_s;

    TaskItem billable = TaskSamples::task(u"bill"_s);
    billable.attachments = TaskAttachments{};
    // The billable category has no tag of its own, unlike admin and internal work.
    billable.attachments->category = TaskCategory::billable;
    // Not a date at all: the stored text is shown as it stands.
    billable.due_date = u"friday"_s;
    QTest::newRow("billable, date as stored")
        << billable << u"en"_s << QStringList{u"friday"_s} << u"0m . due friday"_s;
    // With "th" the words fall back to English.
    QTest::newRow("a language without its own words")
        << billable << u"th"_s << QStringList{u"friday"_s} << u"0m . due friday"_s;
}

void TaskLogicTest::rowTexts()
{
    QFETCH(TaskItem, task);
    QFETCH(QString, lang);
    QFETCH(QStringList, tags);
    QFETCH(QString, detail);
    QStringList labels;
    // The labels are compared in order; other fields of a tag are not looked at.
    for (const RowTag& tag : rowTags(task, lang))
        labels.append(tag.label);
    QCOMPARE(labels, tags);
    QCOMPARE(detailLine(task, lang), detail);
}

void TaskLogicTest::invoiceChip_data()
{
    // An empty fraction means that no time was written, while 0 means that there is time but none
    // of it is billed. The two give different texts.
    QTest::addColumn<std::optional<double>>("fraction");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("text");
    QTest::newRow("no time") << std::optional<double>() << true << u"GEEN TIJD"_s;
    QTest::newRow("open") << std::optional<double>(0) << true << u"OPEN"_s;
    // 42.4 per cent is shown as 42, and compact leaves out the word after it.
    QTest::newRow("part, compact") << std::optional<double>(0.424) << true << u"42%"_s;
    QTest::newRow("part") << std::optional<double>(0.5) << false << u"50% GEFACTUREERD"_s;
    // So close to 1 it counts as all: the chip shows the word, even in compact form, and not a
    // percentage.
    QTest::newRow("nearly all") << std::optional<double>(0.9995) << true << u"GEFACTUREERD"_s;
}

void TaskLogicTest::invoiceChip()
{
    QFETCH(std::optional<double>, fraction);
    QFETCH(bool, compact);
    QFETCH(QString, text);
    QCOMPARE(billedChip(fraction, compact).text, text);
}

// Completed goes back to not started and the other two go to completed, so toggling twice doesn't
// bring back a task that was in progress.
void TaskLogicTest::statusToggle()
{
    QCOMPARE(toggledStatus(TaskStatus::completed), TaskStatus::notStarted);
    QCOMPARE(toggledStatus(TaskStatus::inProgress), TaskStatus::completed);
    QCOMPARE(toggledStatus(TaskStatus::notStarted), TaskStatus::completed);
    TaskItem startless = TaskSamples::task(u"t"_s);
    startless.status = TaskStatus::inProgress;
    // The status is not enough: without a start time the task doesn't show as running.
    QVERIFY(!showsRunning(startless));
    // What counts is that a start is present, not that it can be read as a time.
    startless.started_at = QString();
    QVERIFY(showsRunning(startless));
}

// The dragged id is taken out first and then put right before the target, whichever way it moved.
void TaskLogicTest::dropOrder_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("third onto first")
        << u"c"_s << u"a"_s << QStringList{u"c"_s, u"a"_s, u"b"_s, u"d"_s, u"e"_s};
    // Without a the list is b, c, d, e; a goes in before c. Dropping downwards therefore lands
    // above the target, not below it.
    QTest::newRow("first onto third")
        << u"a"_s << u"c"_s << QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"e"_s};
    // An id the list doesn't hold is put in all the same, which makes it six long.
    QTest::newRow("unknown text before target")
        << u"x"_s << u"b"_s << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    // With no target to stand before, the dragged id goes to the end.
    QTest::newRow("target gone") << u"a"_s << u"z"_s << QStringList{u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"a"_s};
}

void TaskLogicTest::dropOrder()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QStringList, order);
    QCOMPARE(orderAfterDrop({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}, dragged, target), order);
}

void TaskLogicTest::hiddenSentence()
{
    // One task takes the singular; the filter's name is put in quotes as given.
    QCOMPARE(hiddenTasksSentence(1, u"Done"_s), u"1 task hidden by the \"Done\" filter."_s);
    QCOMPARE(hiddenTasksSentence(2, u"Active"_s), u"2 tasks hidden by the \"Active\" filter."_s);
}

void TaskLogicTest::route_data()
{
    using Selection = ViewState::SidebarSelection;
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<std::optional<QString>>("projectId");
    QTest::addColumn<std::optional<QString>>("taskId");
    QTest::addColumn<DetailRoute::Page>("page");

    const std::optional<QString> none;
    const std::optional<QString> p1(u"p1"_s);
    // A project is selected here too, but the earnings, AI sessions and trips selections come
    // before it.
    QTest::newRow("earnings") << Selection::earnings() << p1 << none << DetailRoute::Page::earnings;
    QTest::newRow("AI sessions") << Selection::aiSessions() << p1 << none << DetailRoute::Page::aiSessions;
    QTest::newRow("trips") << Selection::trips(p1) << p1 << none << DetailRoute::Page::trips;
    // The project named in the sidebar selection doesn't count; the page follows the selected
    // project id, which is empty here.
    QTest::newRow("project selection without project")
        << Selection::project(p1) << none << none << DetailRoute::Page::welcome;
    // An id is selected, but the store holds no project with it, so there is nothing to show a
    // column for.
    QTest::newRow("project not loaded")
        << Selection::project() << std::optional<QString>(u"gone"_s) << none << DetailRoute::Page::welcome;
    QTest::newRow("project") << Selection::project() << p1 << none << DetailRoute::Page::projectColumn;
    QTest::newRow("task of the project")
        << Selection::project() << p1 << std::optional<QString>(u"t1"_s) << DetailRoute::Page::inspector;
    // t2 belongs to p2. A task left selected from another project must not open the inspector, so
    // the project's column is shown.
    QTest::newRow("task of another project")
        << Selection::project() << p1 << std::optional<QString>(u"t2"_s) << DetailRoute::Page::projectColumn;
}

// The route depends on the three selections in the view and on what is loaded. Two projects with
// one task each are enough to tell a task of the selected project from a foreign one.
void TaskLogicTest::route()
{
    QFETCH(ViewState::SidebarSelection, selection);
    QFETCH(std::optional<QString>, projectId);
    QFETCH(std::optional<QString>, taskId);
    QFETCH(DetailRoute::Page, page);
    AppStore store;
    store.account().replaceProjects({TaskSamples::project(u"p1"_s), TaskSamples::project(u"p2"_s)});
    store.tasks().replaceAllTasks(
        {{u"p1"_s, {TaskSamples::task(u"t1"_s, u"p1"_s)}}, {u"p2"_s, {TaskSamples::task(u"t2"_s, u"p2"_s)}}});
    store.view().setSidebarSelection(selection);
    store.view().setSelectedProjectId(projectId);
    store.view().setSelectedTaskId(taskId);

    const DetailRoute route = detailRoute(store);
    QCOMPARE(route.page, page);
    // The trips page carries its project along, and the inspector page its task; task must be set
    // there, since the check reads through it.
    if (page == DetailRoute::Page::trips)
        QCOMPARE(route.tripsProjectId, projectId);
    if (page == DetailRoute::Page::inspector)
        QCOMPARE(route.task->id, *taskId);
}

void TaskLogicTest::compactWidth()
{
    // The limit itself is already wide: 879 is compact, 880 is not.
    QVERIFY(isCompactWidth(879));
    QVERIFY(!isCompactWidth(880));
}

// The median and multiple columns hold 0 where nothing is flagged; longEntries() returns before it
// compares them.
void TaskLogicTest::longEntries_data()
{
    QTest::addColumn<QList<qint64>>("durations");
    QTest::addColumn<double>("median");
    QTest::addColumn<QList<qint64>>("flagged");
    QTest::addColumn<int>("multiple");

    // Three entries are too few to judge by, however long one of them is; the rows with four do
    // give a result.
    QTest::newRow("three entries") << QList<qint64>{60, 60, 10000} << 0.0 << QList<qint64>{} << 0;
    // Sorted, the upper middle is 60, and such a short median flags nothing, although 500 is more
    // than eight times as long.
    QTest::newRow("median of a minute or less")
        << QList<qint64>{50, 50, 60, 500} << 0.0 << QList<qint64>{} << 0;
    QTest::newRow("short median") << QList<qint64>{30, 30, 30, 30, 600} << 0.0 << QList<qint64>{} << 0;
    // With an even count the median is the upper of the two middle values, not their mean. The
    // next row shows it: 100, 120, 130, 1000 gives 130, not 125. The multiple is rounded down, as
    // 1000 / 130 is about 7.7 and 7 is expected.
    QTest::newRow("upper middle of four")
        << QList<qint64>{100, 100, 100, 400} << 100.0 << QList<qint64>{400} << 4;
    QTest::newRow("one long") << QList<qint64>{100, 120, 130, 1000} << 130.0 << QList<qint64>{1000} << 7;
    // Three times 3600 is 10800, and an entry has to be longer than that. One second more, in the
    // next row, is flagged.
    QTest::newRow("exactly three medians")
        << QList<qint64>{3600, 3600, 3600, 10800} << 0.0 << QList<qint64>{} << 0;
    QTest::newRow("just over three medians")
        << QList<qint64>{3600, 3600, 3600, 10801} << 3600.0 << QList<qint64>{10801} << 3;
    // Sorted, the values are 100 four times, 500 and 900, so the median is 100 and the limit 300.
    // The flagged ones come longest first, not in the order given, and the multiple is taken from
    // the first: 900 / 100.
    QTest::newRow("longest first") << QList<qint64>{100, 500, 100, 100, 900, 100} << 100.0
                                   << QList<qint64>{900, 500} << 9;
}

void TaskLogicTest::longEntries()
{
    QFETCH(QList<qint64>, durations);
    QFETCH(double, median);
    QFETCH(QList<qint64>, flagged);
    QFETCH(int, multiple);
    // All entries end at the same moment, so they differ in id and length alone.
    const QDateTime end(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    QList<TimeEntry> entries;
    for (qsizetype i = 0; i < durations.size(); ++i)
        entries.append(TaskSamples::entry(QString::number(i), durations.at(i), end));

    const std::optional<LongEntries> found = findLongEntries(entries);
    // Nothing flagged means no result at all, not a result with an empty list.
    QCOMPARE(found.has_value(), !flagged.isEmpty());
    if (!found)
        return;
    QCOMPARE(found->medianSeconds, median);
    QList<qint64> longOnes;
    for (const TimeEntry& e : found->flagged)
        longOnes.append(e.duration_seconds);
    QCOMPARE(longOnes, flagged);
    QCOMPARE(medianMultiple(found->flagged.first(), found->medianSeconds), multiple);
}

void TaskLogicTest::trimToMedian()
{
    // Four hours that end at 13:00 start at 09:00. The median of 3750 seconds is 1 hour, 2 minutes
    // and 30 seconds, so the trimmed end is 10:02:30. The end is counted from the start; the old
    // end plays no part.
    TimeEntry morning =
        TaskSamples::entry(u"e"_s, 4 * 3600, QDateTime(QDate(2026, 3, 5), QTime(13, 0), Qt::UTC));
    QCOMPARE(trimmedEnd(morning, 3750), QDateTime(QDate(2026, 3, 5), QTime(10, 2, 30), Qt::UTC));
    // A start with fractions of a second still reads.
    morning.started_at = u"2026-03-05T09:00:00.250000+00:00"_s;
    // The fraction of the start is carried into the end: a quarter of a second becomes 250
    // milliseconds.
    QCOMPARE(trimmedEnd(morning, 3750), QDateTime(QDate(2026, 3, 5), QTime(10, 2, 30, 250), Qt::UTC));
    morning.started_at = u"yesterday"_s;
    // Without a readable start there is no end to work out, so the result is empty.
    QVERIFY(!trimmedEnd(morning, 3750));
}

void TaskLogicTest::timelineGroups()
{
    const QDateTime end(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    // No entries, or entries of a single person, give no groups: the timeline is for work shared
    // by two or more.
    QVERIFY(workByPerson({}).isEmpty());
    QVERIFY(workByPerson({TaskSamples::entry(u"1"_s, 60, end, u"a@x"_s),
                          TaskSamples::entry(u"2"_s, 60, end, u"a@x"_s)})
                .isEmpty());

    // Six entries make five people. The one without an address is kept under "?", and Ann@x and
    // ann@x stay apart because case counts.
    const QList<PersonWork> people = workByPerson(
        {TaskSamples::entry(u"1"_s, 60, end, u"zed@x"_s), TaskSamples::entry(u"2"_s, 60, end),
         TaskSamples::entry(u"3"_s, 60, end, u"Ann@x"_s), TaskSamples::entry(u"4"_s, 60, end, u"ann@x"_s),
         TaskSamples::entry(u"5"_s, 60, end, u"1@x"_s), TaskSamples::entry(u"6"_s, 90, end, u"zed@x"_s)});
    QStringList keys;
    for (const PersonWork& person : people)
        keys.append(person.key);
    // Sorted by character code, not by alphabet: digits come before "?", that before capitals, and
    // capitals before small letters.
    QCOMPARE(keys, (QStringList{u"1@x"_s, u"?"_s, u"Ann@x"_s, u"ann@x"_s, u"zed@x"_s}));
    // The entries of one person keep the order they were given in, so the one of 90 seconds comes
    // last.
    QCOMPARE(people.last().entries.size(), 2);
    QCOMPARE(people.last().entries.last().duration_seconds, 90);
}

void TaskLogicTest::timelineColours_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("index");
    // The expected values agree with the sum of the code points modulo 5: 97 + 98 + 99 is 294,
    // which leaves 4. "?" is 63 and leaves 3.
    QTest::newRow("abc") << u"abc"_s << 4;
    QTest::newRow("unknown") << u"?"_s << 3;
    QTest::newRow("empty") << QString() << 0;
    // Must be counted as one code point, leaving 2. Adding its two UTF-16 halves, 55357 and 56832,
    // would leave 4.
    QTest::newRow("beyond the BMP") << u"\U0001F600"_s << int(0x1F600 % 5);
}

void TaskLogicTest::timelineColours()
{
    QFETCH(QString, email);
    QFETCH(int, index);
    QCOMPARE(personColorIndex(email), index);
}

void TaskLogicTest::timelineBands_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");

    // now is 2026-12-08 12:00 UTC; the bar of 700 points covers seven days, 100 a day.
    QTest::newRow("one day inside") << u"2026-12-05T12:00:00Z"_s << u"2026-12-06T12:00:00Z"_s << 400.0
                                    << 100.0;
    // Wholly before the window: both ends fall on the left edge, so nothing is left of the width.
    QTest::newRow("ended before the window")
        << u"2026-11-01T12:00:00Z"_s << u"2026-11-01T13:00:00Z"_s << 0.0 << 0.0;
    // The window opens on 1 December at 12:00. The start is pulled up to that edge, and the one
    // day that remains is 100 wide.
    QTest::newRow("started before, ended inside")
        << u"2026-11-30T12:00:00Z"_s << u"2026-12-02T12:00:00Z"_s << 0.0 << 100.0;
    // The right side is not cut off: the start is 6.5 days into the window, at 650, and the end 8
    // days, at 800, past the bar's 700.
    QTest::newRow("ends in the future")
        << u"2026-12-08T00:00:00Z"_s << u"2026-12-09T12:00:00Z"_s << 650.0 << 150.0;
    // Half a second is less than 0.001 points here, so the row shows that such times can be read,
    // not that they shift the band.
    QTest::newRow("fractional seconds read")
        << u"2026-12-05T12:00:00.5+00:00"_s << u"2026-12-06T12:00:00.123456+00:00"_s << 400.0 << 100.0;
    // The start becomes now, at 700, and the end lies two days earlier, at 500. The width is the
    // plain difference and may be negative.
    QTest::newRow("unreadable start counts as now")
        << u"soon"_s << u"2026-12-06T12:00:00Z"_s << 700.0 << -200.0;
    QTest::newRow("end before start")
        << u"2026-12-06T12:00:00Z"_s << u"2026-12-05T12:00:00Z"_s << 500.0 << -100.0;
}

void TaskLogicTest::timelineBands()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, x);
    QFETCH(double, width);
    TimeEntry e;
    e.started_at = start;
    e.ended_at = end;
    const QDateTime now(QDate(2026, 12, 8), QTime(12, 0), Qt::UTC);
    const Band band = bandFor(e, 700, now);
    // A small tolerance takes up both rounding and the fractions of a second. On failure the
    // message gives the value that was found.
    QVERIFY2(qAbs(band.x - x) < 0.01, qPrintable(QString::number(band.x)));
    QVERIFY2(qAbs(band.width - width) < 0.01, qPrintable(QString::number(band.width)));
}

void TaskLogicTest::timelineTotals_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // 5430 seconds are 1 hour, 30 minutes and 30 seconds; the seconds left over are dropped.
    QTest::newRow("hour and a half") << qint64(5430) << u"1h 30m"_s;
    // Hours are written even when they are zero, unlike in the detail line of a row, which reads
    // "0m".
    QTest::newRow("under a minute") << qint64(59) << u"0h 0m"_s;
    QTest::newRow("two hours") << qint64(7200) << u"2h 0m"_s;
}

void TaskLogicTest::timelineTotals()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    const QDateTime end(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    // The time is split over two entries to show that they are added up. The first one takes the
    // odd second, so 59 becomes 30 and 29 and the sum stays right.
    QCOMPARE(workTotalText({TaskSamples::entry(u"1"_s, seconds - seconds / 2, end),
                            TaskSamples::entry(u"2"_s, seconds / 2, end)}),
             text);
}

// Two answers for each text: the number it reads as, and whether the field accepts it. They can
// differ in both of the last rows, where a number is read but refused.
void TaskLogicTest::typedMinutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("minutes");
    QTest::addColumn<bool>("accepted");
    const std::optional<double> none;
    QTest::newRow("whole") << u"30"_s << std::optional<double>(30) << true;
    QTest::newRow("point") << u"1.5"_s << std::optional<double>(1.5) << true;
    QTest::newRow("comma") << u"1,5"_s << std::optional<double>(1.5) << true;
    QTest::newRow("exponent") << u"1e2"_s << std::optional<double>(100) << true;
    // Zero and negative numbers pass the check, so acceptance alone doesn't mean that there are
    // minutes to use.
    QTest::newRow("zero is taken, then ignored") << u"0"_s << std::optional<double>(0) << true;
    QTest::newRow("negative is taken, then ignored") << u"-5"_s << std::optional<double>(-5) << true;
    QTest::newRow("empty") << QString() << none << false;
    // Blanks are not trimmed, on either side.
    QTest::newRow("leading blank") << u" 30"_s << none << false;
    QTest::newRow("trailing blank") << u"30 "_s << none << false;
    QTest::newRow("words") << u"abc"_s << none << false;
    QTest::newRow("unit") << u"30min"_s << none << false;
    // Too large for a double, so it reads as infinity, which is a value but not an accepted one.
    QTest::newRow("infinite") << u"1e400"_s << std::optional<double>(qInf()) << false;
    // Even a leap year has just 527040 minutes.
    QTest::newRow("more than a year") << u"600000"_s << std::optional<double>(600000) << false;
}

void TaskLogicTest::typedMinutes()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, minutes);
    QFETCH(bool, accepted);
    // The leading :: is needed: inside the class the plain name means this test slot, which hides
    // the free function.
    QCOMPARE(::typedMinutes(text), minutes);
    QCOMPARE(minutesAccepted(text), accepted);
}

void TaskLogicTest::entryTextsReadFractions()
{
    TimeEntry e;
    e.started_at = u"2026-03-05T09:00:00.123456+00:00"_s;
    e.ended_at = u"2026-03-05T10:30:00Z"_s;
    e.duration_seconds = 5400;
    const QDateTime now(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    // The expected times pass through the local time zone and the system's locale, so the test
    // doesn't depend on where it runs.
    const QString start = QLocale::system().toString(
        QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC).toLocalTime().time(), u"HH:mm"_s);
    const QString end = QLocale::system().toString(
        QDateTime(QDate(2026, 3, 5), QTime(10, 30), Qt::UTC).toLocalTime().time(), u"HH:mm"_s);
    // The start's fraction of a second must neither make it unreadable nor show in the text.
    QCOMPARE(entryRangeText(e, now), start + u" to "_s + end);
    QVERIFY(entryDayText(e, now, u"en"_s).contains(u"2026"_s));
    QVERIFY(!entryShortDayText(e).isEmpty());
    // With an unreadable start the two texts part ways: the short one is empty, and the long one
    // falls back to now, which is in 2027.
    e.started_at = u"later"_s;
    QVERIFY(entryShortDayText(e).isEmpty());
    QVERIFY(entryDayText(e, now, u"en"_s).contains(u"2027"_s));
}

void TaskLogicTest::entryDayFollowsTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("shown");
    // The interface language picks the words and the order of the date, whatever the desktop is
    // set to.
    QTest::newRow("Dutch on an American desktop") << u"en_US"_s << u"nl"_s << u"ma 14 dec. 2026"_s;
    QTest::newRow("German") << u"en_US"_s << u"de"_s << u"Mo., 14. Dez. 2026"_s;
    QTest::newRow("French") << u"en_US"_s << u"fr"_s << u"lun. 14 déc. 2026"_s;
    QTest::newRow("English on an American desktop") << u"en_US"_s << u"en"_s << u"Mon, Dec 14, 2026"_s;
    // When the desktop speaks the same language, its own regional form is used: the day before the
    // month.
    QTest::newRow("English on a British desktop") << u"en_GB"_s << u"en"_s << u"Mon, 14 Dec 2026"_s;
    // A Dutch desktop has no English form to offer, so the American one is used.
    QTest::newRow("English on a Dutch desktop") << u"nl_NL"_s << u"en"_s << u"Mon, Dec 14, 2026"_s;
}

void TaskLogicTest::entryDayFollowsTheInterfaceLanguage()
{
    QFETCH(QString, desktop);
    QFETCH(QString, lang);
    QFETCH(QString, shown);
    // This default holds for the whole process, so it has to be undone before other tests run.
    QLocale::setDefault(QLocale(desktop));
    // A failing QCOMPARE returns from the function at once; the guard puts the system's locale
    // back then too.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    TimeEntry e;
    // Midday UTC: the same day in the time zones the tests run in.
    e.started_at = u"2026-12-14T12:00:00Z"_s;
    // The start can be read, so an invalid now does no harm here.
    QCOMPARE(entryDayText(e, QDateTime(), lang), shown);
}

// The edits return a new list and leave the one they were given alone, which is why every check
// can start from the same steps.
void TaskLogicTest::subtaskEdits()
{
    using namespace SubtaskEdits;
    const Subtask fresh = newStep(u"Call the client"_s);
    // A UUID written without braces: 32 hexadecimal digits and 4 hyphens, and in capitals.
    QCOMPARE(fresh.id.size(), 36);
    QCOMPARE(fresh.id, fresh.id.toUpper());
    QVERIFY(!fresh.done);
    // A new title loses the blanks around it, and one of blanks alone gives no title at all.
    QCOMPARE(addableTitle(u"  draft v1 \n"_s), std::optional<QString>(u"draft v1"_s));
    QVERIFY(!addableTitle(u" \n\t"_s));
    // An empty text keeps the old title. Other texts are taken as typed, blanks included, unlike
    // the title of a new step.
    QCOMPARE(renamedTitle(QString(), u"old"_s), u"old"_s);
    QCOMPARE(renamedTitle(u" new "_s, u"old"_s), u" new "_s);

    const QList<Subtask> steps{{u"a"_s, u"A"_s, false}, {u"b"_s, u"B"_s, false}, {u"c"_s, u"C"_s, true}};
    QCOMPARE(heading(steps), u"Subtasks (1 of 3)"_s);
    QCOMPARE(heading({}), u"Subtasks (0 of 0)"_s);
    QCOMPARE(markedDone(steps, u"b"_s, true),
             (QList<Subtask>{{u"a"_s, u"A"_s, false}, {u"b"_s, u"B"_s, true}, {u"c"_s, u"C"_s, true}}));
    // Marked done on another device already: it stays done.
    QCOMPARE(markedDone(steps, u"c"_s, true), steps);
    // An unknown id changes nothing and adds no step.
    QCOMPARE(markedDone(steps, u"x"_s, true), steps);
    QCOMPARE(renamed(steps, u"a"_s, u"Z"_s).first().title, u"Z"_s);
    QCOMPARE(removed(steps, u"b"_s).size(), 2);
    QCOMPARE(appended(steps, fresh).last(), fresh);
}

void TaskLogicTest::assigneeEdits()
{
    using namespace AssigneeEdits;
    // u1 is in the list twice, under two addresses.
    const QList<TaskAssignee> people{{u"u1"_s, u"one@x"_s}, {u"u2"_s, u"two@x"_s}, {u"u1"_s, u"again@x"_s}};
    // Removing goes by user id and takes out every entry with it, not just the first.
    QCOMPARE(removed(people, u"u1"_s), (QList<TaskAssignee>{{u"u2"_s, u"two@x"_s}}));
    QCOMPARE(added({}, {u"u3"_s, u"three@x"_s}).size(), 1);
    // Assigned on another device meanwhile: not twice.
    QCOMPARE(added(people, {u"u2"_s, u"two@x"_s}), people);

    TeamMember a;
    a.team_id = u"t"_s;
    a.user_id = u"u1"_s;
    // The address differs from the assigned u1's, yet the member is left out below, because the
    // user id decides.
    a.email = u"other-mail@x"_s;
    TeamMember b = a;
    b.user_id = u"u4"_s;
    b.email = u"four@x"_s;
    TeamMember hidden = a;
    // A member without a user id can't be assigned, so this one is not offered either.
    hidden.user_id.reset();
    hidden.email = u"invited@x"_s;
    QCOMPARE(available({a, b, hidden}, people), QList<TeamMember>{b});
}

void TaskLogicTest::assigneeHeader_data()
{
    using Side = AssigneeEdits::HeaderSide;
    QTest::addColumn<bool>("team");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("assignees");
    QTest::addColumn<Side>("side");
    // Without a team the other two flags don't matter.
    QTest::newRow("no team") << false << true << true << Side::needsTeam;
    QTest::newRow("members to add") << true << true << true << Side::addMenu;
    // This row and the next differ in the assignees alone: with nobody left to add, an empty list
    // asks for invitations, and a list with people shows nothing.
    QTest::newRow("nobody at all") << true << false << false << Side::inviteMembers;
    QTest::newRow("everyone assigned") << true << false << true << Side::nothing;
}

void TaskLogicTest::assigneeHeader()
{
    QFETCH(bool, team);
    QFETCH(bool, available);
    QFETCH(bool, assignees);
    QFETCH(AssigneeEdits::HeaderSide, side);
    QCOMPARE(AssigneeEdits::headerSide(team, available, assignees), side);
}

VORNELO_TEST_GUILESS_MAIN(TaskLogicTest)
#include "tst_tasklogic.moc"
