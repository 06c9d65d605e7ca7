/*
 * Replays the steps of a JSON file over HTTP against a server that the test starts itself, one
 * test row per step. initTestCase() loads the file, starts the server and signs up the users;
 * steps_data() turns the steps into rows; steps() has send() build the request and then checks the
 * reply. The steps depend on each other: they act on the same server, and m_names carries values
 * saved by one step into later ones. They must therefore run in the file's order, and a step
 * picked out alone may lack names or rows it needs.
 */
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// An unknown name gives a null value and a warning, not a failure, so a misspelt name shows up
// first as an odd reply; look for the warning in the log.
QJsonValue named(const QString& name, const QHash<QString, QJsonValue>& names)
{
    if (!names.contains(name)) {
        qWarning() << "unknown name" << name;
    }
    return names.value(name);
}

// "@name" stands for a user's id or for a value saved by an earlier step;
// "${name}" for the same inside a longer text.
QJsonValue resolved(const QJsonValue& value, const QHash<QString, QJsonValue>& names)
{
    // The whole text is replaced by the saved value with its type kept, so a saved number stays a
    // number. The "${name}" form below goes through toString() and suits text values only.
    if (value.isString() && value.toString().startsWith(u'@')) {
        return named(value.toString().mid(1), names);
    }
    if (value.isString() && value.toString().contains(u"${"_s)) {
        static const QRegularExpression placeholder(u"\\$\\{([A-Za-z0-9_]+)\\}"_s);
        QString text = value.toString();
        // Searches the unchanged source text while the replacements go into a copy, so the matches
        // do not shift as the text grows or shrinks.
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(value.toString())) {
            text.replace(match.captured(0), named(match.captured(1), names).toString());
        }
        return text;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Only member values are resolved; names in keys are left as they stand.
        for (auto it = object.begin(); it != object.end(); ++it) {
            it.value() = resolved(it.value(), names);
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray()) {
            array.append(resolved(element, names));
        }
        return array;
    }
    return value;
}

// Whether every member of part is in whole with the same value, objects within objects alike.
bool contains(const QJsonValue& whole, const QJsonValue& part)
{
    // Partial matching applies to objects only. {"a":{"b":1}} is contained in
    // {"a":{"b":1,"c":2},"d":3}, but arrays must be equal in full, so [{"b":1}] does not match
    // [{"b":1,"c":2}]. An empty object matches any object.
    if (!part.isObject() || !whole.isObject()) {
        return whole == part;
    }
    const QJsonObject wholeObject = whole.toObject();
    const QJsonObject partObject = part.toObject();
    for (auto it = partObject.begin(); it != partObject.end(); ++it) {
        if (!wholeObject.contains(it.key()) || !contains(wholeObject.value(it.key()), it.value())) {
            return false;
        }
    }
    return true;
}

// Equality filters in the row interface's grammar.
QByteArray filters(const QJsonObject& where)
{
    // Each filter begins with '&': {"id":"t1","task_id":null} gives "&id=eq.t1&task_id=is.null".
    // send() appends this as it is after "select=*" and drops the first character where the
    // filters open the query. Null needs "is", since an equality test never finds NULL in SQL.
    QByteArray query;
    for (auto it = where.begin(); it != where.end(); ++it) {
        const QJsonValue value = it.value();
        const QString text = value.isNull()     ? u"is.null"_s
                             : value.isDouble() ? u"eq."_s + QString::number(value.toDouble())
                                                : u"eq."_s + value.toString();
        query += '&' + QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(text);
    }
    return query;
}

// The brackets let a bare value through, since QJsonDocument may take only an object or array at
// the top: the body "abc" in quotes is parsed as ["abc"] and taken out again. An empty body gives
// null, and one that is not JSON gives an undefined value.
QJsonValue parsed(const QByteArray& body)
{
    if (body.trimmed().isEmpty()) {
        return QJsonValue::Null;
    }
    return QJsonDocument::fromJson('[' + body + ']').array().first();
}

// Wraps the value in an array for the same reason as parsed() and then cuts the two brackets off
// the text.
QString shown(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

// The row rules of tests/rowrules/cases.json, step by step, as each step's
// user sends it to vornelo-server: the statuses and rows answered, or the
// Postgres error code of a refusal.
class TestRowCases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void steps_data();
    void steps();

private:
    HttpReply send(const QJsonObject& step, const QByteArray& bearer);

    // Declared before m_client, which is built from it, so that the client is destroyed first.
    TestServer m_server;
    std::unique_ptr<HttpTestClient> m_client;
    QJsonObject m_cases;
    // Bearer tokens by the name a step gives in "as": the users of the file and "anon".
    QHash<QString, QByteArray> m_tokens;
    // What "@name" and "${name}" refer to: user ids from initTestCase() and, as the steps run, the
    // values they save.
    QHash<QString, QJsonValue> m_names;
};

// Qt Test calls this before steps_data(), which needs m_cases filled. If a check here fails, no
// step is run.
void TestRowCases::initTestCase()
{
    QFile file(qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/tests/rowrules/cases.json"_s);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QJsonParseError error{};
    m_cases = QJsonDocument::fromJson(file.readAll(), &error).object();
    // Broken JSON would leave m_cases empty and so give no steps at all; this check makes it a
    // failure.
    QCOMPARE(error.error, QJsonParseError::NoError);

    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    for (const QJsonValue& name : m_cases.value(u"users"_s).toArray()) {
        const TestUser user = m_client->signUp(name.toString() + u"@example.com"_s);
        QVERIFY2(!user.id.isEmpty(), qPrintable(name.toString()));
        m_names.insert(name.toString(), user.id);
        m_tokens.insert(name.toString(), user.bearer());
    }
    // The server's anonymous key serves as the bearer for steps without a signed-in user. No id is
    // stored with it.
    m_tokens.insert(u"anon"_s, m_server.anonKey().toLatin1());
}

void TestRowCases::steps_data()
{
    QTest::addColumn<QJsonObject>("step");
    int number = 0;
    for (const QJsonValue& step : m_cases.value(u"steps"_s).toArray()) {
        // The number, padded to three digits as in "001", shows a step's place in the file and
        // keeps rows with the same case text apart.
        const QString name = u"%1 %2"_s.arg(++number, 3, 10, QLatin1Char('0')).arg(step[u"case"].toString());
        QTest::newRow(qPrintable(name)) << step.toObject();
    }
}

// The first of select, insert, update and delete that the step contains decides the request; a
// step with none of them is a function call. Names are resolved here and not in steps_data(),
// because values saved by earlier steps exist only by now.
HttpReply TestRowCases::send(const QJsonObject& step, const QByteArray& bearer)
{
    HttpTestClient::Options options{
        bearer, true, {{"Content-Type", "application/json"}, {"Accept", "application/json"}}};
    // Asks for the affected rows in the reply to a write, which steps() needs to count them and to
    // save an id.
    options.headers.emplaceBack("Prefer", "return=representation");
    const auto body = [&](const char* key) {
        return compact(resolved(step.value(QLatin1String(key)), m_names));
    };
    const QByteArray where = filters(resolved(step.value(u"where"_s), m_names).toObject());
    if (step.contains(u"select"_s)) {
        return m_client->send("GET",
                              "rest/v1/" + step.value(u"select"_s).toString().toUtf8() + "?select=*" + where,
                              {}, options);
    }
    if (step.contains(u"insert"_s)) {
        return m_client->send("POST", "rest/v1/" + step.value(u"insert"_s).toString().toUtf8(), body("row"),
                              options);
    }
    if (step.contains(u"update"_s)) {
        return m_client->send("PATCH",
                              "rest/v1/" + step.value(u"update"_s).toString().toUtf8() + "?" + where.mid(1),
                              body("set"), options);
    }
    if (step.contains(u"delete"_s)) {
        return m_client->send("DELETE",
                              "rest/v1/" + step.value(u"delete"_s).toString().toUtf8() + "?" + where.mid(1),
                              {}, options);
    }
    return m_client->send("POST", "rest/v1/rpc/" + step.value(u"call"_s).toString().toUtf8(),
                          step.contains(u"args"_s) ? body("args") : QByteArray("{}"), options);
}

void TestRowCases::steps()
{
    QFETCH(QJsonObject, step);
    // Comes before the request, so a skipped step changes nothing on the server and saves no name.
    if (step.contains(u"since"_s)) {
        QSKIP(qPrintable(u"follows the rules of \"%1\", which vornelo-server does not have yet"_s.arg(
            step.value(u"since"_s).toString())));
    }
    const QString user = step.value(u"as"_s).toString();
    // Without this check a misspelt user would be sent with an empty token and could pass as an
    // expected refusal.
    QVERIFY2(m_tokens.contains(user), qPrintable(user));
    const HttpReply reply = send(step, m_tokens.value(user));
    const QJsonValue answer = parsed(reply.body);
    const QString outcome = reply.status >= 400 ? u"error %1 (%2)"_s.arg(reply.code(), reply.message())
                                                : u"status %1: %2"_s.arg(reply.status).arg(shown(answer));

    // An expected error needs both a status of 400 or more and the exact code. Nothing is saved
    // from such a step.
    if (step.contains(u"error"_s)) {
        QVERIFY2(reply.status >= 400 && reply.code() == step.value(u"error"_s).toString(),
                 qPrintable(u"expected error %1, got %2"_s.arg(step.value(u"error"_s).toString(), outcome)));
        return;
    }
    QVERIFY2(reply.status < 300, qPrintable(u"expected no error, got "_s + outcome));
    if (step.contains(u"pattern"_s)) {
        const QRegularExpression pattern(step.value(u"pattern"_s).toString());
        QVERIFY2(pattern.match(answer.toString()).hasMatch(), qPrintable(outcome));
    } else if (step.contains(u"result"_s)) {
        QVERIFY2(contains(answer, resolved(step.value(u"result"_s), m_names)), qPrintable(outcome));
    } else {
        // A step without "rows" expects none, since the missing number reads as 0. A reply that is
        // not an array also counts as 0 rows.
        const QJsonArray rows = answer.toArray();
        QVERIFY2(rows.size() == step.value(u"rows"_s).toInt(),
                 qPrintable(u"expected %1 rows, got %2"_s.arg(step.value(u"rows"_s).toInt()).arg(outcome)));
        if (step.contains(u"first"_s)) {
            QVERIFY2(contains(rows.first(), resolved(step.value(u"first"_s), m_names)), qPrintable(outcome));
        }
    }
    // Reached only when the checks above have passed. A call saves its whole answer, other steps
    // the id of the first row; saving under a name already in use replaces its value.
    if (step.contains(u"save"_s)) {
        const QJsonValue saved =
            step.contains(u"call"_s) ? answer : answer.toArray().first().toObject().value(u"id"_s);
        m_names.insert(step.value(u"save"_s).toString(), saved);
    }
}

VORNELO_TEST_GUILESS_MAIN(TestRowCases)
#include "tst_rowcases.moc"
