/*
 * Exercises the JSON layer from both sides: reading records with typed fields and exact error
 * paths, and writing them back without absent fields or non-finite numbers. Two local records, one
 * nested in the other, serve as the subject; most reading tests start from one valid text, change
 * a single member and compare either the decoded field or the message of the exception. Later
 * tests cover JSONValue, which holds arbitrary JSON, and the enum texts and hashing that go with
 * the records.
 */
#include "JsonText.h"
#include "records/Hashing.h"
#include "records/JSONValue.h"
#include "records/Json.h"
#include "support/TestMain.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The second enumerator is spelled differently from its stored text, dark_blue, so a mix-up of the
// two would show.
enum class Colour { red, darkBlue };

} // namespace

// The anonymous namespace is closed around this because a specialization cannot be declared inside
// an unrelated namespace. It also has to come before Sample, whose reader and writer calls are the
// first to need the table for Colour.
template <>
struct RawValues<Colour>
{
    static constexpr std::array table{std::pair{Colour::red, "red"},
                                      std::pair{Colour::darkBlue, "dark_blue"}};
};

namespace {

// A small record with one field of every kind the readers know.
struct Part
{
    // Starts the path in error messages when a Part is decoded on its own or in a list, as in
    // Part[2].name. Inside a Sample the path starts with the outer record: Sample.parts[1].name.
    static constexpr const char* recordName = "Part";
    QString name;
    // Optional means the member may be missing or null; a value of the wrong type is still
    // refused.
    std::optional<double> weight;

    // Reads into a local object, so a throw from the reader leaves the caller with no half-filled
    // record.
    static Part fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        Part part;
        reader.read("name", part.name);
        reader.read("weight", part.weight);
        return part;
    }
    QJsonObject toJson() const
    {
        Json::ObjectWriter writer(recordName);
        writer.write("name", name);
        writer.write("weight", weight);
        return writer.object();
    }
    // Compares field by field, which the round-trip test relies on. Part has to stay an aggregate
    // as well, because the tests build it with braces in field order.
    bool operator==(const Part&) const = default;
};

// Covers text, optional, double, 64-bit integer, bool, enum, list and nested record. A new field
// must be added to both fromJson and toJson, or the round trip loses it.
struct Sample
{
    static constexpr const char* recordName = "Sample";
    QString text;
    std::optional<QString> note;
    double number = 0;
    qint64 count = 0;
    bool flag = false;
    Colour colour = Colour::red;
    QList<Part> parts;
    std::optional<Part> main;

    static Sample fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        Sample sample;
        reader.read("text", sample.text);
        reader.read("note", sample.note);
        reader.read("number", sample.number);
        reader.read("count", sample.count);
        reader.read("flag", sample.flag);
        reader.read("colour", sample.colour);
        reader.read("parts", sample.parts);
        reader.read("main", sample.main);
        return sample;
    }
    QJsonObject toJson() const
    {
        Json::ObjectWriter writer(recordName);
        writer.write("text", text);
        writer.write("note", note);
        writer.write("number", number);
        writer.write("count", count);
        writer.write("flag", flag);
        writer.write("colour", colour);
        writer.write("parts", parts);
        writer.write("main", main);
        return writer.object();
    }
    bool operator==(const Sample&) const = default;
};

// Leaves out note and main, so it also proves that optional fields may be missing. The weight is
// written as 1 without a fraction, to be read into a double.
const QByteArray validSample = "{'text':'t','number':2.5,'count':3,'flag':true,'colour':'dark_blue',"
                               "'parts':[{'name':'a'},{'name':'b','weight':1}]}";

// Returns the valid sample with one member changed. `value` is JSON text, so a string needs its
// own quotes; a null QByteArray removes the member, whereas "null" sets it to JSON null.
QJsonObject sampleWith(const QByteArray& member, const QByteArray& value)
{
    QJsonObject object = json(validSample).toObject();
    if (value.isNull())
        object.remove(QString::fromUtf8(member));
    else
        object.insert(QString::fromUtf8(member), json(value));
    return object;
}

// Turns an expected exception into text that can be compared. Error is named by the caller and
// Call is deduced. An exception of another type passes through, so a DecodeError is not mistaken
// for an EncodeError.
template <typename Error, typename Call>
QString failure(Call&& call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    // Reached only when nothing was thrown; the marker makes the comparison fail with a readable
    // text.
    return u"<no error>"_s;
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryKindOfField()
    {
        const Sample sample = Sample::fromJson(json(validSample));
        QCOMPARE(sample.text, u"t"_s);
        QCOMPARE(sample.note, std::nullopt);
        QCOMPARE(sample.number, 2.5);
        QCOMPARE(sample.count, 3);
        QVERIFY(sample.flag);
        QCOMPARE(sample.colour, Colour::darkBlue);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // between macro arguments.
        QCOMPARE(sample.parts, (QList<Part>{{u"a"_s, std::nullopt}, {u"b"_s, 1.0}}));
        QCOMPARE(sample.main, std::nullopt);
    }

    void acceptsOptionalAsNullAndWholeNumbersWrittenAsFractions_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value");
        // `field` names the member to check, which differs from `member` in the last row: there an
        // unknown member is added and count must still be 3.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");

        QTest::newRow("optional null") << "note"_ba
                                       << "null"_ba
                                       << "note"_ba << u"<none>"_s;
        QTest::newRow("optional text") << "note"_ba
                                       << "\"n\""_ba
                                       << "note"_ba << u"n"_s;
        QTest::newRow("1.0 is a whole number") << "count"_ba
                                               << "1.0"_ba
                                               << "count"_ba << u"1"_s;
        QTest::newRow("1e3 is a whole number") << "count"_ba
                                               << "1e3"_ba
                                               << "count"_ba << u"1000"_s;
        // This is 2^53 + 1, which no double can hold; a reader going through double would return
        // 9007199254740992.
        QTest::newRow("beyond double precision") << "count"_ba
                                                 << "9007199254740993"_ba
                                                 << "count"_ba << u"9007199254740993"_s;
        // The lower limit of qint64, -2^63, must be accepted and not rejected by an off-by-one in
        // the range check.
        QTest::newRow("lowest 64-bit") << "count"_ba
                                       << "-9223372036854775808"_ba
                                       << "count"_ba << u"-9223372036854775808"_s;
        QTest::newRow("integer for double") << "number"_ba
                                            << "7"_ba
                                            << "number"_ba << u"7"_s;
        QTest::newRow("extra member ignored") << "extra"_ba
                                              << "[1,2]"_ba
                                              << "count"_ba << u"3"_s;
    }

    void acceptsOptionalAsNullAndWholeNumbersWrittenAsFractions()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);

        const Sample sample = Sample::fromJson(sampleWith(member, value));
        QString actual;
        // Turns the checked field into text, so that one QString column can serve fields of three
        // types.
        if (field == "note")
            actual = sample.note.value_or(u"<none>"_s);
        else if (field == "count")
            actual = QString::number(sample.count);
        else
            actual = QString::number(sample.number);
        QCOMPARE(actual, expected);
    }

    void refusesWithFieldPath_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("value"); // a null QByteArray removes the member
        QTest::addColumn<QString>("message");

        // A missing member and a null one are both refused for a required field, but with
        // different messages.
        QTest::newRow("missing") << "text"_ba << QByteArray() << u"Sample.text: missing"_s;
        QTest::newRow("null") << "text"_ba
                              << "null"_ba << u"Sample.text: null"_s;
        QTest::newRow("number for text") << "text"_ba
                                         << "5"_ba << u"Sample.text: expected a string, got 5"_s;
        QTest::newRow("wrong optional") << "note"_ba
                                        << "3"_ba << u"Sample.note: expected a string, got 3"_s;
        QTest::newRow("text for number")
            << "number"_ba
            << "\"2.5\""_ba << u"Sample.number: expected a number, got a string"_s;
        // A number that does not fit and a value that is no number get different texts: the first
        // names the 64-bit range, the second only the kind expected.
        QTest::newRow("fraction for whole")
            << "count"_ba
            << "1.5"_ba << u"Sample.count: expected a whole number within 64 bits, got 1.5"_s;
        QTest::newRow("text for whole")
            << "count"_ba
            << "\"1\""_ba << u"Sample.count: expected a whole number, got a string"_s;
        // 1e20 is a whole number but lies above the qint64 limit of about 9.22e18, so it must be
        // refused, not wrapped or clamped.
        QTest::newRow("whole beyond 64 bits")
            << "count"_ba
            << "1e20"_ba << u"Sample.count: expected a whole number within 64 bits, got 1e+20"_s;
        QTest::newRow("number for bool") << "flag"_ba
                                         << "1"_ba << u"Sample.flag: expected true or false, got 1"_s;
        // Enum texts match by exact case, so only dark_blue would be accepted.
        QTest::newRow("enum in capitals")
            << "colour"_ba
            << "\"DARK_BLUE\""_ba << u"Sample.colour: unknown value \"DARK_BLUE\""_s;
        QTest::newRow("enum as number") << "colour"_ba
                                        << "0"_ba << u"Sample.colour: expected a string, got 0"_s;
        // The index counts from zero and the path goes down to the field: the second element lacks
        // its name.
        QTest::newRow("list element")
            << "parts"_ba
            << "[{'name':'a'},{'weight':2}]"_ba << u"Sample.parts[1].name: missing"_s;
        QTest::newRow("list as object") << "parts"_ba
                                        << "{}"_ba << u"Sample.parts: expected an array, got an object"_s;
        QTest::newRow("nested record")
            << "main"_ba
            << "{'name':true}"_ba << u"Sample.main.name: expected a string, got true"_s;
        QTest::newRow("nested not an object")
            << "main"_ba
            << "[]"_ba << u"Sample.main: expected an object, got an array"_s;
    }

    void refusesWithFieldPath()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);

        // From here on this local hides the helper function json(), which is why the object is
        // built by sampleWith.
        const QJsonObject json = sampleWith(member, value);
        QCOMPARE(failure<Json::DecodeError>([&] { Sample::fromJson(json); }), message);
    }

    void refusesWhatIsNotAnObject()
    {
        QCOMPARE(failure<Json::DecodeError>([] { Sample::fromJson(QJsonArray()); }),
                 u"Sample: expected an object, got an array"_s);
        // A default-constructed QJsonValue is null, hence the wording of the message.
        QCOMPARE(failure<Json::DecodeError>([] { Sample::fromJson(QJsonValue()); }),
                 u"Sample: expected an object, got null"_s);
    }

    void cutsLongValuesInMessages()
    {
        // The quotes are added by hand because the value has to be JSON text; the result is a
        // string of 500 characters, far above the limit checked below.
        const QJsonObject json = sampleWith("colour", '"' + QByteArray(500, 'x') + '"');
        const QString message = failure<Json::DecodeError>([&] { Sample::fromJson(json); });
        QVERIFY2(message.size() < 120, qPrintable(message));
    }

    // One bad row makes the whole list fail, so callers never get a shortened list. Here the first
    // two rows are valid and the third is reported as index 2. An empty array is no error and
    // gives an empty list.
    void listFailsAsAWholeAndNamesTheRow()
    {
        const QJsonValue rows = json("[{'name':'a'},{'name':'b'},{'name':null}]");
        QCOMPARE(failure<Json::DecodeError>([&] { Json::decodeList<Part>(rows); }), u"Part[2].name: null"_s);
        QCOMPARE(failure<Json::DecodeError>([] { Json::decodeList<Part>(QJsonObject()); }),
                 u"Part: expected an array, got an object"_s);
        QCOMPARE(Json::decodeList<Part>(QJsonArray()), QList<Part>());
        QCOMPARE(Json::decodeList<Part>(json("[{'name':'a'}]")), (QList<Part>{{u"a"_s, std::nullopt}}));
    }

    void writesPresentFieldsOnlyAndRoundTrips()
    {
        // Has to come before the next line, since the local variable declared there hides the
        // helper json().
        const Sample sample = Sample::fromJson(json(validSample));
        const QJsonObject json = sample.toJson();
        QVERIFY(!json.contains(u"note"_s));
        QVERIFY(!json.contains(u"main"_s));
        QCOMPARE(json.value(u"colour"_s).toString(), u"dark_blue"_s);
        // The rule also applies inside lists: the first part has no weight, so its object has no
        // such key.
        QVERIFY(!json.value(u"parts"_s).toArray().at(0).toObject().contains(u"weight"_s));
        QCOMPARE(Sample::fromJson(json), sample);
    }

    // Nullable has three states where an optional has two: default-constructed leaves the key out,
    // nullptr writes null, and a value is written as it is. orNull maps an empty optional to null,
    // not to a left-out key.
    void writesNullableColumns()
    {
        Json::ObjectWriter writer("Patch");
        writer.write("left_out", Json::Nullable<QString>());
        writer.write("cleared", Json::Nullable<QString>(nullptr));
        writer.write("set", Json::Nullable<QString>(u"x"_s));
        writer.write("from_none", Json::Nullable<qint64>::orNull(std::nullopt));
        writer.write("from_value", Json::Nullable<qint64>::orNull(4));
        // The members appear in alphabetical order, not in the order of the writes, because
        // QJsonObject keeps its keys sorted.
        QCOMPARE(Json::serialize(writer.object()),
                 jsonText("{'cleared':null,'from_none':null,'from_value':4,'set':'x'}"));
    }

    // JSON has no notation for these values, so writing one must throw instead of quietly changing
    // the data.
    void refusesNumbersThatAreNotFinite_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }

    void refusesNumbersThatAreNotFinite()
    {
        QFETCH(double, number);
        Sample sample = Sample::fromJson(json(validSample));
        sample.number = number;
        QVERIFY(failure<Json::EncodeError>([&] {
                    sample.toJson();
                }).startsWith(u"Sample.number: not a finite number"_s));

        // The top-level number is made finite again, otherwise the write would stop there and
        // never reach the nested weight.
        sample.number = 1;
        sample.main = Part{u"m"_s, number};
        QVERIFY(failure<Json::EncodeError>([&] { sample.toJson(); }).startsWith(u"Sample.main.weight: "_s));

        // A plain QJsonObject has not gone through ObjectWriter, so serialize needs its own check.
        // Its path starts with JSON, as there is no record name.
        const QJsonObject raw{{u"items"_s, QJsonArray{1, number}}};
        QVERIFY(failure<Json::EncodeError>([&] { Json::serialize(raw); }).startsWith(u"JSON.items[1]: "_s));
    }

    // Strings, numbers, null and booleans must work at the top level too, not just arrays and
    // objects.
    void serializesAnyValue_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("string") << QJsonValue(u"a\nb"_s) << "'a\\nb'"_ba;
        QTest::newRow("whole") << QJsonValue(qint64(9007199254740993)) << "9007199254740993"_ba;
        QTest::newRow("fraction") << QJsonValue(0.25) << "0.25"_ba;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null"_ba;
        QTest::newRow("bool") << QJsonValue(false) << "false"_ba;
        QTest::newRow("array") << QJsonValue(QJsonArray{1, u"x"_s}) << "[1,'x']"_ba;
        QTest::newRow("object") << QJsonValue(QJsonObject{{u"k"_s, true}}) << "{'k':true}"_ba;
    }

    void serializesAnyValue()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, text);
        QCOMPARE(Json::serialize(value), jsonText(text));
        // The reverse direction: parsing the same text must give back an equal value, including
        // the integer beyond double precision.
        QCOMPARE(json(text), value);
    }

    // 1,2 would be valid between brackets, as [1,2], and 1] [2 would close such a bracket early.
    // Both must be refused, since the text has to be exactly one value.
    void parseRefusesWhatIsNotOneJsonValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two values") << "1,2"_ba;
        QTest::newRow("unclosed") << "{\"a\":1"_ba;
        QTest::newRow("trailing") << "[1] x"_ba;
        QTest::newRow("bare word") << "nope"_ba;
        QTest::newRow("escape out of array") << "1] [2"_ba;
    }

    void parseRefusesWhatIsNotOneJsonValue()
    {
        QFETCH(QByteArray, text);
        // Only the start of the message is compared, so the offset itself is not fixed by this
        // test.
        QVERIFY(failure<Json::DecodeError>([&] {
                    Json::parse(text);
                }).startsWith(u"JSON: not valid at offset"_s));
    }

    void jsonValueReadsInOrder_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind"); // index into JSONValue::Variant
        // The numbers depend on the order of the alternatives in the variant: text, number, bool,
        // null, array, object. Reordering them breaks this table. The rows for 1 and "1" show that
        // numbers and text are not converted into each other.
        QTest::newRow("null") << "null"_ba << 3;
        QTest::newRow("true") << "true"_ba << 2;
        QTest::newRow("number 1") << "1"_ba << 1;
        QTest::newRow("text 1") << "\"1\""_ba << 0;
        QTest::newRow("empty array") << "[]"_ba << 4;
        QTest::newRow("empty object") << "{}"_ba << 5;
    }

    void jsonValueReadsInOrder()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        const JSONValue value = JSONValue::fromJson(json(text));
        QCOMPARE(int(value.value().index()), kind);
        QCOMPARE(Json::serialize(value.toJson()), jsonText(text));
    }

    // QJsonObject::value() returns Undefined for a key that is not there, so an absent member
    // reads as null.
    void jsonValueOfNothingIsNull()
    {
        QVERIFY(JSONValue::fromJson(QJsonValue(QJsonValue::Undefined)).isNull());
    }

    // Numbers compare by value and object members without regard to order; elements of an array
    // keep their order, and values of different kinds are never equal here.
    void jsonValueEquality_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("equal");
        QTest::newRow("1 and 1.0") << "1"_ba
                                   << "1.0"_ba << true;
        QTest::newRow("0 and -0") << "[0]"_ba
                                  << "[-0.0]"_ba << true;
        QTest::newRow("member order") << "{'a':1,'b':[true,null]}"_ba
                                      << "{'b':[true,null],'a':1}"_ba << true;
        QTest::newRow("number and text") << "1"_ba
                                         << "\"1\""_ba << false;
        QTest::newRow("false and null") << "false"_ba
                                        << "null"_ba << false;
        QTest::newRow("0 and false") << "0"_ba
                                     << "false"_ba << false;
        QTest::newRow("element order") << "[1,2]"_ba
                                       << "[2,1]"_ba << false;
        QTest::newRow("extra member") << "{'a':1}"_ba
                                      << "{'a':1,'b':1}"_ba << false;
        QTest::newRow("empty array and object") << "[]"_ba
                                                << "{}"_ba << false;
    }

    void jsonValueEquality()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(bool, equal);
        const JSONValue a = JSONValue::fromJson(json(left));
        const JSONValue b = JSONValue::fromJson(json(right));
        QCOMPARE(a == b, equal);
        // Equal values must have equal hashes under the same seed, or QSet and QHash lookups fail.
        // Nothing is asked of unequal values, because a collision is allowed.
        if (equal)
            QCOMPARE(qHash(a, 7), qHash(b, 7));
    }

    void jsonValueNegativeZeroHashesLikeZero()
    {
        // 0.0 and -0.0 compare equal but differ in their sign bit, so a hash over the raw bits
        // would separate them.
        QCOMPARE(qHash(JSONValue(-0.0)), qHash(JSONValue(0.0)));
        QSet<JSONValue> set{JSONValue(0.0), JSONValue(-0.0), JSONValue(u"0"_s)};
        // The two zeros share one entry and the text "0" has its own, which makes two.
        QCOMPARE(set.size(), 2);
    }

    void jsonValueRoundTrips()
    {
        const QByteArray text = "{'a':[1,2.5,'x',null,{'b':false}],'c':{},'d':[]}";
        const JSONValue value = JSONValue::fromJson(json(text));
        // Checked twice: as equal values, and then as text, which also catches a change that
        // equality would overlook, such as in number notation.
        QCOMPARE(JSONValue::fromJson(value.toJson()), value);
        QCOMPARE(Json::serialize(value.toJson()), jsonText(text));
    }

    void jsonValueRefusesToWriteNonFiniteNumbers()
    {
        // Infinity can be held in a JSONValue; it is toJson that refuses it, and the path leads
        // through the object key and the array index.
        const JSONValue value(JSONValue::Object{
            {u"rate"_s, JSONValue(JSONValue::Array{JSONValue(std::numeric_limits<double>::infinity())})}});
        QVERIFY(failure<Json::EncodeError>([&] {
                    value.toJson();
                }).startsWith(u"JSONValue.rate[0]: not a finite"_s));
    }

    void enumTexts()
    {
        QCOMPARE(toRaw(Colour::darkBlue), u"dark_blue"_s);
        QCOMPARE(fromRaw<Colour>(u"dark_blue"), Colour::darkBlue);
        // Lookup is exact: neither case nor surrounding blanks are adjusted, and unknown text
        // gives nullopt, not an exception.
        QCOMPARE(fromRaw<Colour>(u"Dark_blue"), std::nullopt);
        QCOMPARE(fromRaw<Colour>(u" red"), std::nullopt);
        QCOMPARE(allCases<Colour>(), (QList<Colour>{Colour::red, Colour::darkBlue}));
    }

    // An absent value must not hash like zero, while the two zeros must hash alike because they
    // compare equal. The last check makes the order of fields count, so swapped values in two text
    // fields change the result.
    void hashingTellsAbsentFromPresent()
    {
        const std::optional<double> absent;
        const std::optional<double> zero = 0.0;
        QVERIFY(RecordHash::combine(0, absent) != RecordHash::combine(0, zero));
        QCOMPARE(RecordHash::combine(0, std::optional<double>(-0.0)), RecordHash::combine(0, zero));
        QVERIFY(RecordHash::combine(0, u"a"_s, u"b"_s) != RecordHash::combine(0, u"b"_s, u"a"_s));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
