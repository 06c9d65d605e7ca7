/*
 * Checks that a JSON answer decoded straight from its bytes gives the same value, or the same
 * error message, as one that went through Qt's parser. Each table row names an answer type, the
 * JSON text and whether the byte reader is expected to take that text. The test function checks
 * that expectation first, then picks the C++ type by name and decodes the text both ways. Two
 * small records stand beside TaskItem to cover readers that take Qt values and columns that hold
 * free-form JSON.
 */
#include "backend/JsonBody.h"
#include "backend/JsonBytes.h"
#include "records/JSONValue.h"
#include "records/TaskItem.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A record that reads only Qt values, as some callers still write them.
struct QtRow
{
    static constexpr const char* recordName = "QtRow";
    QString id;
    // Optional, so that a row without the member, such as r2 in the table, still decodes.
    std::optional<qint64> size;

    // Takes a QJsonValue on purpose, unlike Loose below, so that the byte path also has to serve
    // records that know only Qt's types.
    static QtRow fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        QtRow row;
        reader.read("id", row.id);
        reader.read("size", row.size);
        return row;
    }
    // compareBothWays compares the decoded answers with ==, so each record used with it needs this
    // operator.
    bool operator==(const QtRow&) const = default;
};

// A free-form value, as the JSON columns hold them.
struct Loose
{
    static constexpr const char* recordName = "Loose";
    JSONValue value;

    static Loose fromJson(const Json::Value& json) { return Loose{JSONValue::fromJson(json)}; }
    bool operator==(const Loose&) const = default;
};

// JSON written with single quotes in place of double quotes.
QByteArray text(QByteArray json)
{
    // Replaces each single quote, so the JSON written here can't contain an apostrophe. The
    // argument is a copy, as replace works in place.
    return json.replace('\'', '"');
}

// `members` must be empty or start with a comma. It is added last, so a name already in the row is
// written twice and the later value counts: with ",'status':5" the status is read as 5. The quotes
// are still single ones, to be converted by text().
QByteArray jsonBodyTaskRow(const QByteArray& members)
{
    return "{'id':'t1','user_id':'u1','project_id':'p1','title':'Draft','status':'in_progress',"
           "'priority':'high','time_spent_seconds':60" +
           members + '}';
}

// The plain row comes first, so the decoder has already read a good row when it reaches the varied
// one.
QByteArray taskRows(const QByteArray& members)
{
    return text('[' + jsonBodyTaskRow({}) + ',' + jsonBodyTaskRow(members) + ']');
}

// The answer read both ways, straight from the bytes and through Qt's
// parser, must be the same value or fail with the same message.
template <typename Answer>
void compareBothWays(const QByteArray& json)
{
    // Both stay empty when decoding throws, so an optional without a value stands for a failure.
    std::optional<Answer> fromBytes;
    std::optional<Answer> fromQt;
    QString bytesError;
    QString qtError;
    try {
        fromBytes = JsonBody::decode<Answer>(json);
    } catch (const Json::DecodeError& error) {
        bytesError = error.message();
    }
    try {
        // Parsing and decoding share the try block, so malformed text and a record that doesn't
        // fit are both caught here as a message.
        fromQt = JsonBody::detail::decodeAnswer<Answer>(Json::parse(json));
    } catch (const Json::DecodeError& error) {
        qtError = error.message();
    }
    // The messages are both empty when both ways succeed. If only one way fails, this comparison
    // already differs, provided its message isn't empty.
    QCOMPARE(bytesError, qtError);
    // Two empty optionals compare equal, so this also holds when both ways failed.
    QVERIFY(fromBytes == fromQt);
}

} // namespace

class JsonBodyTest : public QObject
{
    Q_OBJECT

private slots:
    void bytesReadAsQt_data();
    void bytesReadAsQt();
};

void JsonBodyTest::bytesReadAsQt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("json");
    // Whether the text is read straight from its bytes or left to Qt.
    QTest::addColumn<bool>("fromBytes");

    // Starts with a comma, as the row builder requires, and so does the billing text; the two can
    // be joined into one row.
    const QByteArray attachments =
        ",'attachments':{'_position':3,'_category':'billable','_assignees':[{'user_id':'u2','email':'a@b.c'}]"
        ","
        "'_subtasks':[{'id':'s1','title':'Outline','done':true}],'_notes':[{'id':'n1','text':'x',"
        "'created_at':'2026-12-01T09:00:00Z','author_email':null}],'other':[1,2]}";
    const QByteArray billing =
        ",'billing':{'model':'per_unit','unit_price':12.5,'unit_quantity':4,"
        "'discount_is_pct':false,'travel':{'mode':'km','rate':0.23,'stops':[1,'a',null]}}";
    QTest::newRow("tasks with attachments and billing")
        << u"tasks"_s << taskRows(attachments + billing) << true;
    QTest::newRow("attachments as an array") << u"tasks"_s << taskRows(",'attachments':[]") << true;
    // Larger than the parser keeps buffers for: the rows after it are read
    // with fresh ones.
    QByteArray manyTasks = "[" + jsonBodyTaskRow(attachments);
    // Counts from 1 because the first row is already in place, which makes 2000 rows. The quotes
    // are converted once, over the finished text.
    for (int row = 1; row < 2000; ++row)
        manyTasks += ',' + jsonBodyTaskRow(",'description':'row " + QByteArray::number(row) + "'");
    QTest::newRow("a page of 2,000 tasks") << u"tasks"_s << text(manyTasks + ']') << true;
    QTest::newRow("null members") << u"tasks"_s << taskRows(",'description':null,'billing':null") << true;
    // Mixes the raw UTF-8 bytes of an accented letter with its escaped form, an escaped null
    // character and a complete surrogate pair. The lone halves of such a pair are tested further
    // down.
    QTest::newRow("non-ASCII and escapes")
        << u"tasks"_s << taskRows(",'description':'caf\xc3\xa9 \\u00e9\\n\\\"\\u0000\\uD834\\uDD1E'") << true;
    QTest::newRow("member written twice: the last counts")
        << u"tasks"_s << taskRows(",'title':'First','title':'Second'") << true;
    // The flag is true although decoding fails: it tells only whether the text could be read from
    // its bytes, not whether the record fits.
    QTest::newRow("missing member") << u"tasks"_s << text("[{'id':'t1'}]") << true;
    QTest::newRow("wrong type") << u"tasks"_s << taskRows(",'status':5") << true;
    QTest::newRow("unknown value") << u"tasks"_s << taskRows(",'priority':'urgent'") << true;
    QTest::newRow("bad nested row") << u"tasks"_s << taskRows(",'attachments':{'_subtasks':[{'id':'s1'}]}")
                                    << true;
    QTest::newRow("not a list") << u"tasks"_s << text("{'id':'t1'}") << true;
    QTest::newRow("one task") << u"task"_s << text(jsonBodyTaskRow(billing)) << true;
    QTest::newRow("fraction for a whole number")
        << u"tasks"_s << taskRows(",'time_spent_seconds':1.5") << true;
    QTest::newRow("exponent for a whole number")
        << u"tasks"_s << taskRows(",'time_spent_seconds':1e2") << true;
    QTest::newRow("smallest whole number")
        << u"tasks"_s << taskRows(",'time_spent_seconds':-9223372036854775808") << true;
    // This is 2^63, one above the signed maximum but still within an unsigned 64-bit number, so
    // the bytes are read and the record has to deal with it.
    QTest::newRow("whole number beyond 64 bits")
        << u"tasks"_s << taskRows(",'time_spent_seconds':9223372036854775808") << true;
    // This is 2^64, which no longer fits an unsigned 64-bit number either; from here on the text
    // is left to Qt.
    QTest::newRow("whole number far beyond 64 bits")
        << u"tasks"_s << taskRows(",'time_spent_seconds':18446744073709551616") << false;
    // 1e400 is above the largest double, about 1.8e308, and 1e-400 in the next row is below the
    // smallest one above zero.
    QTest::newRow("number too large") << u"tasks"_s << taskRows(",'hourly_rate':1e400") << false;
    QTest::newRow("number too small") << u"tasks"_s << taskRows(",'hourly_rate':1e-400") << false;
    // Valid JSON that is nevertheless left to Qt, so a false flag doesn't always mean that
    // decoding fails.
    QTest::newRow("zero as a fraction") << u"tasks"_s << taskRows(",'hourly_rate':0.0") << false;
    QTest::newRow("lone high surrogate") << u"tasks"_s << taskRows(",'title':'a\\ud800'") << false;
    QTest::newRow("lone low surrogate") << u"tasks"_s << taskRows(",'title':'\\udc00b'") << false;
    // The C++ escape puts a real tab character in the text, which JSON allows only in escaped
    // form.
    QTest::newRow("tab inside a text") << u"tasks"_s << taskRows(",'title':'a\tb'") << false;
    QTest::newRow("byte order mark") << u"tasks"_s << "\xef\xbb\xbf" + taskRows({}) << false;
    QTest::newRow("byte order mark before a text") << u"text"_s << QByteArray("\xef\xbb\xbf\"a\"") << false;
    QTest::newRow("trailing garbage") << u"tasks"_s << taskRows({}) + " x" << false;
    QTest::newRow("trailing comma") << u"tasks"_s << text("[{'id':'t1'},]") << false;
    QTest::newRow("empty text") << u"tasks"_s << QByteArray() << false;
    QTest::newRow("nested too deep") << u"values"_s << QByteArray(1025, '[') + QByteArray(1025, ']') << false;

    // 9007199254740993 is 2^53 + 1, which a double can't hold exactly, and 18446744073709551615 is
    // 2^64 - 1, the largest number an unsigned 64-bit integer takes.
    QTest::newRow("free-form values")
        << u"values"_s
        << text("[1e2,-0.5,9007199254740993,18446744073709551615,true,null,'x',{'b':[{}],'a':{'c':1}},[]]")
        << true;
    QTest::newRow("text") << u"text"_s << text("'caf\xc3\xa9'") << true;
    QTest::newRow("text of the wrong type") << u"text"_s << QByteArray("12") << true;
    QTest::newRow("whole number") << u"whole"_s << QByteArray(" 42 ") << true;
    QTest::newRow("number") << u"number"_s << QByteArray("-1.25e3") << true;
    QTest::newRow("flag") << u"flag"_s << QByteArray("true") << true;
    QTest::newRow("null for a flag") << u"flag"_s << QByteArray("null") << true;
    QTest::newRow("rows read from Qt values")
        << u"qtRows"_s << text("[{'id':'r1','size':1e3},{'id':'r2'}]") << true;
    QTest::newRow("bad row read from Qt values") << u"qtRows"_s << text("[{'id':'r1'},{'id':5}]") << true;
}

void JsonBodyTest::bytesReadAsQt()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, json);
    QFETCH(bool, fromBytes);

    // The callback ignores the value, since only the return value matters here: whether the byte
    // reader accepted the text.
    QCOMPARE(JsonBytes::read(json, [](const Json::Value&) {}), fromBytes);
    // The type is a template argument and can't be stored in the table, so its name is matched
    // here. A failed check inside compareBothWays leaves only that helper, so code added after
    // this chain would still run.
    if (answer == u"tasks")
        compareBothWays<QList<TaskItem>>(json);
    else if (answer == u"task")
        compareBothWays<TaskItem>(json);
    else if (answer == u"values")
        compareBothWays<QList<Loose>>(json);
    else if (answer == u"text")
        compareBothWays<QString>(json);
    else if (answer == u"whole")
        compareBothWays<qint64>(json);
    else if (answer == u"number")
        compareBothWays<double>(json);
    else if (answer == u"flag")
        compareBothWays<bool>(json);
    else if (answer == u"qtRows")
        compareBothWays<QList<QtRow>>(json);
    else
        QFAIL("unknown answer");
}

VORNELO_TEST_GUILESS_MAIN(JsonBodyTest)
#include "tst_jsonbody.moc"
