/*
 * Calls the building blocks of the realtime feed directly, without a network. The path they cover
 * is that of a change: JSON from a client is parsed into a subscription, the subscription goes
 * into an index that makes the bus follow its table, a row change is matched against the index,
 * and the change is turned into a payload with the help of the table's columns. Most tests are
 * table-driven: a _data method fills the rows and the method of the same name runs once for each.
 * Tests that need a database or a signing secret use the members set up by init().
 */
#include "core/ChangeBus.h"
#include "core/Database.h"
#include "core/Jwt.h"
#include "core/ServerContext.h"
#include "realtime/ChangeSubscription.h"
#include "realtime/ChannelToken.h"
#include "realtime/PhoenixMessage.h"
#include "realtime/RowChange.h"
#include "realtime/SubscriptionIndex.h"
#include "realtime/TableColumns.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Text that does not parse gives an empty object and no error, so a typo in a literal can make a
// row that expects a refusal pass for the wrong reason.
QJsonObject realtimePartsObject(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// What the index visits for a change, in the order it visits it.
using RealtimePartsMatches = QList<std::pair<SubscriptionIndex::Channel, QList<qint64>>>;

// Keeps one entry per visited channel, so comparing the whole list checks the grouping and the
// order as well as the ids.
RealtimePartsMatches realtimePartsMatching(const SubscriptionIndex& index, const QString& table,
                                           const QString& type, const QJsonObject& row)
{
    RealtimePartsMatches matches;
    index.forEachMatch(table, type, row,
                       [&](const SubscriptionIndex::Channel& channel, std::span<const qint64> ids) {
                           // The span is only a view handed to the callback, so its ids are copied
                           // before the callback returns.
                           matches.append({channel, QList<qint64>(ids.begin(), ids.end())});
                       });
    return matches;
}

// The third value marks the primary key: id alone is the key, which is why old rows in the payload
// tests shrink to their id. There is no team_id on purpose, as the mismatch test filters on it.
TableColumns tasksColumns()
{
    return TableColumns({{QStringLiteral("id"), QStringLiteral("uuid"), true},
                         {QStringLiteral("user_id"), QStringLiteral("uuid"), false},
                         {QStringLiteral("title"), QStringLiteral("text"), false}});
}

} // namespace

// The pieces of the realtime feed that need no socket: messages, subscriptions,
// change payloads, table columns and channel tokens.
class TestRealtimeParts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void phoenixMessageParse_data();
    void phoenixMessageParse();
    void phoenixMessageKeepsRefAsSent();

    void subscriptionParse_data();
    void subscriptionParse();
    void subscriptionIdIsStable();
    void subscriptionMatches_data();
    void subscriptionMatches();
    void subscriptionMismatchWithTable();
    void subscriptionIndexKeepsChannelsApart();

    void payloadData_data();
    void payloadData();

    void tableColumnsFromDatabase();

    void channelToken_data();
    void channelToken();

private:
    // Declared in order of dependence: the database file lies in the folder and the context is
    // built on the database. Members are destroyed in reverse, so the order also holds if
    // cleanup() does not run.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ServerContext> m_context;
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// tables or settings left by another.
void TestRealtimeParts::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<Database>(m_folder->filePath(QStringLiteral("server.db")));
    m_context = std::make_unique<ServerContext>(ServerOptions{}, *m_db);
}

// Goes against the order of init(): the database has to let go of its file before the folder is
// deleted, since some platforms refuse to remove an open file.
void TestRealtimeParts::cleanup()
{
    m_context.reset();
    m_db.reset();
    m_folder.reset();
}

// The rows pin down what counts as a message: a JSON object with text for topic and event, an
// object or nothing for payload, and a ref that may be text, a number or null.
void TestRealtimeParts::phoenixMessageParse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("join") << QByteArray(R"({"topic":"realtime:x","event":"phx_join","payload":{},"ref":"1"})")
                          << true;
    QTest::newRow("no payload, null ref") << QByteArray(R"({"topic":"t","event":"e","ref":null})") << true;
    QTest::newRow("number ref") << QByteArray(R"({"topic":"t","event":"e","payload":{},"ref":7})") << true;
    QTest::newRow("not json") << QByteArray("heartbeat") << false;
    // This is the array layout of Phoenix's newer serializer; only the object layout is accepted.
    QTest::newRow("array form") << QByteArray(R"([null,"1","phoenix","heartbeat",{}])") << false;
    QTest::newRow("no topic") << QByteArray(R"({"event":"e","payload":{},"ref":"1"})") << false;
    QTest::newRow("number event") << QByteArray(R"({"topic":"t","event":3,"payload":{},"ref":"1"})") << false;
    QTest::newRow("payload not an object")
        << QByteArray(R"({"topic":"t","event":"e","payload":[],"ref":"1"})") << false;
    QTest::newRow("object ref") << QByteArray(R"({"topic":"t","event":"e","payload":{},"ref":{}})") << false;
}

void TestRealtimeParts::phoenixMessageParse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QCOMPARE(PhoenixMessage::parse(text).has_value(), valid);
}

// The ref must come back with its type as well as its value, since a client pairs replies with
// requests by it: "12" must not turn into the number 12, which QJsonValue treats as different.
void TestRealtimeParts::phoenixMessageKeepsRefAsSent()
{
    const auto message =
        PhoenixMessage::parse(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"12"})");
    QVERIFY(message);
    // The reply is serialized and parsed again, so the comparison covers the text a client would
    // receive without depending on spacing or member order.
    const QJsonObject reply =
        QJsonDocument::fromJson(
            PhoenixMessage::reply(message->topic, message->ref, QStringLiteral("ok")).toJson().toUtf8())
            .object();
    QCOMPARE(reply, realtimePartsObject(R"({"topic":"phoenix","event":"phx_reply","ref":"12",
                               "payload":{"status":"ok","response":{}}})"));
}

// The error column holds a fragment of the expected reason, not the full text, so the wording can
// change as long as it still names the member at fault.
void TestRealtimeParts::subscriptionParse_data()
{
    QTest::addColumn<QJsonValue>("entry");
    QTest::addColumn<QString>("error"); // empty: valid

    QTest::newRow("all events") << QJsonValue(realtimePartsObject(
                                       R"({"event":"*","schema":"public","table":"tasks"})"))
                                << QString();
    QTest::newRow("with filter")
        << QJsonValue(realtimePartsObject(
               R"({"event":"INSERT","schema":"public","table":"trips","filter":"user_id=eq.u1"})"))
        << QString();
    // An explicit null means the same as no filter and is not refused as a filter of the wrong
    // type.
    QTest::newRow("null filter")
        << QJsonValue(
               realtimePartsObject(R"({"event":"DELETE","schema":"public","table":"tasks","filter":null})"))
        << QString();
    QTest::newRow("not an object") << QJsonValue(QStringLiteral("tasks")) << QStringLiteral("object");
    // Event names are case-sensitive: "INSERT" is accepted and "insert" is not.
    QTest::newRow("lower-case event")
        << QJsonValue(realtimePartsObject(R"({"event":"insert","schema":"public","table":"t"})"))
        << QStringLiteral("event");
    QTest::newRow("no event") << QJsonValue(realtimePartsObject(R"({"schema":"public","table":"t"})"))
                              << QStringLiteral("event");
    // Only the public schema can be subscribed to, whatever the table.
    QTest::newRow("other schema") << QJsonValue(realtimePartsObject(
                                         R"({"event":"*","schema":"auth","table":"users"})"))
                                  << QStringLiteral("schema");
    QTest::newRow("no table") << QJsonValue(realtimePartsObject(R"({"event":"*","schema":"public"})"))
                              << QStringLiteral("table");
    QTest::newRow("empty table") << QJsonValue(
                                        realtimePartsObject(R"({"event":"*","schema":"public","table":""})"))
                                 << QStringLiteral("table");
    // The part before the first "=" is the column, and here it is empty.
    QTest::newRow("filter without column")
        << QJsonValue(realtimePartsObject(R"({"event":"*","schema":"public","table":"t","filter":"=eq.1"})"))
        << QStringLiteral("filter");
    QTest::newRow("filter not text") << QJsonValue(realtimePartsObject(
                                            R"({"event":"*","schema":"public","table":"t","filter":5})"))
                                     << QStringLiteral("filter");
    // The filter is well formed, but eq is the one operator supported, and the reason has to say
    // so.
    QTest::newRow("other operator")
        << QJsonValue(realtimePartsObject(
               R"({"event":"*","schema":"public","table":"t","filter":"user_id=neq.u1"})"))
        << QStringLiteral("eq operator");
}

void TestRealtimeParts::subscriptionParse()
{
    QFETCH(QJsonValue, entry);
    QFETCH(QString, error);
    QString reason;
    const std::optional<ChangeSubscription> subscription = ChangeSubscription::parse(entry, reason);
    // Ties both outcomes together: a subscription must come back exactly when the row expects no
    // error.
    QCOMPARE(subscription.has_value(), error.isEmpty());
    if (subscription) {
        // toJson() has to echo the entry as it was sent, with the id added. For the "null filter"
        // row this means that "filter":null is still there, since an object without the member
        // would not compare equal.
        QJsonObject expected = entry.toObject();
        expected.insert(QStringLiteral("id"), subscription->id());
        QCOMPARE(subscription->toJson(), expected);
    } else {
        QVERIFY2(reason.contains(error), qPrintable(reason));
    }
}

// The id must follow from the content alone. first and same have equal members written in another
// order and share an id, while other differs only in the filter's value, u2 for u1, and needs its
// own.
void TestRealtimeParts::subscriptionIdIsStable()
{
    QString error;
    const auto first = ChangeSubscription::parse(
        realtimePartsObject(R"({"event":"*","schema":"public","table":"trips","filter":"user_id=eq.u1"})"),
        error);
    const auto same = ChangeSubscription::parse(
        realtimePartsObject(R"({"filter":"user_id=eq.u1","table":"trips","schema":"public","event":"*"})"),
        error);
    const auto other = ChangeSubscription::parse(
        realtimePartsObject(R"({"event":"*","schema":"public","table":"trips","filter":"user_id=eq.u2"})"),
        error);
    QVERIFY(first && same && other);
    QCOMPARE(first->id(), same->id());
    QVERIFY(first->id() != other->id());
    // Ids are signed 64-bit numbers, so staying out of the negative range is a rule of its own and
    // does not follow from the type.
    QVERIFY(first->id() >= 0);
}

// Each row gives a subscription, one change and whether they match. The filter's text is compared
// according to the type of the row's value: 3.0 equals the number 3 but not the text "3".
void TestRealtimeParts::subscriptionMatches_data()
{
    QTest::addColumn<QString>("subscription");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("matches");

    const QString all = QStringLiteral(R"({"event":"*","schema":"public","table":"tasks"})");
    const QString inserts = QStringLiteral(R"({"event":"INSERT","schema":"public","table":"tasks"})");
    // The filter is pasted into JSON text unescaped, so it must not contain a quote or a
    // backslash.
    const auto filtered = [](const char* filter) {
        return QStringLiteral(R"({"event":"*","schema":"public","table":"tasks","filter":"%1"})")
            .arg(QLatin1String(filter));
    };
    // Holds text, a number, a boolean and a null, so that one row serves the comparisons of every
    // type below.
    const QString row = QStringLiteral(R"({"id":"t1","user_id":"u1","position":3,"done":true,"note":null})");

    QTest::newRow("any event") << all << "tasks"
                               << "DELETE" << row << true;
    QTest::newRow("other table") << all << "projects"
                                 << "INSERT" << row << false;
    QTest::newRow("wanted event") << inserts << "tasks"
                                  << "INSERT" << row << true;
    QTest::newRow("other event") << inserts << "tasks"
                                 << "UPDATE" << row << false;
    QTest::newRow("text equal") << filtered("user_id=eq.u1") << "tasks"
                                << "UPDATE" << row << true;
    QTest::newRow("text differs") << filtered("user_id=eq.u2") << "tasks"
                                  << "UPDATE" << row << false;
    // Text is compared exactly: U1 is not u1.
    QTest::newRow("text is case-sensitive") << filtered("user_id=eq.U1") << "tasks"
                                            << "INSERT" << row << false;
    QTest::newRow("number") << filtered("position=eq.3") << "tasks"
                            << "INSERT" << row << true;
    // 3.0 is read as a number before comparing, so another way of writing the same value still
    // matches.
    QTest::newRow("number written longer") << filtered("position=eq.3.0") << "tasks"
                                           << "INSERT" << row << true;
    QTest::newRow("number differs") << filtered("position=eq.4") << "tasks"
                                    << "INSERT" << row << false;
    QTest::newRow("boolean") << filtered("done=eq.true") << "tasks"
                             << "INSERT" << row << true;
    QTest::newRow("boolean differs") << filtered("done=eq.false") << "tasks"
                                     << "INSERT" << row << false;
    // As with = in SQL, a null equals nothing, not even a filter value spelled "null".
    QTest::newRow("null never equals") << filtered("note=eq.null") << "tasks"
                                       << "INSERT" << row << false;
    // A column that the row lacks counts as no match and not as an error.
    QTest::newRow("missing column") << filtered("team_id=eq.x") << "tasks"
                                    << "INSERT" << row << false;
    // Only the first "=" and the "eq." after it split the filter: the column is user_id and all of
    // "a.b=c" is the value.
    QTest::newRow("value with dots and equals")
        << filtered("user_id=eq.a.b=c") << "tasks"
        << "INSERT" << QStringLiteral(R"({"user_id":"a.b=c"})") << true;
    // The filter's value looks like a number, but the row holds text, so the two are compared as
    // text.
    QTest::newRow("number in a text column") << filtered("user_id=eq.3") << "tasks"
                                             << "INSERT" << QStringLiteral(R"({"user_id":"3"})") << true;
    // The counterpart of "number written longer": as text, "3.0" and "3" differ.
    QTest::newRow("number written longer in a text column")
        << filtered("user_id=eq.3.0") << "tasks"
        << "INSERT" << QStringLiteral(R"({"user_id":"3"})") << false;
    // Negative zero equals zero as a number although it is written differently, so a lookup that
    // went by the written form would miss this row.
    QTest::newRow("negative zero") << filtered("position=eq.-0") << "tasks"
                                   << "INSERT" << QStringLiteral(R"({"position":0})") << true;
}

// Asks the same question twice, first of the subscription itself and then of an index that holds
// just this one, so a shortcut in the index that disagrees with matches() fails on the row
// concerned.
void TestRealtimeParts::subscriptionMatches()
{
    QFETCH(QString, subscription);
    QFETCH(QString, table);
    QFETCH(QString, type);
    QFETCH(QString, row);
    QFETCH(bool, matches);
    QString error;
    const auto parsed = ChangeSubscription::parse(realtimePartsObject(subscription.toUtf8()), error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->matches(table, type, realtimePartsObject(row.toUtf8())), matches);

    // The feed finds subscriptions through the index, which must agree.
    ChangeBus bus;
    SubscriptionIndex index(bus);
    index.add({1, QStringLiteral("realtime:tasks")}, {*parsed});
    // The index has one channel with one subscription, so any visit at all means a match.
    QCOMPARE(!realtimePartsMatching(index, table, type, realtimePartsObject(row.toUtf8())).isEmpty(),
             matches);
}

// parse() sees only the JSON and cannot know the table, so this second check compares a parsed
// subscription with the real columns. No value means that it fits; otherwise the value is the
// reason.
void TestRealtimeParts::subscriptionMismatchWithTable()
{
    QString error;
    const auto plain = ChangeSubscription::parse(
        realtimePartsObject(R"({"event":"*","schema":"public","table":"tasks"})"), error);
    const auto byUser = ChangeSubscription::parse(
        realtimePartsObject(R"({"event":"*","schema":"public","table":"tasks","filter":"user_id=eq.u1"})"),
        error);
    const auto byTeam = ChangeSubscription::parse(
        realtimePartsObject(R"({"event":"*","schema":"public","table":"tasks","filter":"team_id=eq.t1"})"),
        error);
    QVERIFY(plain && byUser && byTeam);

    QVERIFY(!plain->mismatchWith(tasksColumns()));
    QVERIFY(!byUser->mismatchWith(tasksColumns()));
    // value_or() turns a missing reason into empty text, so the test fails on contains() instead
    // of reading an empty optional.
    QVERIFY(byTeam->mismatchWith(tasksColumns()).value_or(QString()).contains(QStringLiteral("team_id")));
    // Columns built by default are empty, which stands for a table that was not found.
    QVERIFY(
        plain->mismatchWith(TableColumns()).value_or(QString()).contains(QStringLiteral("does not exist")));
}

// Follows three channels on two sockets through add, a repeated add, remove and the end of the
// index. After each stage it checks both what a change to tasks visits and which tables the bus
// still follows.
void TestRealtimeParts::subscriptionIndexKeepsChannelsApart()
{
    const auto parsed = [](const char* json) {
        QString error;
        return *ChangeSubscription::parse(realtimePartsObject(json), error);
    };
    const ChangeSubscription all = parsed(R"({"event":"*","schema":"public","table":"tasks"})");
    const ChangeSubscription mine =
        parsed(R"({"event":"*","schema":"public","table":"tasks","filter":"user_id=eq.u1"})");
    const ChangeSubscription theirs =
        parsed(R"({"event":"*","schema":"public","table":"tasks","filter":"user_id=eq.u2"})");
    const ChangeSubscription projects = parsed(R"({"event":"*","schema":"public","table":"projects"})");
    // The row belongs to u1, so all and mine match it while theirs, which asks for u2, must drop
    // out everywhere.
    const QJsonObject row = realtimePartsObject(R"({"id":"t1","user_id":"u1"})");
    using Channel = SubscriptionIndex::Channel;
    // A channel is a socket number with a topic. Two of these share socket 1, so neither half is
    // enough to tell them apart.
    const Channel a1{1, QStringLiteral("realtime:a")};
    const Channel z1{1, QStringLiteral("realtime:z")};
    const Channel b2{2, QStringLiteral("realtime:b")};

    // Declared outside the block so that it outlives the index and can still be asked what it
    // follows afterwards.
    ChangeBus bus;
    {
        SubscriptionIndex index(bus);
        // The channels are added as b2, z1, a1, the reverse of the expected visiting order, so
        // insertion order cannot pass for sorting.
        index.add(b2, {theirs, all});
        index.add(z1, {mine});
        // Sends all, theirs, mine; with theirs dropped, the expected ids are all and then mine, in
        // the order sent and not sorted by value.
        index.add(a1, {all, theirs, mine});
        // By socket and topic; each channel's ids in the order it sent them.
        QVERIFY(realtimePartsMatching(index, QStringLiteral("tasks"), QStringLiteral("INSERT"), row) ==
                (RealtimePartsMatches{{a1, {all.id(), mine.id()}}, {z1, {mine.id()}}, {b2, {all.id()}}}));
        // The index makes the bus follow exactly the tables that its subscriptions name, so
        // projects is not followed until a channel asks for it.
        QVERIFY(bus.follows(QStringLiteral("tasks")));
        QVERIFY(!bus.follows(QStringLiteral("projects")));

        // A channel joined again holds only what it joined with last.
        index.add(a1, {projects});
        // All three of a1's tasks subscriptions are gone, while those of z1, on the same socket,
        // and b2 are untouched.
        QVERIFY(realtimePartsMatching(index, QStringLiteral("tasks"), QStringLiteral("INSERT"), row) ==
                (RealtimePartsMatches{{z1, {mine.id()}}, {b2, {all.id()}}}));
        QVERIFY(bus.follows(QStringLiteral("projects")));

        index.remove(z1);
        index.remove(b2);
        // Only a1 is left, and it now wants projects alone, so the last interest in tasks ended
        // with these two removals.
        QVERIFY(
            realtimePartsMatching(index, QStringLiteral("tasks"), QStringLiteral("INSERT"), row).isEmpty());
        QVERIFY(!bus.follows(QStringLiteral("tasks")));
        QVERIFY(bus.follows(QStringLiteral("projects")));
    }
    // a1 was never removed, so its table is released by the destruction of the index at the end of
    // the block.
    QVERIFY(!bus.follows(QStringLiteral("projects")));
}

// Each row gives the two versions of a table row and what should be sent. The new row goes out
// whole, the old one only as its primary key, so the "Old" title must not appear in a payload.
void TestRealtimeParts::payloadData_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QJsonObject>("oldRecord");
    QTest::addColumn<QJsonValue>("expectedRecord");    // undefined: no member
    QTest::addColumn<QJsonValue>("expectedOldRecord"); // undefined: no member
    QTest::addColumn<bool>("tooLarge");

    const QJsonObject row = realtimePartsObject(R"({"id":"t1","user_id":"u1","title":"New"})");
    const QJsonObject before = realtimePartsObject(R"({"id":"t1","user_id":"u1","title":"Old"})");
    // Undefined is what QJsonObject::value() returns for a member that is not there, so this tells
    // a missing member from one that is null.
    const QJsonValue none = QJsonValue(QJsonValue::Undefined);

    QTest::newRow("insert") << "INSERT" << row << QJsonObject() << QJsonValue(row) << none << false;
    QTest::newRow("update") << "UPDATE" << row << before << QJsonValue(row)
                            << QJsonValue(realtimePartsObject(R"({"id":"t1"})")) << false;
    // Without an old row the key is taken from the new one, so old_record is still sent for an
    // update.
    QTest::newRow("update without old row") << "UPDATE" << row << QJsonObject() << QJsonValue(row)
                                            << QJsonValue(realtimePartsObject(R"({"id":"t1"})")) << false;
    // A delete has no new row, so record must be left out altogether rather than sent as null or
    // empty.
    QTest::newRow("delete") << "DELETE" << QJsonObject() << before << none
                            << QJsonValue(realtimePartsObject(R"({"id":"t1"})")) << false;
    // The flag only adds the error text: the record that the change carries is still written out.
    QTest::newRow("too large") << "INSERT" << row << QJsonObject() << QJsonValue(row) << none << true;
}

void TestRealtimeParts::payloadData()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, record);
    QFETCH(QJsonObject, oldRecord);
    QFETCH(QJsonValue, expectedRecord);
    QFETCH(QJsonValue, expectedOldRecord);
    QFETCH(bool, tooLarge);

    // A fixed UTC time with milliseconds lets the timestamp be compared as text: 6:49:19 and 123
    // ms must give 06:49:19.123Z, with the zero in front and the Z at the end.
    RowChange change{QStringLiteral("tasks"), type, record, oldRecord,
                     QDateTime(QDate(2026, 12, 13), QTime(6, 49, 19, 123), Qt::UTC)};
    change.tooLarge = tooLarge;
    const QJsonObject data = change.toPayloadData(tasksColumns());

    QCOMPARE(data.value(QStringLiteral("schema")), QJsonValue(QStringLiteral("public")));
    QCOMPARE(data.value(QStringLiteral("table")), QJsonValue(QStringLiteral("tasks")));
    QCOMPARE(data.value(QStringLiteral("type")), QJsonValue(type));
    QCOMPARE(data.value(QStringLiteral("commit_timestamp")),
             QJsonValue(QStringLiteral("2026-12-13T06:49:19.123Z")));
    // A change without errors has null here, not an empty array.
    QCOMPARE(data.value(QStringLiteral("errors")),
             tooLarge ? QJsonValue(QJsonArray{QStringLiteral("Error 413: Payload Too Large")})
                      : QJsonValue(QJsonValue::Null));
    // A column is sent as name and type only; its primary key mark stays on the server.
    QCOMPARE(data.value(QStringLiteral("columns")).toArray().first(),
             QJsonValue(realtimePartsObject(R"({"name":"id","type":"uuid"})")));
    QCOMPARE(data.value(QStringLiteral("record")), expectedRecord);
    QCOMPARE(data.value(QStringLiteral("old_record")), expectedOldRecord);
}

// Reads columns back from real tables, as the tests above use a hand-made list. It covers a key of
// two columns, a declared type, and names for which load() must return nothing.
void TestRealtimeParts::tableColumnsFromDatabase()
{
    m_db->execute(QStringLiteral("CREATE TABLE team_members (team_id TEXT NOT NULL, user_id TEXT NOT NULL, "
                                 "role TEXT, PRIMARY KEY (team_id, user_id));"
                                 "CREATE TABLE notes (id UUID PRIMARY KEY, body TEXT);"
                                 "CREATE VIEW note_bodies AS SELECT body FROM notes;"));

    const TableColumns members = TableColumns::load(*m_db, QStringLiteral("team_members"));
    QCOMPARE(members.toJson().size(), 3);
    QVERIFY(members.has(QStringLiteral("role")));
    // Both parts of the key are kept and role is dropped, so a key of several columns is not cut
    // down to its first.
    QCOMPARE(members.primaryKeyOf(realtimePartsObject(R"({"team_id":"t","user_id":"u","role":"viewer"})")),
             realtimePartsObject(R"({"team_id":"t","user_id":"u"})"));
    // The type was declared as UUID and is reported in lower case, the form that the payload uses.
    QCOMPARE(TableColumns::load(*m_db, QStringLiteral("notes")).toJson().first(),
             QJsonValue(realtimePartsObject(R"({"name":"id","type":"uuid"})")));

    // Only ordinary tables have columns here: a view, SQLite's own schema table and an unknown
    // name all give an empty result.
    QVERIFY(TableColumns::load(*m_db, QStringLiteral("note_bodies")).isEmpty());
    QVERIFY(TableColumns::load(*m_db, QStringLiteral("sqlite_master")).isEmpty());
    QVERIFY(TableColumns::load(*m_db, QStringLiteral("missing")).isEmpty());
    // The whole text has to be taken as a table name and matches none. The next line shows that
    // notes still exists, so the statement inside it was not run.
    QVERIFY(TableColumns::load(*m_db, QStringLiteral("notes'; DROP TABLE notes; --")).isEmpty());
    QVERIFY(!TableColumns::load(*m_db, QStringLiteral("notes")).isEmpty());
}

// A role in the token column is signed into a new token, while the other two words pick a
// ready-made text, for which the seconds and the secret have no effect.
void TestRealtimeParts::channelToken_data()
{
    QTest::addColumn<QString>("token"); // "anon key", "garbage", or a role to sign a token for
    QTest::addColumn<int>("expiresInSeconds");
    QTest::addColumn<bool>("wrongSecret");
    QTest::addColumn<QString>("expectedRefusal"); // empty: granted

    QTest::newRow("user") << "authenticated" << 60 << false << QString();
    QTest::newRow("anon key") << "anon key" << 0 << false << QString();
    QTest::newRow("expired") << "authenticated" << -5 << false
                             << QStringLiteral("InvalidJWTToken: Token has expired 5 seconds ago");
    // The expiry second itself no longer counts: with exp equal to now, the token is refused as
    // expired 0 seconds ago.
    QTest::newRow("expires this second")
        << "authenticated" << 0 << false
        << QStringLiteral("InvalidJWTToken: Token has expired 0 seconds ago");
    QTest::newRow("other secret") << "authenticated" << 60 << true
                                  << QStringLiteral("JwtSignatureError: Failed to validate JWT signature");
    // The signature and the expiry are good, but the role is not accepted, and the refusal reads
    // the same as for text that is no token at all.
    QTest::newRow("other role") << "service_role" << 60 << false
                                << QStringLiteral("MalformedJWT: The token provided is not a valid JWT");
    QTest::newRow("garbage") << "garbage" << 0 << false
                             << QStringLiteral("MalformedJWT: The token provided is not a valid JWT");
}

void TestRealtimeParts::channelToken()
{
    QFETCH(QString, token);
    QFETCH(int, expiresInSeconds);
    QFETCH(bool, wrongSecret);
    QFETCH(QString, expectedRefusal);

    // The same moment is used to build the token and to check it, so "5 seconds ago" stays exact
    // however slowly the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // exp counts whole seconds, so the milliseconds of now are cut off first: 12:00:00.700 plus 60
    // gives 12:01:00.000. With them left in, the comparison with the grant's expiry would fail.
    const QDateTime expiresAt =
        QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + expiresInSeconds, Qt::UTC);
    QByteArray tokenText = token.toUtf8();
    if (token == QStringLiteral("anon key")) {
        tokenText = m_context->anonKey();
    } else if (token != QStringLiteral("garbage")) {
        tokenText = Jwt::sign({{QStringLiteral("sub"), QStringLiteral("u1")},
                               {QStringLiteral("role"), token},
                               {QStringLiteral("exp"), expiresAt.toSecsSinceEpoch()}},
                              wrongSecret ? QByteArray("another secret") : m_context->jwtSecret());
    }

    // The result holds either a refusal or a grant. get_if() gives null for the one it does not
    // hold, so the QVERIFY after each fails when the outcome is the wrong kind.
    const auto checked = ChannelToken::check(*m_context, tokenText, now);
    if (!expectedRefusal.isEmpty()) {
        const auto* refusal = std::get_if<ChannelToken::Refusal>(&checked);
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), expectedRefusal);
        return;
    }
    const auto* grant = std::get_if<ChannelToken::Grant>(&checked);
    QVERIFY(grant);
    if (token == QStringLiteral("anon key")) {
        QVERIFY(!grant->caller.isUser());
        // The anon key's grant carries no end time, unlike that of a user, whose grant ends with
        // the token.
        QVERIFY(!grant->expiresAt);
    } else {
        QCOMPARE(grant->caller.userId, QStringLiteral("u1"));
        QCOMPARE(grant->expiresAt, std::optional<QDateTime>(expiresAt));
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included after the definition.
VORNELO_TEST_GUILESS_MAIN(TestRealtimeParts)
#include "tst_realtimeparts.moc"
