/*
 * Checks the JSON forms of trips: rows read into Trip and written back, new trips written by
 * TripInsert, and partial changes written by TripPatch. Row tests build on one constant row and
 * change a single member with tripWith(), then expect either the same row back or a given
 * DecodeError message. The remaining tests cover parsing of TripMode from text and equality and
 * hashing of GeoPoint. The tests share only constants, so their order does not matter.
 */
#include "JsonText.h"
#include "records/Json.h"
#include "records/Trip.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Has the 8 required members and no optional one; fullRowRoundTrips() adds the 14 optional ones.
const QByteArray tripRow =
    "{'id':'r1','user_id':'u','started_at':'2026-12-13T06:49:19+00:00','distance_m':12400,"
    "'mode':'car','source':'manual','kind':'business','billable':true}";

// A null QByteArray removes the member, while the text "null" sets it to a JSON null. The constant
// row itself is not changed.
QJsonObject tripWith(const QString& member, const QByteArray& value)
{
    QJsonObject row = json(tripRow).toObject();
    if (value.isNull())
        row.remove(member);
    else
        row.insert(member, json(value));
    return row;
}

} // namespace

class TestTrips : public QObject
{
    Q_OBJECT

private slots:
    void fullRowRoundTrips()
    {
        QJsonObject row = json(tripRow).toObject();
        const QJsonObject optional =
            json("{'project_id':'p','task_id':'t','client_id':'c','ended_at':'2026-12-13T07:30:00+00:00',"
                 "'start_lat':52.37,'start_lng':4.89,'start_label':'Home','end_lat':52.09,'end_lng':5.12,"
                 "'end_label':'Client','route':'_p~iF~ps|U_ulLnnqC','purpose':'Visit',"
                 "'created_at':'c1','updated_at':'u1'}")
                .toObject();
        for (auto it = optional.begin(); it != optional.end(); ++it)
            row.insert(it.key(), it.value());

        const Trip trip = Trip::fromJson(row);
        QCOMPARE(trip.distance_m, 12400);
        QCOMPARE(trip.end_lng, 5.12);
        QCOMPARE(trip.toJson(), row);
        // 8 members of tripRow and 14 optional ones make 22. A row that had lost members before
        // decoding would still equal its own round trip, but not this count. Adding a column to
        // Trip means adding it to the row and raising the number.
        QCOMPARE(trip.toJson().size(), 22);
        QCOMPARE(Trip::fromJson(trip.toJson()), trip);
    }

    void rowReadings_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("value"); // a null QByteArray removes the member
        QTest::addColumn<QString>("error");    // empty: the row decodes

        QTest::newRow("end null: in progress") << u"ended_at"_s << "null"_ba << QString();
        QTest::newRow("no route") << u"route"_s << QByteArray() << QString();
        // Trip keeps the mode as text, so a value outside TripMode decodes and is written back
        // unchanged. Turning it into a TripMode is a separate step, tested in modesFromText().
        QTest::newRow("mode of another kind") << u"mode"_s << "'scooter'"_ba << QString();
        QTest::newRow("distance as text")
            << u"distance_m"_s << "'12400'"_ba << u"Trip.distance_m: expected a whole number, got a string"_s;
        // A fraction is refused, not rounded, and has a message of its own, different from the one
        // for text.
        QTest::newRow("distance fractional")
            << u"distance_m"_s << "12.5"_ba
            << u"Trip.distance_m: expected a whole number within 64 bits, got 12.5"_s;
        QTest::newRow("no billable") << u"billable"_s << QByteArray() << u"Trip.billable: missing"_s;
        QTest::newRow("billable as 1")
            << u"billable"_s << "1"_ba << u"Trip.billable: expected true or false, got 1"_s;
        QTest::newRow("latitude as text")
            << u"start_lat"_s << "'52.1'"_ba << u"Trip.start_lat: expected a number, got a string"_s;
        // Null stands for absent only in optional members such as ended_at; in a required one it
        // is an error.
        QTest::newRow("kind null") << u"kind"_s << "null"_ba << u"Trip.kind: null"_s;
    }

    // One body serves good and bad rows. If decoding succeeds, the expected error must be empty;
    // if it throws, the message must equal it, so an unexpected refusal of a good row fails as
    // well.
    void rowReadings()
    {
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        const QJsonObject row = tripWith(member, value);
        try {
            const Trip trip = Trip::fromJson(row);
            QVERIFY2(error.isEmpty(), "a bad row was accepted");
            // Builds the row expected back. A member that was removed or null stays out, so
            // "ended_at":null must not be written, while a real value such as 'scooter' is put
            // back and must be.
            QJsonObject withoutNulls = row;
            withoutNulls.remove(member);
            if (!value.isNull() && value != "null")
                withoutNulls.insert(member, row.value(member));
            QCOMPARE(trip.toJson(), withoutNulls);
        } catch (const Json::DecodeError& failure) {
            QCOMPARE(failure.message(), error);
        }
    }

    // billable is never set here but is still written, as false. The optional members left unset,
    // such as task_id, do not appear at all, not even as null.
    void insertWritesPresentFieldsOnly()
    {
        TripInsert insert;
        insert.project_id = u"p"_s;
        insert.started_at = u"2026-12-13T06:49:19Z"_s;
        insert.distance_m = 800;
        insert.mode = u"bike"_s;
        insert.source = u"manual"_s;
        insert.kind = u"private"_s;
        QCOMPARE(
            Json::serialize(insert.toJson()),
            jsonText("{'billable':false,'distance_m':800,'kind':'private','mode':'bike','project_id':'p',"
                     "'source':'manual','started_at':'2026-12-13T06:49:19Z'}"));
    }

    // A patch distinguishes a column that is not in fields, which is not written, from one whose
    // text is nullopt, which is written as null to clear it.
    void patchWritesExactlyItsColumns_data()
    {
        QTest::addColumn<TripPatch>("patch");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("empty") << TripPatch() << "{}"_ba;
        TripPatch clearTask;
        clearTask.fields.insert(u"task_id"_s, TripPatch::Value::text(std::nullopt));
        QTest::newRow("clear a column") << clearTask << "{'task_id':null}"_ba;
        TripPatch mixed;
        mixed.fields.insert(u"project_id"_s, TripPatch::Value::text(u"p"_s));
        mixed.fields.insert(u"billable"_s, TripPatch::Value::boolean(false));
        // This is 2^53 + 1, which a double cannot hold. If the value passed through one on its way
        // to the text, it would come out as 9007199254740992.
        mixed.fields.insert(u"distance_m"_s, TripPatch::Value::integer(9007199254740993));
        QTest::newRow("each kind") << mixed
                                   << "{'billable':false,'distance_m':9007199254740993,'project_id':'p'}"_ba;
    }

    void patchWritesExactlyItsColumns()
    {
        QFETCH(TripPatch, patch);
        QFETCH(QByteArray, body);
        QCOMPARE(Json::serialize(patch.toJson()), jsonText(body));
    }

    void patchEquality()
    {
        TripPatch a;
        a.fields.insert(u"task_id"_s, TripPatch::Value::text(std::nullopt));
        TripPatch b = a;
        QCOMPARE(a, b);
        // A QString() is still a text that is present, so it must not equal the nullopt that
        // clears the column.
        b.fields.insert(u"task_id"_s, TripPatch::Value::text(QString()));
        QVERIFY(a != b);
        // Values of different kinds differ even where C++ would convert one to the other, as with
        // 1 and true.
        QVERIFY(TripPatch::Value::integer(1) != TripPatch::Value::boolean(true));
    }

    void modesFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<TripMode>>("mode");
        QTest::newRow("car") << u"car"_s << std::optional(TripMode::car);
        QTest::newRow("transit") << u"transit"_s << std::optional(TripMode::transit);
        // Matching is exact: neither case nor surrounding blanks are adjusted, and text that does
        // not match gives nullopt.
        QTest::newRow("capital") << u"Car"_s << std::optional<TripMode>();
        QTest::newRow("leading blank") << u" car"_s << std::optional<TripMode>();
    }

    void modesFromText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<TripMode>, mode);
        QCOMPARE(fromRaw<TripMode>(text), mode);
        QCOMPARE(allCases<TripMode>(),
                 (QList{TripMode::car, TripMode::bike, TripMode::walk, TripMode::transit, TripMode::other}));
    }

    void geoPointNegativeZero()
    {
        // -0.0 equals 0.0 as a double although the bits differ, so a hash over the raw bytes would
        // break the rule that equal keys have equal hashes.
        QCOMPARE(GeoPoint({-0.0, 4.5}), GeoPoint({0.0, 4.5}));
        QCOMPARE(qHash(GeoPoint{-0.0, 4.5}), qHash(GeoPoint{0.0, 4.5}));
        // Swapped coordinates must hash differently here, which rules out a symmetric mix such as
        // a plain XOR of the two.
        QVERIFY(qHash(GeoPoint{1, 2}) != qHash(GeoPoint{2, 1}));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestTrips)
#include "tst_trips.moc"
