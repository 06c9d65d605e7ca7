/*
 * Checks how a realtime message becomes a typed change, or no change when it can't be used. Small
 * builders produce the rows and wrap them in the message shape, and the table pairs each message
 * with the change expected from it. The expected records are decoded from the same rows as the
 * messages, so both sides must agree completely. A separate test covers when two changes count as
 * equal and that timestamps are kept as text.
 */
#include "backend/RealtimeChange.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Text that doesn't parse, or isn't an object, gives an empty object without an error, so a typing
// mistake in a row below shows up only later.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// The half second in started_at is deliberate input for the equality test, which expects the text
// back unchanged.
QJsonObject realtimeChangeTaskRow()
{
    return object(R"({"id":"t1","user_id":"u1","project_id":"p1","title":"Write","status":"in_progress",
                      "priority":"high","time_spent_seconds":60,"started_at":"2026-01-01T10:00:00.5+00:00",
                      "created_at":"2026-01-01T09:00:00+00:00"})");
}

QJsonObject entryRow()
{
    return object(R"({"id":"e1","user_id":"u1","task_id":"t1","project_id":"p1",
                      "started_at":"2026-01-01T10:00:00+00:00","ended_at":"2026-01-01T11:00:00+00:00",
                      "duration_seconds":3600})");
}

QJsonObject projectRow()
{
    return object(R"({"id":"p1","user_id":"u1","name":"Site","status":"active"})");
}

QJsonObject realtimeTripRow()
{
    return object(R"({"id":"r1","user_id":"u1","started_at":"2026-01-01T08:00:00+00:00","distance_m":12000,
                      "mode":"car","source":"manual","kind":"business","billable":true})");
}

// Undefined leaves a member out of the message, while null is sent as null. An argument written as
// {} makes a null QJsonValue, so those messages do have a record member, holding null. Without a
// fourth argument there is no old_record at all.
QJsonObject payload(const QString& table, const QString& type, const QJsonValue& record,
                    const QJsonValue& oldRecord = QJsonValue::Undefined)
{
    QJsonObject data{{QStringLiteral("table"), table},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("schema"), QStringLiteral("public")}};
    if (!record.isUndefined())
        data.insert(QStringLiteral("record"), record);
    if (!oldRecord.isUndefined())
        data.insert(QStringLiteral("old_record"), oldRecord);
    // The table, type and rows sit one level down, under "data", with "ids" beside it.
    return QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("ids"), QJsonArray{1}}};
}

// Works on a copy, so the caller's row keeps the member.
QJsonObject withoutMember(QJsonObject row, const char* name)
{
    row.remove(QLatin1String(name));
    return row;
}

// A deleted row is announced here with nothing but its id, which has to be enough to build the
// change.
const QJsonObject idOnly = object(R"({"id":"x9"})");

} // namespace

using Change = RealtimeChange;

class RealtimeChangeTest : public QObject
{
    Q_OBJECT

private slots:
    void fromPayload_data();
    void fromPayload();
    void equality();
};

void RealtimeChangeTest::fromPayload_data()
{
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<std::optional<Change>>("expected");

    // Decoded from the rows that the messages below carry, so a difference in any compared field
    // makes the test fail.
    const TaskItem task = TaskItem::fromJson(realtimeChangeTaskRow());
    const TimeEntry entry = TimeEntry::fromJson(entryRow());
    const Project project = Project::fromJson(projectRow());
    const Trip trip = Trip::fromJson(realtimeTripRow());
    const QString tasks = QStringLiteral("tasks");
    const QString entries = QStringLiteral("time_entries");
    const QString projects = QStringLiteral("projects");
    const QString trips = QStringLiteral("trips");
    const QString insert = QStringLiteral("INSERT");
    const QString update = QStringLiteral("UPDATE");
    const QString remove = QStringLiteral("DELETE");
    const std::optional<Change> none;

    QTest::newRow("task inserted") << payload(tasks, insert, realtimeChangeTaskRow())
                                   << std::optional(Change::taskInserted(task));
    QTest::newRow("task updated") << payload(tasks, update, realtimeChangeTaskRow(), idOnly)
                                  << std::optional(Change::taskUpdated(task));
    // For a deletion the id comes from old_record, with the record itself null.
    QTest::newRow("task deleted") << payload(tasks, remove, QJsonValue::Null, idOnly)
                                  << std::optional(Change::taskDeleted(QStringLiteral("x9")));
    QTest::newRow("entry inserted") << payload(entries, insert, entryRow())
                                    << std::optional(Change::entryInserted(entry));
    // Sent without an old row, which an update doesn't need; the task update above does carry one
    // and gives its change from the new row.
    QTest::newRow("entry updated") << payload(entries, update, entryRow())
                                   << std::optional(Change::entryUpdated(entry));
    QTest::newRow("entry deleted") << payload(entries, remove, {}, idOnly)
                                   << std::optional(Change::entryDeleted(QStringLiteral("x9")));
    // Projects and trips have one change for both insert and update, whereas tasks and time
    // entries keep the two apart.
    QTest::newRow("project inserted")
        << payload(projects, insert, projectRow()) << std::optional(Change::projectUpserted(project));
    QTest::newRow("project updated") << payload(projects, update, projectRow())
                                     << std::optional(Change::projectUpserted(project));
    QTest::newRow("project deleted") << payload(projects, remove, {}, idOnly)
                                     << std::optional(Change::projectDeleted(QStringLiteral("x9")));
    QTest::newRow("trip inserted") << payload(trips, insert, realtimeTripRow())
                                   << std::optional(Change::tripUpserted(trip));
    QTest::newRow("trip updated") << payload(trips, update, realtimeTripRow())
                                  << std::optional(Change::tripUpserted(trip));
    QTest::newRow("trip deleted") << payload(trips, remove, {}, idOnly)
                                  << std::optional(Change::tripDeleted(QStringLiteral("x9")));

    // The record has an id too, but a deletion doesn't fall back on it: without old_record there
    // is no change.
    QTest::newRow("delete without old row") << payload(tasks, remove, realtimeChangeTaskRow()) << none;
    // The id has to be text; the number 7 isn't converted.
    QTest::newRow("delete with number id") << payload(tasks, remove, {}, object(R"({"id":7})")) << none;
    QTest::newRow("insert missing a required member")
        << payload(tasks, insert, withoutMember(realtimeChangeTaskRow(), "title")) << none;
    // The lambda changes one member of an otherwise good row to a status TaskItem doesn't know.
    // The result must be no change, not an exception that reaches the caller.
    QTest::newRow("insert with unknown status") << payload(tasks, insert, [] {
        QJsonObject row = realtimeChangeTaskRow();
        row.insert(QStringLiteral("status"), QStringLiteral("paused"));
        return row;
    }()) << none;
    QTest::newRow("insert without record") << payload(entries, insert, {}) << none;
    QTest::newRow("record not an object") << payload(projects, update, QJsonArray{projectRow()}) << none;
    // The row would decode as a project, so it is the table name alone that rules the message out.
    QTest::newRow("other table") << payload(QStringLiteral("teams"), insert, projectRow()) << none;
    // The type is compared with its case, so "insert" isn't taken for "INSERT".
    QTest::newRow("lower-case type") << payload(tasks, QStringLiteral("insert"), realtimeChangeTaskRow())
                                     << none;
    QTest::newRow("other type") << payload(tasks, QStringLiteral("TRUNCATE"), realtimeChangeTaskRow())
                                << none;
    // Written out by hand because payload() accepts the table name only as a string.
    QTest::newRow("table not text") << QJsonObject{{QStringLiteral("data"),
                                                    QJsonObject{
                                                        {QStringLiteral("table"), 1},
                                                        {QStringLiteral("type"), insert},
                                                        {QStringLiteral("record"), realtimeChangeTaskRow()}}}}
                                    << none;
    // A table name at the top level doesn't count, as the parts are looked for under "data".
    QTest::newRow("no data") << QJsonObject{{QStringLiteral("table"), tasks}} << none;
    QTest::newRow("data not an object") << QJsonObject{{QStringLiteral("data"), QStringLiteral("x")}} << none;
}

void RealtimeChangeTest::fromPayload()
{
    // The fetched value hides the payload() helper inside this function, so the helper can't be
    // called here.
    QFETCH(QJsonObject, payload);
    QFETCH(std::optional<Change>, expected);
    const std::optional<Change> change = Change::fromPayload(payload);
    // Returns on a mismatch, so the dereference of `change` below is reached only when it holds a
    // value.
    QCOMPARE(change.has_value(), expected.has_value());
    if (expected)
        QVERIFY(*change == *expected);
}

void RealtimeChangeTest::equality()
{
    const TaskItem task = TaskItem::fromJson(realtimeChangeTaskRow());
    const QJsonObject message =
        payload(QStringLiteral("tasks"), QStringLiteral("UPDATE"), realtimeChangeTaskRow());
    // Two separate parses of one message must be equal, so equality goes by content.
    QVERIFY(*Change::fromPayload(message) == *Change::fromPayload(message));
    // The same row under another kind is a different change, and so is the same id deleted from
    // another table. Ids are compared with their case.
    QVERIFY(!(Change::taskUpdated(task) == Change::taskInserted(task)));
    QVERIFY(!(Change::taskDeleted(QStringLiteral("a")) == Change::entryDeleted(QStringLiteral("a"))));
    QVERIFY(!(Change::taskDeleted(QStringLiteral("a")) == Change::taskDeleted(QStringLiteral("A"))));

    // Timestamps stay as the backend's text.
    const std::optional<Change> change = Change::fromPayload(message);
    QCOMPARE(change->task()->started_at, QStringLiteral("2026-01-01T10:00:00.5+00:00"));
    // The kind is update, so there is a task to read but no deleted id.
    QCOMPARE(change->kind(), Change::Kind::taskUpdated);
    QVERIFY(!change->deletedId());
}

VORNELO_TEST_GUILESS_MAIN(RealtimeChangeTest)
#include "tst_realtimechange.moc"
