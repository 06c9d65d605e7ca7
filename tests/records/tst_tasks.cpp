/*
 * Decodes task rows from JSON into TaskItem and writes them back, checking what survives the trip,
 * what counts as absent and what is refused with which message. Most tests start from one of two
 * constant rows, alter a single member with taskWith(), and compare either the decoded fields, the
 * JSON written back or the text of the DecodeError. The data-driven tests take their cases from
 * the function of the same name ending in _data, which Qt Test runs first. No state is kept
 * between tests, so they can run alone or in any order. The last ones cover lists of rows and
 * copies of one task.
 */
#include "JsonText.h"
#include "records/Json.h"
#include "records/TaskItem.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Holds none of the members in optionalTaskKeys, so a test that adds one bad member gets an error
// about that member and not about another.
const QByteArray minimalTask =
    "{'id':'t1','user_id':'u1','project_id':'p1','title':'Write','status':'not_started',"
    "'priority':'medium','time_spent_seconds':0}";

// Sets every key of optionalTaskKeys as well as the required ones. fullRowReadsAndWritesBack()
// compares the written object with this text, so the timestamps must come back exactly as spelled
// here, microseconds and offset included.
const QByteArray fullTask =
    "{'id':'t1','user_id':'u1','project_id':'p1','title':'Write','description':'All of it',"
    "'status':'in_progress','priority':'high','due_date':'2026-12-20','hourly_rate':62.5,'total_price':900,"
    "'time_spent_seconds':7260,'started_at':'2026-12-13T06:49:19.123456+00:00',"
    "'created_at':'2026-12-01T10:00:00+00:00','updated_at':'2026-12-13T06:49:19+00:00',"
    "'attachments':{'_assignees':[{'user_id':'u2','email':'b@example.org'}],"
    "'_notes':[{'id':'n1','text':'Check','created_at':'2026-12-02T09:00:00Z','author_email':'a@example.org'}]"
    ","
    "'_position':3,'_subtasks':[{'id':'s1','title':'Draft','done':true}],'_category':'internal'},"
    "'billing':{'model':'per_unit','unit_label':'page','unit_price':12,'unit_quantity':40}}";

// A new optional member of TaskItem belongs here, in fullTask and in the long QVERIFY of
// optionalFieldsMissingOrNullAreAbsent(). If fullTask lacked a key, removing it there would prove
// nothing.
const char* const optionalTaskKeys[] = {"description", "due_date",    "hourly_rate",
                                        "total_price", "started_at",  "created_at",
                                        "updated_at",  "attachments", "billing"};

// Returns a changed copy of the row, so the constants stay as they are. A member that the row
// already has is replaced; one that it lacks is added.
QJsonObject taskWith(const QByteArray& row, const QString& member, const QByteArray& value)
{
    QJsonObject object = json(row).toObject();
    // A null QByteArray and the text "null" are different requests: QByteArray() takes the member
    // out of the row, while "null"_ba is not a null array and puts a JSON null in its place.
    if (value.isNull())
        object.remove(member);
    else
        object.insert(member, json(value));
    return object;
}

// Turns the exception into text that QCOMPARE can check. A row that decodes gives "<decoded>",
// which matches no expected message, so a bad row that is accepted shows up as a plain mismatch.
// Exceptions of other types pass through and fail the test.
QString tasksDecodeFailure(const QJsonValue& row)
{
    try {
        TaskItem::fromJson(row);
    } catch (const Json::DecodeError& error) {
        return error.message();
    }
    return u"<decoded>"_s;
}

} // namespace

class TestTasks : public QObject
{
    Q_OBJECT

private slots:
    void fullRowReadsAndWritesBack()
    {
        const QJsonObject row = json(fullTask).toObject();
        const TaskItem task = TaskItem::fromJson(row);
        QCOMPARE(task.status, TaskStatus::inProgress);
        QCOMPARE(task.priority, TaskPriority::high);
        QCOMPARE(task.time_spent_seconds, 7260);
        QCOMPARE(task.total_price, 900.0);
        // QVERIFY leaves the function when it fails, so the attachments are read below only once
        // they are known to be there.
        QVERIFY(task.attachments.has_value());
        QCOMPARE(task.attachments->category, TaskCategory::internalWork);
        QCOMPARE(task.attachments->position, 3);
        QCOMPARE(task.attachments->notes->first().author_email, u"a@example.org"_s);
        QCOMPARE(task.attachments->subtasks->first(), (Subtask{u"s1"_s, u"Draft"_s, true}));
        QCOMPARE(task.billing->model, BillingModel::perUnit);

        // Comparing the whole object catches a member that is lost, renamed or added on writing,
        // which the checks of single fields above would miss.
        QCOMPARE(task.toJson(), row);
        QCOMPARE(TaskItem::fromJson(task.toJson()), task);
        // Decodes the row a second time, so that equal hashes must come from equal content and not
        // from comparing one object with itself.
        QCOMPARE(qHash(TaskItem::fromJson(row)), qHash(task));
    }

    void optionalFieldsMissingOrNullAreAbsent_data()
    {
        QTest::addColumn<bool>("asNull");
        QTest::newRow("missing") << false;
        QTest::newRow("null") << true;
    }

    // Runs once with the optional members removed and once with them set to null. Both must decode
    // to empty optionals, and neither may write the key again, so a null that was read comes back
    // as a missing member.
    void optionalFieldsMissingOrNullAreAbsent()
    {
        QFETCH(bool, asNull);
        QJsonObject row = json(fullTask).toObject();
        for (const char* key : optionalTaskKeys) {
            if (asNull)
                row.insert(QLatin1String(key), QJsonValue::Null);
            else
                row.remove(QLatin1String(key));
        }
        const TaskItem task = TaskItem::fromJson(row);
        QVERIFY(!task.description && !task.due_date && !task.hourly_rate && !task.total_price &&
                !task.started_at && !task.created_at && !task.updated_at && !task.attachments &&
                !task.billing);
        QCOMPARE(task.title, u"Write"_s);

        const QJsonObject written = task.toJson();
        // The key is passed as the failure text, since the loop would otherwise not tell which
        // member was written.
        for (const char* key : optionalTaskKeys)
            QVERIFY2(!written.contains(QLatin1String(key)), key);
    }

    // Each message is a path and a reason: the type, the members joined by dots, and list
    // positions in brackets counted from 0. The reasons keep a missing member, a null and a wrong
    // type apart.
    void badRowsFailWithTheField_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("value"); // a null QByteArray removes the member
        QTest::addColumn<QString>("message");

        QTest::newRow("seconds missing")
            << u"time_spent_seconds"_s << QByteArray() << u"TaskItem.time_spent_seconds: missing"_s;
        QTest::newRow("seconds null")
            << u"time_spent_seconds"_s << "null"_ba << u"TaskItem.time_spent_seconds: null"_s;
        // Text is not converted to a number, even when it holds only digits.
        QTest::newRow("seconds as text")
            << u"time_spent_seconds"_s << "'60'"_ba
            << u"TaskItem.time_spent_seconds: expected a whole number, got a string"_s;
        QTest::newRow("status in capitals")
            << u"status"_s << "'IN_PROGRESS'"_ba << u"TaskItem.status: unknown value \"IN_PROGRESS\""_s;
        QTest::newRow("status unknown")
            << u"status"_s << "'done'"_ba << u"TaskItem.status: unknown value \"done\""_s;
        QTest::newRow("priority unknown")
            << u"priority"_s << "'urgent'"_ba << u"TaskItem.priority: unknown value \"urgent\""_s;
        // A number of the wrong type is quoted in the message ("got 7"), while a text is only
        // named as "a string".
        QTest::newRow("title as number")
            << u"title"_s << "7"_ba << u"TaskItem.title: expected a string, got 7"_s;
        QTest::newRow("rate as text")
            << u"hourly_rate"_s << "'62.5'"_ba << u"TaskItem.hourly_rate: expected a number, got a string"_s;
        QTest::newRow("attachments as text")
            << u"attachments"_s << "'x'"_ba << u"TaskItem.attachments: expected an object, got a string"_s;
        QTest::newRow("attachments as number")
            << u"attachments"_s << "4"_ba << u"TaskItem.attachments: expected an object, got 4"_s;
        QTest::newRow("position as text")
            << u"attachments"_s << "{'_position':'3'}"_ba
            << u"TaskItem.attachments._position: expected a whole number, got a string"_s;
        // The first subtask is complete and the second lacks "done", so the path must say [1]. An
        // error that did not follow the position would say [0].
        QTest::newRow("subtask without done")
            << u"attachments"_s
            << "{'_subtasks':[{'id':'s1','title':'Draft','done':false},{'id':'s2','title':'x'}]}"_ba
            << u"TaskItem.attachments._subtasks[1].done: missing"_s;
        QTest::newRow("note without created_at")
            << u"attachments"_s << "{'_notes':[{'id':'n1','text':'Check'}]}"_ba
            << u"TaskItem.attachments._notes[0].created_at: missing"_s;
        QTest::newRow("category in capitals")
            << u"attachments"_s << "{'_category':'Internal'}"_ba
            << u"TaskItem.attachments._category: unknown value \"Internal\""_s;
        // An empty object counts as billing that is present, so its required model is missed. A
        // null would have meant no billing at all.
        QTest::newRow("billing without model")
            << u"billing"_s << "{}"_ba << u"TaskItem.billing.model: missing"_s;
    }

    void badRowsFailWithTheField()
    {
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        QCOMPARE(tasksDecodeFailure(taskWith(minimalTask, member, value)), message);
    }

    // The "written" column is read only where "present" is true; the row for null leaves it empty.
    void attachmentsReadings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("written"); // the attachments as written back

        QTest::newRow("null is absent") << "null"_ba << false << QByteArray();
        // An array is taken as attachments without members and its elements raise no error, unlike
        // the text and the number that badRowsFailWithTheField() expects to be refused.
        QTest::newRow("array reads as empty") << "[1,'x',{}]"_ba << true << "{}"_ba;
        QTest::newRow("empty object") << "{}"_ba << true << "{}"_ba;
        QTest::newRow("foreign member dropped")
            << "{'_notes':[],'color':'red'}"_ba << true << "{'_notes':[]}"_ba;
        QTest::newRow("category internal")
            << "{'_category':'internal'}"_ba << true << "{'_category':'internal'}"_ba;
        // The author is optional and is left out on writing. The expected keys are in alphabetical
        // order because QJsonObject keeps them sorted and the comparison is of serialized text.
        QTest::newRow("note without author")
            << "{'_notes':[{'id':'n','text':'t','created_at':'c'}]}"_ba << true
            << "{'_notes':[{'created_at':'c','id':'n','text':'t'}]}"_ba;
    }

    void attachmentsReadings()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(QByteArray, written);

        const TaskItem task = TaskItem::fromJson(taskWith(minimalTask, u"attachments"_s, value));
        QCOMPARE(task.attachments.has_value(), present);
        if (present)
            QCOMPARE(Json::serialize(task.attachments->toJson()), jsonText(written));
    }

    // A list that was sent empty and one that was not sent must stay apart in memory, or writing
    // the attachments back would add or drop the member.
    void absentAndEmptyListsDiffer()
    {
        const TaskAttachments empty = TaskAttachments::fromJson(json("{'_notes':[]}"));
        const TaskAttachments absent = TaskAttachments::fromJson(json("{}"));
        QCOMPARE(empty.notes, QList<TaskNote>());
        QCOMPARE(absent.notes, std::nullopt);
        QVERIFY(empty != absent);
    }

    void categoriesInOrder()
    {
        // Fixes the order as well as the set, so reordering the enum's cases fails here.
        QCOMPARE(
            allCases<TaskCategory>(),
            (QList<TaskCategory>{TaskCategory::billable, TaskCategory::internalWork, TaskCategory::admin}));
        QCOMPARE(toRaw(TaskStatus::inProgress), u"in_progress"_s);
    }

    // Decoding a list is all or nothing: one bad row throws, and the message gives its position,
    // here 2 after two good rows. Without that row the same list decodes to 2 tasks.
    void oneBadRowFailsTheAnswer()
    {
        QJsonArray rows{json(minimalTask), json(fullTask), taskWith(minimalTask, u"status"_s, "'paused'")};
        try {
            Json::decodeList<TaskItem>(rows);
            QFAIL("a bad row was accepted");
        } catch (const Json::DecodeError& error) {
            QCOMPARE(error.message(), u"TaskItem[2].status: unknown value \"paused\""_s);
        }
        rows.removeLast();
        QCOMPARE(Json::decodeList<TaskItem>(rows).size(), 2);
    }

    // A task's billing and attachments are shared by its copies: a change
    // through one copy leaves the others as they were.
    void copiesChangeApart()
    {
        const TaskItem original = TaskItem::fromJson(json(fullTask).toObject());
        TaskItem copy = original;
        QCOMPARE(copy, original);
        // Writes go through the copy alone, so if it still shared its storage at this point, the
        // original would read 15 instead of 12.
        copy.billing->unit_price = 15;
        copy.attachments->subtasks->first().done = false;
        QCOMPARE(original.billing->unit_price, 12.0);
        QVERIFY(original.attachments->subtasks->first().done);
        QCOMPARE(copy.billing->unit_price, 15.0);
        QVERIFY(copy != original);

        TaskItem cleared = original;
        cleared.billing.reset();
        QVERIFY(original.billing.has_value());
        QVERIFY(!cleared.billing && cleared.billing == std::nullopt);
        QVERIFY(!cleared.toJson().contains(u"billing"_s));
        // Takes the original's billing back after the reset. Equality and hash must depend on the
        // content, so the task that was cleared and refilled equals one that was never touched.
        cleared.billing = original.billing;
        QCOMPARE(cleared, original);
        QCOMPARE(qHash(cleared), qHash(original));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestTasks)
#include "tst_tasks.moc"
