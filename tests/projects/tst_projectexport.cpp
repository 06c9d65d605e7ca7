/*
 * Checks a project's export from single CSV fields up to the saved files. The table tests hand
 * fixed records straight to ProjectExport and compare whole lines, fields and names. The dialog
 * tests instead write a project to the test server, refresh the store and run ExportService, while
 * a timer set beforehand answers the save dialog. A small CSV reader of its own reads the results
 * back, so the quoting is not judged by the code that wrote it. One server serves the whole run
 * and the last test stops it, so a test that needs it has to be declared earlier.
 */
#include "projects/ProjectExport.h"
#include "projects/views/ExportService.h"
#include "records/Clock.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The records of a CSV text as RFC 4180 reads them: fields split at commas
// outside double quotes, records at line breaks outside them, and a doubled
// quote inside a quoted field read as one.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    // True between an opening and a closing quote, where commas and line breaks are ordinary text.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field: "a""b" in quotes reads as a"b. The length check keeps the look
            // ahead inside the text when the quote is the last character.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                // Steps over the second quote of the pair, which would otherwise be taken as the
                // closing one.
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
        } else if (c == u'\n') {
            // A line break ends the field and the record together.
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last record has no line break after it, so it is added here. An empty text therefore
    // gives one record with one empty field, and a text that ends in a line break gives such a
    // record at its end.
    record.append(field);
    records.append(record);
    return records;
}

// The arguments and fixed keys are inserted after the caller's fields and win over the same keys
// there. Use `fields` for the rest, such as "billing" or "hourly_rate".
TaskItem projectExportTask(const QString& id, const QString& title, const QString& status, qint64 seconds,
                           QJsonObject fields = {})
{
    fields.insert(u"id"_s, id);
    fields.insert(u"user_id"_s, u"u1"_s);
    fields.insert(u"project_id"_s, u"p1"_s);
    fields.insert(u"title"_s, title);
    fields.insert(u"status"_s, status);
    fields.insert(u"priority"_s, u"medium"_s);
    fields.insert(u"time_spent_seconds"_s, seconds);
    return TaskItem::fromJson(fields);
}

// Start and end are taken as plain text and may be no time at all, which some rows use. The
// seconds are not worked out from them: a row can give 150 seconds to an entry whose times lie
// five minutes apart.
TimeEntry entry(const QString& taskId, const QString& start, const QString& end, qint64 seconds)
{
    // Counts on through the whole run, so two calls never give entries with the same id, whichever
    // test makes them.
    static int counter = 0;
    TimeEntry made;
    made.id = u"e%1"_s.arg(++counter);
    made.task_id = taskId;
    made.project_id = u"p1"_s;
    made.started_at = start;
    made.ended_at = end;
    made.duration_seconds = seconds;
    return made;
}

// The same fields give an equal project each time, and the JSON test relies on that when it
// compares with a second call. The id matches the project id that the task and entry helpers set.
Project project(QJsonObject fields = {})
{
    fields.insert(u"id"_s, u"p1"_s);
    fields.insert(u"user_id"_s, u"u1"_s);
    fields.insert(u"name"_s, u"Kitchen"_s);
    fields.insert(u"status"_s, u"active"_s);
    return Project::fromJson(fields);
}

// `extra` adds further billing keys, such as a surcharge, beside the hourly price.
QJsonObject hourly(double rate, QJsonObject extra = {})
{
    extra.insert(u"model"_s, u"hourly"_s);
    extra.insert(u"unit_price"_s, rate);
    return extra;
}

// The inputs of one export and the lines it should give.
struct ExportCase
{
    Project project;
    QList<TaskItem> tasks;
    // Keyed by task id; a task without a key has no entries.
    QHash<QString, QList<TimeEntry>> entries;
    // Stays 0 in every row, so the prices come from the task or its project.
    double defaultRate = 0;
    // Decides on which day a moment falls. Only the rows about extras use another zone.
    QTimeZone zone = QTimeZone::utc();
};

// The reading tests count on this order: field 1 is the task, and fields 5 to 7 are minutes, rate
// and earnings.
const QString header = u"date,task,task_status,started_at,ended_at,duration_minutes,hourly_rate,earnings"_s;

// Answers the next save dialog: with `path` chosen, or cancelled when empty.
void answerSaveDialog(const QString& path, QString* offeredName)
{
    // Call this before the export starts: the timer ticks until a file dialog is the active modal
    // window, answers that one and then deletes itself. Each dialog therefore needs its own call,
    // and `offeredName` must live until the dialog has been answered.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path, offeredName] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so that a later tick cannot answer it a second
        // time.
        poll->stop();
        poll->deleteLater();
        *offeredName = dialog->selectedFiles().value(0).section(u'/', -1);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field as a person would: selectFile() can be
        // undone by the dialog's own late selection once its folder loads.
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        // The name field is a child of Qt's own dialog; a dialog drawn by the platform has no such
        // widget, and the answer would end here.
        QVERIFY(name);
        name->setText(path);
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start();
}

} // namespace

// Lets a test table carry the struct in a column and QFETCH read it back.
Q_DECLARE_METATYPE(ExportCase)

// The project export: the CSV lines and their money, fields a spreadsheet
// reads back as written, the JSON file, and the files written through the
// save dialog from the store's lists of a project on vornelo-server.
class ProjectExportTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    // Shared by all tests of the class, so each test uses file names of its own.
    QTemporaryDir m_folder;

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    void csvLines_data()
    {
        QTest::addColumn<ExportCase>("input");
        QTest::addColumn<QStringList>("lines");

        // Two entries of five minutes on the same UTC day; most rows fill in only their seconds
        // differently.
        const QString s1 = u"2026-03-02T09:00:00Z"_s, e1 = u"2026-03-02T09:05:00Z"_s;
        const QString s2 = u"2026-03-02T10:00:00Z"_s, e2 = u"2026-03-02T10:05:00Z"_s;
        auto twoEntries = [&](const QString& taskId, qint64 a, qint64 b) {
            return QHash<QString, QList<TimeEntry>>{
                {taskId, {entry(taskId, s1, e1, a), entry(taskId, s2, e2, b)}}};
        };

        // 600 seconds at 60 an hour are 10.00. Each entry holds 300 of the 600 seconds and so gets
        // 5.00.
        ExportCase completedHourly{
            project(),
            {projectExportTask(u"t1"_s, u"Tiles"_s, u"completed"_s, 600, {{u"hourly_rate"_s, 60}})},
            twoEntries(u"t1"_s, 300, 300)};
        QTest::newRow("completed at 60 an hour: the task's money spread by duration")
            << completedHourly
            << QStringList{header, u"2026-03-02,\"Tiles\",completed,%1,%2,5,60.00,5.00"_s.arg(s1, e1),
                           u"2026-03-02,\"Tiles\",completed,%1,%2,5,60.00,5.00"_s.arg(s2, e2)};

        // Only the task is replaced; the entries are the same as above, so the status alone turns
        // 5.00 into 0.00.
        ExportCase running = completedHourly;
        running.tasks = {
            projectExportTask(u"t1"_s, u"Tiles"_s, u"in_progress"_s, 600, {{u"hourly_rate"_s, 60}})};
        QTest::newRow("not completed: no earnings, the rate stays")
            << running
            << QStringList{header, u"2026-03-02,\"Tiles\",in_progress,%1,%2,5,60.00,0.00"_s.arg(s1, e1),
                           u"2026-03-02,\"Tiles\",in_progress,%1,%2,5,60.00,0.00"_s.arg(s2, e2)};

        // The task has 600 seconds: 150 of them earn 500 × 150 / 600 = 125.00 and 450 earn 375.00.
        // The minutes are 2.5 and 7.5, written as 2 and 7, and the rate column stays empty.
        ExportCase fixed{
            project(),
            {projectExportTask(u"t1"_s, u"Logo"_s, u"completed"_s, 600,
                               {{u"billing"_s, QJsonObject{{u"model"_s, u"fixed"_s}, {u"amount"_s, 500}}}})},
            twoEntries(u"t1"_s, 150, 450)};
        QTest::newRow("fixed price of 500: no rate, money by share of time")
            << fixed
            << QStringList{header, u"2026-03-02,\"Logo\",completed,%1,%2,2,,125.00"_s.arg(s1, e1),
                           u"2026-03-02,\"Logo\",completed,%1,%2,7,,375.00"_s.arg(s2, e2)};

        // 59 seconds give 0 minutes and 119 give 1; rounding would give 1 and 2.
        ExportCase minutes{
            project(),
            {projectExportTask(u"t1"_s, u"Grout"_s, u"not_started"_s, 178, {{u"hourly_rate"_s, 30}})},
            twoEntries(u"t1"_s, 59, 119)};
        QTest::newRow("minutes are truncated")
            << minutes
            << QStringList{header, u"2026-03-02,\"Grout\",not_started,%1,%2,0,30.00,0.00"_s.arg(s1, e1),
                           u"2026-03-02,\"Grout\",not_started,%1,%2,1,30.00,0.00"_s.arg(s2, e2)};

        // The task's total is 0 although its entries hold 600 seconds together. The earnings
        // follow the task's total, so both lines show 0.00 while the minutes still come from the
        // entries.
        ExportCase noTime{
            project(),
            {projectExportTask(u"t1"_s, u"Tiles"_s, u"completed"_s, 0, {{u"hourly_rate"_s, 60}})},
            twoEntries(u"t1"_s, 300, 300)};
        QTest::newRow("no tracked seconds on the task: no earnings")
            << noTime
            << QStringList{header, u"2026-03-02,\"Tiles\",completed,%1,%2,5,60.00,0.00"_s.arg(s1, e1),
                           u"2026-03-02,\"Tiles\",completed,%1,%2,5,60.00,0.00"_s.arg(s2, e2)};

        // With nothing to price by, the rate reads 0.00. It is not left empty, as it is for a
        // fixed price.
        ExportCase noRate{project(),
                          {projectExportTask(u"t1"_s, u"Tiles"_s, u"completed"_s, 600)},
                          twoEntries(u"t1"_s, 300, 300)};
        QTest::newRow("no rate anywhere")
            << noRate
            << QStringList{header, u"2026-03-02,\"Tiles\",completed,%1,%2,5,0.00,0.00"_s.arg(s1, e1),
                           u"2026-03-02,\"Tiles\",completed,%1,%2,5,0.00,0.00"_s.arg(s2, e2)};

        // 600 seconds at 45 an hour are 7.50, half of it for each entry.
        ExportCase projectRate = noRate;
        projectRate.project = project({{u"billing"_s, hourly(45)}});
        QTest::newRow("the project's billing prices a task without its own")
            << projectRate
            << QStringList{header, u"2026-03-02,\"Tiles\",completed,%1,%2,5,45.00,3.75"_s.arg(s1, e1),
                           u"2026-03-02,\"Tiles\",completed,%1,%2,5,45.00,3.75"_s.arg(s2, e2)};

        // In a zone one hour ahead of UTC the entry runs from 23:30 on 2 March to 00:30 on 3
        // March. Its own line takes the day of the start and the extras line the day of the end.
        // The surcharge of 25 stands only on the extras line, with 0 minutes and no rate, so the
        // task's hour keeps its 60.00.
        const QString lateStart = u"2026-03-02T22:30:00Z"_s, lateEnd = u"2026-03-02T23:30:00Z"_s;
        ExportCase extras{project({{u"billing"_s, hourly(60, {{u"surcharge"_s, 25}})}}),
                          {projectExportTask(u"t1"_s, u"Tiles"_s, u"completed"_s, 3600)},
                          {{u"t1"_s, {entry(u"t1"_s, lateStart, lateEnd, 3600)}}},
                          0,
                          QTimeZone(3600)};
        QTest::newRow("extras on the local day of the latest end")
            << extras
            << QStringList{header,
                           u"2026-03-02,\"Tiles\",completed,%1,%2,60,60.00,60.00"_s.arg(lateStart, lateEnd),
                           u"2026-03-03,\"Project price and extras\",,,,0,,25.00"_s};

        // "later" is no time, so there is no latest end to date the extras by and the 25 appears
        // nowhere. The text itself is still written in the end column.
        ExportCase extrasWithoutEnd = extras;
        extrasWithoutEnd.entries = {{u"t1"_s, {entry(u"t1"_s, lateStart, u"later"_s, 3600)}}};
        QTest::newRow("extras but no end that parses: no extras line, the start's day")
            << extrasWithoutEnd
            << QStringList{header,
                           u"2026-03-02,\"Tiles\",completed,%1,later,60,60.00,60.00"_s.arg(lateStart)};

        // The first entry has only a readable end and takes its day from that. The second has
        // neither, so its line starts with an empty date, but its minutes are counted all the
        // same.
        ExportCase endOnly = noRate;
        endOnly.entries = {{u"t1"_s, {entry(u"t1"_s, u"?"_s, e1, 300), entry(u"t1"_s, u""_s, u"x"_s, 300)}}};
        QTest::newRow("the end's day without a start; no day without either")
            << endOnly
            << QStringList{header, u"2026-03-02,\"Tiles\",completed,?,%1,5,0.00,0.00"_s.arg(e1),
                           u",\"Tiles\",completed,,x,5,0.00,0.00"_s};

        QTest::newRow("no tasks") << ExportCase{project(), {}, {}} << QStringList{header};

        ExportCase withoutEntries{
            project(), {projectExportTask(u"t1"_s, u"Tiles"_s, u"completed"_s, 600)}, {}};
        QTest::newRow("a task without entries gives no line") << withoutEntries << QStringList{header};
    }

    void csvLines()
    {
        QFETCH(ExportCase, input);
        QFETCH(QStringList, lines);
        // The title of the extras line is an argument here; the export does not choose it itself.
        QCOMPARE(ProjectExport::csvRows(input.project, input.tasks, input.entries, input.defaultRate,
                                        u"Project price and extras"_s, input.zone),
                 lines);
    }

    void csvFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"completed"_s << false << u"completed"_s;
        QTest::newRow("plain, asked to quote") << u"Tiles"_s << true << u"\"Tiles\""_s;
        // A comma, a double quote or a line break forces quotes even when none were asked for.
        QTest::newRow("comma") << u"a,b"_s << false << u"\"a,b\""_s;
        QTest::newRow("quotes doubled") << u"say \"hi\""_s << false << u"\"say \"\"hi\"\"\""_s;
        QTest::newRow("line break") << u"one\ntwo"_s << false << u"\"one\ntwo\""_s;
        // A leading =, +, -, @ or tab gets an apostrophe in front, which keeps a spreadsheet from
        // reading the field as a formula. The apostrophe by itself does not call for quotes.
        QTest::newRow("formula") << u"=1+1"_s << false << u"'=1+1"_s;
        QTest::newRow("plus") << u"+31 6"_s << false << u"'+31 6"_s;
        QTest::newRow("minus") << u"-2"_s << false << u"'-2"_s;
        QTest::newRow("at") << u"@home"_s << false << u"'@home"_s;
        QTest::newRow("tab") << u"\tx"_s << false << u"'\tx"_s;
        // Both rules at once: the apostrophe ends up inside the outer quotes, directly before the
        // equals sign, and the inner quotes are doubled.
        QTest::newRow("formula with a comma")
            << u"=HYPERLINK(\"x\",1)"_s << true << u"\"'=HYPERLINK(\"\"x\"\",1)\""_s;
        // Only the first character counts.
        QTest::newRow("inner equals sign") << u"a=b"_s << false << u"a=b"_s;
        QTest::newRow("empty") << QString() << false << QString();
    }

    void csvFields()
    {
        QFETCH(QString, text);
        QFETCH(bool, quoted);
        QTEST(ProjectExport::csvField(text, quoted), "field");
    }

    void awkwardTitlesReadBackWhole()
    {
        const QStringList titles{u"Tiles, grout and \"sealant\""_s,
                                 u"Line one\nLine two"_s,
                                 u"=SUM(A1:A9)"_s,
                                 u"+31 6 1234"_s,
                                 u"-5 discount"_s,
                                 u"@home"_s,
                                 u"Plain"_s};
        // Same order as the titles. The apostrophe is part of the field, so reading the CSV does
        // not take it away again.
        const QStringList expected{u"Tiles, grout and \"sealant\""_s,
                                   u"Line one\nLine two"_s,
                                   u"'=SUM(A1:A9)"_s,
                                   u"'+31 6 1234"_s,
                                   u"'-5 discount"_s,
                                   u"'@home"_s,
                                   u"Plain"_s};
        QList<TaskItem> tasks;
        QHash<QString, QList<TimeEntry>> entries;
        // Each task has one entry of a minute at 60 an hour, hence the 1.00 expected in every
        // record.
        for (int i = 0; i < titles.size(); ++i) {
            const QString id = u"t%1"_s.arg(i);
            tasks.append(projectExportTask(id, titles.at(i), u"completed"_s, 60, {{u"hourly_rate"_s, 60}}));
            entries.insert(id, {entry(id, u"2026-03-02T09:00:00Z"_s, u"2026-03-02T09:01:00Z"_s, 60)});
        }
        // The extras title is awkward too, but this project has no billing and gets no extras
        // line.
        const QString text =
            ProjectExport::csvRows(project(), tasks, entries, 0, u"=extras, \"all\""_s, QTimeZone::utc())
                .join(u'\n');
        const QList<QStringList> records = parseCsv(text);
        // Seven titles make eight records with the header; a line break that escaped its quotes
        // would add another.
        QCOMPARE(records.size(), 1 + titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            const QStringList& record = records.at(i + 1);
            QCOMPARE(record.size(), 8);
            QCOMPARE(record.at(1), expected.at(i));
            QCOMPARE(record.at(7), u"1.00"_s);
        }
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("suggested");
        // Each blank becomes one underscore, and the ending is added as given.
        QTest::newRow("blanks") << u"Kitchen job 2"_s << u"_time_entries.csv"_s
                                << u"Kitchen_job_2_time_entries.csv"_s;
        QTest::newRow("json") << u"Kitchen job"_s << u".json"_s << u"Kitchen_job.json"_s;
        // The separators are replaced one for one and the dots stay, so what is left is a single
        // file name without folders.
        QTest::newRow("path separators become underscores")
            << u"../Client/Job\\2"_s << u".json"_s << u".._Client_Job_2.json"_s;
        QTest::newRow("double quotes become underscores")
            << u"Job \"A\""_s << u".json"_s << u"Job__A_.json"_s;
        QTest::newRow("other characters kept") << u"Café: €5?"_s << u".json"_s << u"Café:_€5?.json"_s;
    }

    void suggestedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        QTEST(ProjectExport::suggestedName(name, ending), "suggested");
    }

    void jsonHoldsTheProjectTasksAndEntries()
    {
        // The second task has no key in `entries`, which is the case of a task without tracked
        // time.
        const QList<TaskItem> tasks{projectExportTask(u"t1"_s, u"Tiles"_s, u"completed"_s, 600),
                                    projectExportTask(u"t2"_s, u"Grout"_s, u"not_started"_s, 0)};
        const QHash<QString, QList<TimeEntry>> entries{
            {u"t1"_s, {entry(u"t1"_s, u"2026-03-02T09:00:00Z"_s, u"2026-03-02T09:10:00Z"_s, 600)}}};
        const QByteArray data = ProjectExport::jsonData(project(), tasks, entries);
        // The order is looked up in the raw bytes, because a parsed QJsonObject sorts its keys and
        // could not show it.
        QVERIFY(data.indexOf("\"project\"") < data.indexOf("\"tasks\""));
        // The closing quote in the searched text keeps "task" from matching inside "tasks" or
        // "task_id".
        QVERIFY(data.indexOf("\"entries\"") < data.indexOf("\"task\""));
        const QJsonObject document = QJsonDocument::fromJson(data).object();
        QCOMPARE(document.keys(), (QStringList{u"project"_s, u"tasks"_s}));
        QCOMPARE(Project::fromJson(document.value(u"project"_s)), project());
        const QJsonArray taskList = document.value(u"tasks"_s).toArray();
        QCOMPARE(taskList.size(), 2);
        QCOMPARE(TaskItem::fromJson(taskList.at(0)[u"task"_s]), tasks.at(0));
        QCOMPARE(TimeEntry::fromJson(taskList.at(0)[u"entries"_s].toArray().at(0)), entries[u"t1"_s].first());
        // A task without entries is still listed, with an empty array.
        QCOMPARE(taskList.at(1)[u"entries"_s].toArray().size(), 0);
    }

    // Through the save dialog: the store's tasks of a project on the server,
    // with all their time, also what ended long before the store's recent
    // entries. 60 an hour: 30 minutes = 30.00, an hour in the spring = 60.00.
    void exportsThroughTheSaveDialog()
    {
        m_fx.reset();
        // The comma, the quotes and the blanks in the name test the suggested file names further
        // down.
        const Project stored =
            StoreFixture::insertProject(m_fx.me(), u"Kitchen, \"phase\" 2"_s, {{u"billing"_s, hourly(60)}});
        // 5400 seconds are exactly the two entries below, 1800 and 3600. If the total did not
        // match, the shares of 30.00 and 60.00 would come out differently.
        const TaskItem first =
            StoreFixture::insertTask(m_fx.me(), stored.id, u"=cmd|' /C calc'!A0"_s,
                                     {{u"status"_s, u"completed"_s}, {u"time_spent_seconds"_s, 5400}});
        StoreFixture::insertEntry(m_fx.me(), first, Clock::now().addSecs(-3600), 1800);
        StoreFixture::insertEntry(m_fx.me(), first, Clock::now().addDays(-200), 3600);
        // Has no entries, so it is missing from the CSV but present in the JSON.
        StoreFixture::insertTask(m_fx.me(), stored.id, u"No time, yet"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        // Makes sure that the store really lacks the old entry. Otherwise the export could pass
        // without fetching the full history.
        QCOMPARE(m_fx.store().entries().entriesByTask().value(first.id).size(), 1); // the recent one
        const Project loaded = m_fx.store().account().projects().first();

        const QString csvPath = m_folder.filePath(u"kitchen.csv"_s);
        QString offered;
        // Must come before the export, which waits for the dialog's answer.
        answerSaveDialog(csvPath, &offered);
        QCOMPARE(awaitTask(ExportService::writeCSV(loaded, m_fx.store(), m_fx.auth())),
                 std::optional(csvPath));
        QCOMPARE(offered, u"Kitchen,__phase__2_time_entries.csv"_s);
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray csvData = csv.readAll();
        // No byte order mark at the start, and no line break after the last line.
        QVERIFY(!csvData.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!csvData.endsWith('\n'));
        const QList<QStringList> records = parseCsv(QString::fromUtf8(csvData));
        // The header and two entries.
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).join(u','), header);
        QCOMPARE(records.at(1).at(1), u"'=cmd|' /C calc'!A0"_s);
        // The recent half hour comes before the older hour. The task's 90.00 is split by 1800 and
        // 3600 of 5400 seconds.
        QCOMPARE(records.at(1).mid(5), (QStringList{u"30"_s, u"60.00"_s, u"30.00"_s}));
        QCOMPARE(records.at(2).mid(5), (QStringList{u"60"_s, u"60.00"_s, u"60.00"_s}));

        const QString jsonPath = m_folder.filePath(u"kitchen.json"_s);
        // The first timer deleted itself after its dialog, so the second dialog gets a new one.
        answerSaveDialog(jsonPath, &offered);
        QCOMPARE(awaitTask(ExportService::writeJSON(loaded, m_fx.store(), m_fx.auth())),
                 std::optional(jsonPath));
        QCOMPARE(offered, u"Kitchen,__phase__2.json"_s);
        QFile json(jsonPath);
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject document = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(document[u"project"_s][u"name"_s].toString(), stored.name);
        const QJsonArray tasks = document[u"tasks"_s].toArray();
        QCOMPARE(tasks.size(), 2);
        // The counts are added up because the order of the tasks is not assumed here: one holds
        // both entries, the other none.
        QCOMPARE(tasks.at(0)[u"entries"_s].toArray().size() + tasks.at(1)[u"entries"_s].toArray().size(), 2);
    }

    void cancelledDialogWritesNothing()
    {
        m_fx.reset();
        QString offered;
        // An empty path cancels the dialog, but the suggested name is noted before that.
        answerSaveDialog(QString(), &offered);
        QCOMPARE(awaitTask(ExportService::writeCSV(project(), m_fx.store(), m_fx.auth())), std::nullopt);
        QCOMPARE(offered, u"Kitchen_time_entries.csv"_s);
        // The suggested name is also looked up in the current folder, in case something was
        // written without a chosen path.
        QVERIFY(!QFile::exists(QDir::current().filePath(offered)));
    }

    void unwritablePlaceKeepsWhatIsThere_data()
    {
        QTest::addColumn<QString>("place");
        // The test creates this folder itself before writing; the one in the next row is never
        // made.
        QTest::newRow("a folder at the path") << u"taken"_s;
        QTest::newRow("a folder that does not exist") << u"missing/kitchen.csv"_s;
    }

    void unwritablePlaceKeepsWhatIsThere()
    {
        QFETCH(QString, place);
        QVERIFY(QDir().mkpath(m_folder.filePath(u"taken"_s)));
        const QString path = m_folder.filePath(place);
        QVERIFY(!ProjectExport::writeFile(path, "date\n"));
        // One check for both rows: the folder must still be a folder, and at the missing place
        // none may have appeared.
        QCOMPARE(QFileInfo(path).isDir(), place == u"taken"_s);
    }

    void writingReplacesAnEarlierFile()
    {
        const QString path = m_folder.filePath(u"again.csv"_s);
        // The first text is the longer one, so bytes left over from it would show in the
        // comparison.
        QVERIFY(ProjectExport::writeFile(path, "a much longer first version"));
        QVERIFY(ProjectExport::writeFile(path, "short"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("short"));
    }

    // Last: the backend goes away. The export writes nothing and says why.
    void unreadableHistoryWritesNothing()
    {
        m_fx.reset();
        const Project stored = StoreFixture::insertProject(m_fx.me(), u"Shed"_s);
        StoreFixture::insertTask(m_fx.me(), stored.id, u"Roof"_s);
        // The store has to know the project and its task before the server stops, so that the
        // export has something to start from.
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        StoreFixture::server().stop();
        const QString path = m_folder.filePath(u"shed.csv"_s);
        QString offered;
        answerSaveDialog(path, &offered);
        QCOMPARE(awaitTask(ExportService::writeCSV(m_fx.store().account().projects().first(), m_fx.store(),
                                                   m_fx.auth())),
                 std::nullopt);
        QVERIFY(!QFile::exists(path));
        // Only the beginning is compared, as the rest depends on the network error. With no
        // message at all the text is empty and the check fails.
        QVERIFY2(m_fx.store().lastError().value_or(QString()).startsWith(u"Export failed: "_s),
                 qPrintable(m_fx.store().lastError().value_or(u"no message"_s)));
    }
};

VORNELO_TEST_MAIN(ProjectExportTest)
#include "tst_projectexport.moc"
