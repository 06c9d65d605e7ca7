/*
 * Checks the rules about money, distances and search input on plain values, without a window.
 * Billing JSON goes through Travel::of() to become a setting, and Travel::line() turns that
 * setting and a list of trips into an invoice line or into nothing. The invoice and composer
 * checks then group such lines by project and period. Where a slot has a partner ending in _data,
 * Qt Test calls the partner first and runs the slot once per row. The class has no data members,
 * so the slots share no state and can run in any order.
 */
#include "support/TestMain.h"
#include "trips/CompanyQuery.h"
#include "trips/JSText.h"
#include "trips/Travel.h"
#include "trips/TravelSettings.h"
#include "trips/TripFormat.h"
#include "trips/TripWork.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Test tables keep their cells in QVariant, and mileageLine_data() has a column of this type. The
// macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Travel::Setting)

// How projects charge travel and what trips add to invoices, the user's
// travel settings, the choices that tie a trip to work, and how a company
// search input is read.
class TripRulesTest : public QObject
{
    Q_OBJECT

private:
    // The text must hold a JSON object. Text that does not parse gives a null document, whose
    // object() is empty, so a slip in a literal arrives in fromJson() as {} and not as an error
    // here.
    static std::optional<Billing> billing(const char* json)
    {
        return Billing::fromJson(QJsonDocument::fromJson(json).object());
    }
    // Makes a trip that meets the conditions for charging: finished, business, billable and on
    // project "p". Tests spoil a single field to see that condition at work, so a new condition in
    // tripsToBill() needs its passing value here too.
    static Trip trip(const QString& id, qint64 metres)
    {
        Trip t;
        t.id = id;
        t.project_id = u"p"_s;
        t.kind = u"business"_s;
        t.billable = true;
        t.ended_at = u"2026-12-01T09:00:00Z"_s;
        t.distance_m = metres;
        return t;
    }
    // The last member receives the number of trips and the kilometres already written as text. "2
    // x 13.3" in an expected line therefore shows both what was counted and how the distance was
    // rounded.
    static Travel::Labels labels()
    {
        return {u"Travel"_s, u"km"_s, u"trip"_s,
                [](int count, const QString& km) { return u"%1 x %2"_s.arg(count).arg(km); }};
    }

private slots:
    // Reads billing JSON into a setting. A missing billing, a billing without travel and an
    // unknown mode all end as Mode::none.
    void settingOfABilling()
    {
        QCOMPARE(Travel::of(std::nullopt).mode, Travel::Mode::none);
        QCOMPARE(Travel::of(billing(R"({"model":"hourly"})")).mode, Travel::Mode::none);
        // With mode "none" the rate of 1 is dropped as well, so the result equals a default
        // setting.
        QCOMPARE(Travel::of(billing(R"({"model":"hourly","travel":{"mode":"none","rate":1}})")),
                 Travel::Setting{});
        // The parentheses around the expected value keep its commas from splitting it into more
        // macro arguments.
        QCOMPARE(
            Travel::of(billing(R"({"model":"hourly","travel":{"mode":"per_km","rate":0.3,"label":"Car"}})")),
            (Travel::Setting{Travel::Mode::perKm, 0.3, u"Car"_s}));
        // A rate may be stored as text with a decimal comma: "12,50" is read as 12.5.
        QCOMPARE(Travel::of(billing(R"({"model":"hourly","travel":{"mode":"per_trip","rate":"12,50"}})")),
                 (Travel::Setting{Travel::Mode::perTrip, 12.5, std::nullopt}));
        // Unreadable text gives no rate, which differs from a rate of 0: without a rate, a setting
        // per kilometre can still fall back to the profile's rate.
        QCOMPARE(Travel::of(billing(R"({"model":"hourly","travel":{"mode":"per_trip","rate":"lots"}})")).rate,
                 std::nullopt);
        // Blank labels and rates that are not positive are no label and no rate.
        QCOMPARE(Travel::of(
                     billing(R"({"model":"hourly","travel":{"mode":"per_km","rate":"0,25","label":"  "}})")),
                 (Travel::Setting{Travel::Mode::perKm, 0.25, std::nullopt}));
        // Each part is judged by itself: the rate of -1 is dropped while the mode stays and the
        // label is kept, trimmed.
        QCOMPARE(
            Travel::of(billing(R"({"model":"hourly","travel":{"mode":"per_km","rate":-1,"label":" Car "}})")),
            (Travel::Setting{Travel::Mode::perKm, std::nullopt, u"Car"_s}));
        QCOMPARE(Travel::of(billing(R"({"model":"hourly","travel":{"mode":"per_km","rate":"0"}})")).rate,
                 std::nullopt);
        // Mode names are compared with their case, so "PER_KM" is not per_km.
        QCOMPARE(Travel::of(billing(R"({"model":"hourly","travel":{"mode":"PER_KM","rate":1}})")).mode,
                 Travel::Mode::none);
    }

    // Of seven trips two remain, "a" and "f", in the order given. Four of the others each differ
    // in one field, and "g" fails for being in the set of ids passed last.
    void tripsThatCanBeCharged()
    {
        Trip privateTrip = trip(u"b"_s, 10);
        privateTrip.kind = u"private"_s;
        Trip unpaid = trip(u"c"_s, 10);
        unpaid.billable = false;
        // No end time is what makes a trip count as still under way.
        Trip running = trip(u"d"_s, 10);
        running.ended_at.reset();
        Trip elsewhere = trip(u"e"_s, 10);
        elsewhere.project_id = u"q"_s;
        const QList<Trip> found = Travel::tripsToBill(
            {trip(u"a"_s, 10), privateTrip, unpaid, running, elsewhere, trip(u"f"_s, 10), trip(u"g"_s, 10)},
            u"p"_s, {u"g"_s});
        QCOMPARE(found, (QList<Trip>{trip(u"a"_s, 10), trip(u"f"_s, 10)}));
    }

    // Each row gives a setting, the trips' distances and the profile's rate, and the line expected
    // from them. The price per kilometre comes from the setting, then the profile, then 0.23.
    void mileageLine_data()
    {
        QTest::addColumn<Travel::Setting>("setting");
        QTest::addColumn<QList<qint64>>("metres");
        QTest::addColumn<std::optional<double>>("profileRate");
        QTest::addColumn<QString>("line"); // "quantity unit at price = amount; description", empty for none
        // The column is an optional double and addData() wants exactly that type, so "no rate"
        // needs a typed empty value; a bare std::nullopt would not match.
        const std::optional<double> noRate;
        // 12349 + 1000 = 13349 m, which is 13.3 km, and 13.3 x 0.3 = 3.99. The profile's 0.19 is
        // ignored because the setting has a rate.
        QTest::newRow("per km at the setting's rate")
            << Travel::Setting{Travel::Mode::perKm, 0.3, {}} << QList<qint64>{12349, 1000}
            << std::optional(0.19) << u"13.3 km at 0.3 = 3.99; 2 x 13.3"_s;
        // 12350 m lies halfway and goes up to 12.4 km. 12.4 x 0.19 = 2.356, so the amount is 2.36.
        QTest::newRow("per km at the profile's rate")
            << Travel::Setting{Travel::Mode::perKm, {}, {}} << QList<qint64>{12350} << std::optional(0.19)
            << u"12.4 km at 0.19 = 2.36; 1 x 12.4"_s;
        // The metres add up to 42491, or 42.5 km after rounding, and 42.5 x 0.23 = 9.775 becomes
        // 9.78. Multiplying the unrounded 42.491 would give 9.77, so this row fixes the order of
        // the two roundings.
        QTest::newRow("tenths times the rate, then cents")
            << Travel::Setting{Travel::Mode::perKm, {}, {}} << QList<qint64>{12340, 8001, 22150}
            << std::optional(0.23) << u"42.5 km at 0.23 = 9.78; 3 x 42.5"_s;
        QTest::newRow("per km at the default rate")
            << Travel::Setting{Travel::Mode::perKm, {}, {}} << QList<qint64>{10000} << noRate
            << u"10 km at 0.23 = 2.3; 1 x 10.0"_s;
        QTest::newRow("negative profile rate falls back")
            << Travel::Setting{Travel::Mode::perKm, {}, {}} << QList<qint64>{10000} << std::optional(-1.0)
            << u"10 km at 0.23 = 2.3; 1 x 10.0"_s;
        // 49 m rounds to 0.0 km, and a quantity of zero makes no line at all instead of a line of
        // 0.
        QTest::newRow("under 50 metres is nothing")
            << Travel::Setting{Travel::Mode::perKm, 0.3, {}} << QList<qint64>{49} << noRate << QString();
        // A rate of 0 in the setting is a rate, so there is no fallback to 0.23; the amount is
        // zero and the line is left out.
        QTest::newRow("a rate of 0 is nothing")
            << Travel::Setting{Travel::Mode::perKm, 0.0, {}} << QList<qint64>{5000} << noRate << QString();
        // The amount follows the count, 3 x 12.5 = 37.5. The 6 m driven show up merely as 0.0 in
        // the description.
        QTest::newRow("per trip") << Travel::Setting{Travel::Mode::perTrip, 12.5, {}}
                                  << QList<qint64>{1, 2, 3} << noRate << u"3 trip at 12.5 = 37.5; 3 x 0.0"_s;
        // The profile's rate is a price per kilometre, so it does not stand in for a missing price
        // per trip.
        QTest::newRow("per trip without a rate") << Travel::Setting{Travel::Mode::perTrip, {}, {}}
                                                 << QList<qint64>{1000} << std::optional(0.19) << QString();
        QTest::newRow("no trips") << Travel::Setting{Travel::Mode::perKm, 0.3, {}} << QList<qint64>{}
                                  << noRate << QString();
        QTest::newRow("no travel") << Travel::Setting{} << QList<qint64>{1000} << noRate << QString();
    }

    void mileageLine()
    {
        QFETCH(Travel::Setting, setting);
        QFETCH(QList<qint64>, metres);
        QFETCH(std::optional<double>, profileRate);
        QFETCH(QString, line);
        QList<Trip> trips;
        // The list's size before the append serves as the id, giving "0", "1" and so on, so the
        // trips of a row differ.
        for (qint64 m : metres)
            trips.append(trip(QString::number(trips.size()), m));
        const std::optional<Travel::Line> made = Travel::line(trips, setting, profileRate, labels());
        // arg() writes a double without trailing zeros, which is why a row expects "10 km" as
        // quantity beside "10.0" in the description. Without a line the text is empty, like the
        // expected text of such a row.
        const QString shown = made ? u"%1 %2 at %3 = %4; %5"_s.arg(made->quantity)
                                         .arg(made->unit)
                                         .arg(made->unitPrice)
                                         .arg(made->amount)
                                         .arg(made->description)
                                   : QString();
        QCOMPARE(shown, line);
        // The line names the trips it charges, so none may be missing from it, even when a
        // distance is tiny.
        if (made)
            QCOMPARE(made->tripIds.size(), trips.size());
    }

    // Builds lines for three projects twice: first from the trips not yet billed, then for a
    // period in the composer. Project "r" has no travel in its billing and gives no line either
    // time.
    void invoiceLines()
    {
        const QList<Travel::ProjectForTravel> projects{
            {u"p"_s, u"Acme"_s,
             billing(R"({"model":"hourly","vat_rate":0.09,"travel":{"mode":"per_km","rate":0.5}})")},
            {u"q"_s, u"Beta"_s,
             billing(R"({"model":"hourly","travel":{"mode":"per_trip","rate":10,"label":"Visits"}})")},
            {u"r"_s, u"Quiet"_s, billing(R"({"model":"hourly"})")},
        };
        Trip late = trip(u"late"_s, 3000);
        late.ended_at = u"2026-12-31T23:00:00.5Z"_s;
        Trip atEnd = trip(u"atEnd"_s, 4000);
        atEnd.ended_at = u"2026-12-31T23:00:00Z"_s;
        Trip beta = trip(u"beta"_s, 1000);
        beta.project_id = u"q"_s;
        Trip quiet = trip(u"quiet"_s, 1000);
        quiet.project_id = u"r"_s;
        const QList<Trip> trips{trip(u"a"_s, 10000), late, atEnd, beta, quiet, trip(u"billed"_s, 5000)};

        // Leaving out "billed", project "p" has 10 + 3 + 4 = 17.0 km, and 17.0 x 0.5 = 8.5. With
        // false as the last argument the title is the bare label, without the project's name.
        const QList<Travel::InvoiceLine> lines =
            Travel::linesForInvoice(projects, trips, {u"billed"_s}, 0.19, labels(), false);
        QCOMPARE(lines.size(), 2);
        Earnings::BuiltLine acme{Earnings::BuiltLine::Kind::travel,
                                 u"Travel"_s,
                                 u"Travel"_s,
                                 u"3 x 17.0"_s,
                                 17.0,
                                 u"km"_s,
                                 0.5,
                                 8.5,
                                 std::nullopt,
                                 u"travel:p"_s,
                                 0.09};
        QCOMPARE(lines[0], (Travel::InvoiceLine{acme, {u"a"_s, u"late"_s, u"atEnd"_s}}));
        QCOMPARE(lines[1].line.title, u"Visits"_s);
        // The billing of "q" has no vat_rate, and the line passes that on as no rate instead of
        // filling one in.
        QCOMPARE(lines[1].line.vatRate, std::nullopt);

        // The period ends where the next one begins: "atEnd" is in it, "late" in the next.
        const Earnings::TimeWindow period{
            QDateTime(QDate(2026, 12, 1), QTime(0, 0), QTimeZone::utc()),
            QDateTime(QDate(2026, 12, 31), QTime(23, 0, 0, 500), QTimeZone::utc())};
        // The period's end equals the end of "late" to the millisecond and is exclusive. Times
        // have to be compared as times: as text, "00.5Z" sorts before "00Z" and would swap the two
        // trips. No ids are passed as billed here, so "billed" counts again.
        const Travel::Composer composed =
            Travel::composer(projects, {u"p"_s, u"q"_s, u"r"_s}, {u"q"_s}, trips, period, {}, 0.19, labels());
        QCOMPARE(composed.byProject.keys().size(), 2);
        QCOMPARE(composed.byProject.value(u"q"_s).line.title, u"Beta · Visits"_s);
        // "q" is in the third argument, so its line can be looked up in byProject but is not among
        // the lines; "p" is in both.
        QCOMPARE(composed.lines.size(), 1);
        QCOMPARE(composed.lines[0].line.title, u"Acme · Travel"_s);
        // The project's name goes into the title alone; the label stays as it was.
        QCOMPARE(composed.lines[0].line.label, u"Travel"_s);
        QCOMPARE(composed.lines[0].tripIds, (QStringList{u"a"_s, u"atEnd"_s, u"billed"_s}));
    }

    // Covers kilometres written for reading, kilometres read from an input field, and minutes
    // between two times.
    void tripFigures()
    {
        QCOMPARE(TripFormat::kmNumber(0.05, u"en"_s), u"0.1"_s);
        QCOMPARE(TripFormat::kmNumber(1234.56, u"nl"_s), u"1.234,6"_s);
        QCOMPARE(TripFormat::totalText(0, 0, u"en"_s), u"0.0 km in 0 trips"_s);
        // Halves go up at a tenth of a kilometre: 1049 m is 1.0 km and 1050 m is 1.1 km. One trip
        // takes the singular.
        QCOMPARE(TripFormat::totalText(1049, 1, u"en"_s), u"1.0 km in 1 trip"_s);
        QCOMPARE(TripFormat::totalText(1050, 3, u"nl"_s), u"1,1 km in 3 ritten"_s);
        // A negative total shows as 0.0, not as -0.1.
        QCOMPARE(TripFormat::totalText(-80, 2, u"en"_s), u"0.0 km in 2 trips"_s);

        QCOMPARE(TripFormat::metersFromKmInput(u"12,5"_s), qint64(12500));
        QCOMPARE(TripFormat::metersFromKmInput(u" 12.5 "_s), qint64(12500));
        // 0.0005 km is half a metre, which rounds up to 1 m.
        QCOMPARE(TripFormat::metersFromKmInput(u"0,0005"_s), qint64(1));
        // 5000 km is the largest distance accepted. The next check, 10 m farther, gives no value
        // instead of a capped one.
        QCOMPARE(TripFormat::metersFromKmInput(u"5000"_s), qint64(5000000));
        QCOMPARE(TripFormat::metersFromKmInput(u"5000.01"_s), std::nullopt);
        QCOMPARE(TripFormat::metersFromKmInput(u"-1"_s), std::nullopt);
        QCOMPARE(TripFormat::metersFromKmInput(QString()), std::nullopt);

        const QString start = u"2026-03-05T08:00:00.000Z"_s;
        QCOMPARE(TripFormat::durationMinutes(start, u"2026-03-05T08:01:29Z"_s), 1);
        // With its offset this end is 08:01:30 in UTC, 90 seconds after the start, so it rounds to
        // 2 minutes; the 89 seconds before it gave 1.
        QCOMPARE(TripFormat::durationMinutes(start, u"2026-03-05T10:01:30+02:00"_s), 2);
        // An end before its start counts as 0 minutes, as do a missing end and an unreadable time.
        QCOMPARE(TripFormat::durationMinutes(start, u"2026-03-05T07:00:00Z"_s), 0);
        QCOMPARE(TripFormat::durationMinutes(start, std::nullopt), 0);
        QCOMPARE(TripFormat::durationMinutes(u"soon"_s, start), 0);
    }

    void travelSettings()
    {
        QCOMPARE(TravelSettings::parse(std::nullopt).ratePerKm, 0.23);
        // A stored value that is not an object is treated like no settings at all, and the rate is
        // the default 0.23.
        QCOMPARE(TravelSettings::parse(JSONValue(5.0)).ratePerKm, 0.23);
        const JSONValue stored = JSONValue::fromJson(
            QJsonDocument::fromJson(R"({"rate_per_km":0.19,"default_mode":"bike","detect":true})").object());
        QCOMPARE(TravelSettings::parse(stored), (TravelSettings::Parsed{0.19, TripMode::bike, true}));
        QCOMPARE(TravelSettings::parse(JSONValue(JSONValue::Object{{u"rate_per_km"_s, JSONValue(-1.0)}}))
                     .ratePerKm,
                 0.23);

        // An argument without a value leaves the stored one alone: the mode becomes car, while the
        // rate of 0.19 and "detect" are carried over.
        QMap<QString, JSONValue> merged = TravelSettings::merged(stored, std::nullopt, TripMode::car);
        QCOMPARE(merged.value(u"default_mode"_s), JSONValue(u"car"_s));
        QCOMPARE(merged.value(u"rate_per_km"_s), JSONValue(0.19));
        QCOMPARE(merged.value(u"detect"_s), JSONValue(true));
        // Stored text has no keys to keep, so the result holds just the new rate.
        QCOMPARE(TravelSettings::merged(JSONValue(u"text"_s), 0.25, std::nullopt),
                 (QMap<QString, JSONValue>{{u"rate_per_km"_s, JSONValue(0.25)}}));
    }

    void workChoices()
    {
        const QList<TripWork::WorkOption> options = TripWork::options(
            {{u"1"_s, u"Beta"_s}, {u"2"_s, u"alpha"_s}, {u"3"_s, u"Beta"_s}},
            {{u"t1"_s, u"Draw"_s, u"1"_s}, {u"t2"_s, u"Plan"_s, u"2"_s}, {u"t3"_s, u"Lost"_s, u"9"_s}},
            u"No project"_s, u"Whole project"_s);
        QStringList ids;
        for (const TripWork::WorkOption& option : options)
            ids.append(option.id);
        // "none" leads, then the projects by name regardless of case, each followed by its tasks.
        // The two projects named Beta keep their given order, and "t3" is dropped because its
        // project "9" is not in the list.
        QCOMPARE(ids, (QStringList{u"none"_s, u"p:2"_s, u"t:t2"_s, u"p:1"_s, u"t:t1"_s, u"p:3"_s}));
        QCOMPARE(options[2], (TripWork::WorkOption{u"t:t2"_s, u"Plan"_s, u"alpha"_s, u"2"_s, u"t2"_s}));
        QCOMPARE(options[0], (TripWork::WorkOption{u"none"_s, u"No project"_s, QString(), {}, {}}));

        QStringList found;
        // The search text is split at white space, here a no-break space too, and each word must
        // be found regardless of case and accents: "bét" in Beta and "dra" in Draw.
        for (const TripWork::WorkOption& option : TripWork::filter(options, u"\u00A0BÉT dra "_s))
            found.append(option.id);
        QCOMPARE(found, (QStringList{u"t:t1"_s}));
        // Blanks alone are no search, so the whole list comes back.
        QCOMPARE(TripWork::filter(options, u" \t "_s), options);
        QCOMPARE(TripWork::filter(options, u"aw be"_s).size(), 1);
        QVERIFY(TripWork::filter(options, u"awbe"_s).isEmpty()); // no match across title and project

        // No patch is made when the choice is what the trip already has, so nothing needs sending.
        QCOMPARE(TripWork::patch(options[0], std::nullopt, std::nullopt), std::nullopt);
        QCOMPARE(TripWork::patch(options[2], u"2"_s, u"t2"_s), std::nullopt);
        const std::optional<TripPatch> cleared = TripWork::patch(options[0], u"2"_s, std::nullopt);
        QVERIFY(cleared);
        // Clearing has to write explicit nulls; a patch that merely lacked the keys would not say
        // that they are to be emptied.
        QCOMPARE(QJsonDocument(cleared->toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"project_id":null,"task_id":null})"));
        // Going from a task to its whole project clears the task, and the unchanged project id is
        // sent along with it.
        const std::optional<TripPatch> whole = TripWork::patch(options[1], u"2"_s, u"t2"_s);
        QVERIFY(whole);
        QCOMPARE(QJsonDocument(whole->toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"project_id":"2","task_id":null})"));

        // Without a project the task's name is not shown, even though one is given.
        QCOMPARE(TripWork::text(std::nullopt, u"Task"_s, u"None"_s), u"None"_s);
        QCOMPARE(TripWork::text(QString(), std::nullopt, u"None"_s), u"None"_s);
        QCOMPARE(TripWork::text(u"Site"_s, QString(), u"None"_s), u"Site"_s);
        QCOMPARE(TripWork::text(u"Site"_s, u"Logo"_s, u"None"_s), u"Site > Logo"_s);
    }

    // A Dutch postcode followed by a house number becomes an address search; other input becomes a
    // search by name. QJsonObject keeps its keys sorted, so the expected texts list them
    // alphabetically.
    void companyQuery_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fields");
        // The outer blanks go, while the two blanks inside the name stay.
        QTest::newRow("a name") << u"  Acme  bv "_s << uR"({"kind":"company","q":"Acme  bv"})"_s;
        QTest::newRow("postcode and number")
            << u"1234ab 5"_s << uR"({"kind":"at_address","number":"5","postcode":"1234AB"})"_s;
        QTest::newRow("spaced postcode with an addition")
            << u" 1234 AB 56-a "_s
            << uR"({"addition":"A","kind":"at_address","number":"56","postcode":"1234AB"})"_s;
        // Without a house number there is no address to look up, so the postcode is searched as
        // text.
        QTest::newRow("postcode alone") << u"1234AB"_s << uR"({"kind":"company","q":"1234AB"})"_s;
        QTest::newRow("register number") << u"12345678"_s << uR"({"kind":"company","q":"12345678"})"_s;
        QTest::newRow("comma and hyphen between blanks")
            << u"1234 AB , 12 - a"_s
            << uR"({"addition":"A","kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("number straight after the postcode")
            << u"1234AB12"_s << uR"({"kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("addition straight after the number")
            << u"1234AB12bis"_s
            << uR"({"addition":"BIS","kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("a digit as addition")
            << u"1234AB 12 3"_s
            << uR"({"addition":"3","kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("the number takes every digit")
            << u"1234AB 123"_s << uR"({"kind":"at_address","number":"123","postcode":"1234AB"})"_s;
        QTest::newRow("leading zeros kept")
            << u"1234AB 0012"_s << uR"({"kind":"at_address","number":"0012","postcode":"1234AB"})"_s;
        QTest::newRow("a postcode beginning with 0")
            << u"0123ab 4"_s << uR"({"kind":"at_address","number":"4","postcode":"0123AB"})"_s;
        QTest::newRow("tabs between the parts")
            << u"1234\tAB\t12"_s << uR"({"kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("double blanks")
            << u"1234  AB  12  A"_s
            << uR"({"addition":"A","kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("other white space around")
            << u"\u3000 1234AB 12\u00A0\n"_s
            << uR"({"kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        QTest::newRow("four characters of addition")
            << u"1234AB 12 ABCD"_s
            << uR"({"addition":"ABCD","kind":"at_address","number":"12","postcode":"1234AB"})"_s;
        // An addition has at most four characters. One more and the whole input falls back to a
        // name search, with nothing cut off.
        QTest::newRow("five characters of addition")
            << u"1234AB 12 ABCDE"_s << uR"({"kind":"company","q":"1234AB 12 ABCDE"})"_s;
        QTest::newRow("two separators")
            << u"1234AB 12 -- A"_s << uR"({"kind":"company","q":"1234AB 12 -- A"})"_s;
        QTest::newRow("five digits") << u"12345AB 1"_s << uR"({"kind":"company","q":"12345AB 1"})"_s;
        QTest::newRow("a letter outside ASCII") << u"1234ÅB 1"_s << uR"({"kind":"company","q":"1234ÅB 1"})"_s;
        // U+0085 stays in the text, so the pattern for an address no longer fits. The expected
        // value is an ordinary literal because a raw one would keep the escape as six characters.
        QTest::newRow("a white space the web does not trim")
            << u"1234AB 12\u0085"_s << u"{\"kind\":\"company\",\"q\":\"1234AB 12\u0085\"}"_s;
        QTest::newRow("only white space") << u" \t "_s << uR"({"kind":"company","q":""})"_s;
    }

    void companyQuery()
    {
        QFETCH(QString, typed);
        QFETCH(QString, fields);
        QCOMPARE(QString::fromUtf8(
                     QJsonDocument(CompanyQuery::parse(typed).fields()).toJson(QJsonDocument::Compact)),
                 fields);
    }

    void registerNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("eight digits") << u"12345678"_s << true;
        QTest::newRow("with spaces around and between") << u" 1234 5678\u00A0"_s << true;
        QTest::newRow("nine digits") << u"123456789"_s << false;
        QTest::newRow("seven digits and a letter") << u"1234567a"_s << false;
        // These are decimal digits in Unicode as well, but a register number takes ASCII digits.
        QTest::newRow("other digits") << u"١٢٣٤٥٦٧٨"_s << false;
    }

    void registerNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isNumber);
        QCOMPARE(CompanyQuery::isKvkNumber(typed), isNumber);
    }

    void whiteSpaceAsTheWebKnowsIt()
    {
        QCOMPARE(JS::trim(u"\u3000\uFEFF a b \u2028\t"_s), u"a b"_s);
        QCOMPARE(JS::trim(u"\u200B x"_s), u"\u200B x"_s); // a zero-width space is no white space
        QCOMPARE(JS::trim(u"  "_s), QString());
        // Unlike trim(), this removes the white space between characters too.
        QCOMPARE(JS::withoutWhiteSpace(u" 12 34\u00A056 "_s), u"123456"_s);

        QCOMPARE(JS::positive(JSONValue(0.3)), 0.3);
        // With a comma as decimal sign the dot groups thousands, so the value is 1250.5.
        QCOMPARE(JS::positive(JSONValue(u" 1.250,5 "_s)), 1250.5);
        QCOMPARE(JS::positive(JSONValue(u" \u3000"_s)), std::nullopt);
        QCOMPARE(JS::positive(JSONValue(0.0)), std::nullopt);
        // A boolean is not read as the number 1.
        QCOMPARE(JS::positive(JSONValue(true)), std::nullopt);
        QCOMPARE(JS::positive(std::nullopt), std::nullopt);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc writes for it is included below;
// without it the test would not link.
VORNELO_TEST_GUILESS_MAIN(TripRulesTest)
#include "tst_triprules.moc"
