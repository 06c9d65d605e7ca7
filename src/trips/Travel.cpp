/*
 * Turns the trips of projects into mileage lines for an invoice. composer narrows the trips to
 * charging projects and the period, then hands them to linesForInvoice, which reads each project's
 * setting with of, picks its trips with tripsToBill and prices them with line. A project without a
 * known mode or a chargeable line drops out of the result without an error. Distances pass through
 * tenthsOfKm, so the quantity and the amount of a per-kilometre line rest on the same rounding.
 * Nothing is kept between calls.
 */
#include "trips/Travel.h"

#include "pricing/Earnings.h"
#include "records/IsoDate.h"
#include "records/MoneyInput.h"
#include "trips/JSText.h"

#include <cmath>

namespace {

// Integer division rounds half up: 1249 m gives 1299 / 100 = 12 and 1250 m gives 1300 / 100 = 13.
// A negative distance becomes 0 first.
qint64 tenthsOfKm(qint64 metres)
{
    return (std::max<qint64>(metres, 0) + 50) / 100;
}

} // namespace

namespace Travel {

// Does not filter on sign or size, unlike of(): a stored 0 or -1 comes back as that number.
std::optional<double> rateOf(const TravelBilling& travel)
{
    const auto found = travel.fields.constFind(QStringLiteral("rate"));
    if (found == travel.fields.cend())
        return std::nullopt;
    if (const std::optional<double> number = found->number())
        return number;
    if (const QString* text = found->string())
        return MoneyInput::parseDecimal(*text);
    return std::nullopt;
}

Setting of(const std::optional<Billing>& billing)
{
    if (!billing || !billing->travel)
        return {};
    const TravelBilling& travel = *billing->travel;
    // Held in a local because `mode` points at the text inside it.
    const JSONValue modeValue = travel.fields.value(QStringLiteral("mode"));
    const QString* mode = modeValue.string();
    Setting setting;
    // Without a known mode the blank setting is returned, so a stored rate or label has no effect
    // on its own.
    if (mode && *mode == QLatin1String("per_km"))
        setting.mode = Mode::perKm;
    else if (mode && *mode == QLatin1String("per_trip"))
        setting.mode = Mode::perTrip;
    else
        return {};
    // An unset rate means different things to line(): per kilometre it falls back on the profile's
    // or default rate, per trip it gives no line at all.
    const auto rate = travel.fields.constFind(QStringLiteral("rate"));
    if (rate != travel.fields.cend())
        setting.rate = JS::positive(*rate);
    const JSONValue label = travel.fields.value(QStringLiteral("label"));
    if (const QString* text = label.string(); text && !JS::trim(*text).isEmpty())
        setting.label = JS::trim(*text);
    return setting;
}

QList<Trip> tripsToBill(const QList<Trip>& trips, const QString& projectId, const QSet<QString>& billed)
{
    QList<Trip> chargeable;
    for (const Trip& trip : trips) {
        // project_id is optional, and an unset one equals no id, so a trip without a project is
        // never charged here.
        if (trip.project_id == projectId && trip.kind == QLatin1String("business") && trip.billable &&
            trip.ended_at && !billed.contains(trip.id))
            chargeable.append(trip);
    }
    return chargeable;
}

double kilometres(qint64 metres)
{
    return double(tenthsOfKm(metres)) / 10.0;
}

QString defaultFormatKm(double km)
{
    return QString::number(km, 'f', 1);
}

std::optional<Line> line(const QList<Trip>& trips, const Setting& setting,
                         std::optional<double> profileRatePerKm, const Labels& labels,
                         const std::function<QString(double)>& formatKm)
{
    if (setting.mode == Mode::none || trips.isEmpty())
        return std::nullopt;
    qint64 metres = 0;
    QStringList ids;
    for (const Trip& trip : trips) {
        // The metres are summed before rounding. Three trips of 140 m make 420 m, so 0.4 km, where
        // rounding each trip first would give 0.3 km.
        metres += trip.distance_m;
        ids.append(trip.id);
    }
    const qint64 tenths = tenthsOfKm(metres);
    const double km = double(tenths) / 10.0;
    const int count = int(trips.size());
    const QString title = setting.label.value_or(labels.title);
    // An empty std::function throws when called, hence the test. formatKm is called only when a
    // description is wanted, and must then be callable.
    const QString description = labels.describe ? labels.describe(count, formatKm(km)) : QString();

    if (setting.mode == Mode::perKm) {
        // The first usable rate wins: setting, profile, default. A profile rate of 0 counts as
        // usable, so it ends in no line rather than in the default rate.
        double rate = defaultRatePerKm;
        if (setting.rate)
            rate = *setting.rate;
        else if (profileRatePerKm && std::isfinite(*profileRatePerKm) && *profileRatePerKm >= 0)
            rate = *profileRatePerKm;
        // Comparing whole tenths makes the limit exact: a total of 49 m is 0 tenths and gives no
        // line, 50 m is 1 tenth and is charged.
        if (rate == 0 || tenths == 0)
            return std::nullopt;
        // The amount comes from the rounded distance that the line shows, not from the raw metres.
        // For 12340 m at 0.23 that is 123 tenths, 12.3 km, and 123 * 0.23 / 10 = 2.829 before
        // round2.
        return Line{title, description, km, labels.km, rate, round2(double(tenths) * rate / 10.0), ids};
    }
    // The profile's rate is a price per kilometre, so it cannot stand in for a missing price per
    // trip.
    if (!setting.rate)
        return std::nullopt;
    const double rate = *setting.rate;
    // Distance plays no part here: three trips at 5 give 15, even when one of them has a distance
    // of 0.
    return Line{title, description, double(count), labels.trip, rate, round2(rate * count), ids};
}

QList<InvoiceLine> linesForInvoice(const QList<ProjectForTravel>& projects, const QList<Trip>& trips,
                                   const QSet<QString>& billed, std::optional<double> profileRatePerKm,
                                   const Labels& labels, bool prefixProject,
                                   const std::function<QString(double)>& formatKm)
{
    QList<InvoiceLine> lines;
    for (const ProjectForTravel& project : projects) {
        const Setting setting = of(project.billing);
        if (setting.mode == Mode::none)
            continue;
        const std::optional<Line> mileage =
            line(tripsToBill(trips, project.id, billed), setting, profileRatePerKm, labels, formatKm);
        if (!mileage)
            continue;
        // Stays unset when the project has no rate or one that is not finite, so NaN or infinity
        // never reaches the invoice line.
        std::optional<double> vatRate;
        if (project.billing && project.billing->vat_rate && std::isfinite(*project.billing->vat_rate))
            vatRate = project.billing->vat_rate;
        Earnings::BuiltLine built;
        built.kind = Earnings::BuiltLine::Kind::travel;
        // `label` keeps the plain title, while `title` may carry the project's name in front.
        built.label = mileage->title;
        built.title = prefixProject ? project.name + QStringLiteral(" · ") + mileage->title : mileage->title;
        built.description = mileage->description;
        built.quantity = mileage->quantity;
        built.unit = mileage->unit;
        built.unitPrice = mileage->unitPrice;
        built.amount = mileage->amount;
        // composer() cuts this prefix off again to find the project id, so the two must change
        // together.
        built.unitKey = QStringLiteral("travel:") + project.id;
        built.vatRate = vatRate;
        lines.append({built, mileage->tripIds});
    }
    return lines;
}

Composer composer(const QList<ProjectForTravel>& projects, const QSet<QString>& selectedProjectIds,
                  const QSet<QString>& skipped, const QList<Trip>& trips, const Earnings::TimeWindow& period,
                  const QSet<QString>& billed, std::optional<double> profileRatePerKm, const Labels& labels,
                  const std::function<QString(double)>& formatKm)
{
    // Collected first so that the end time is parsed only for trips of projects that charge
    // travel.
    QSet<QString> charging;
    for (const ProjectForTravel& project : projects) {
        if (of(project.billing).mode != Mode::none)
            charging.insert(project.id);
    }
    QList<Trip> inPeriod;
    for (const Trip& trip : trips) {
        if (!trip.project_id || !charging.contains(*trip.project_id))
            continue;
        // The end decides the period: a trip that starts before midnight and ends after it belongs
        // to the later day. A trip with no readable end is left out.
        const std::optional<QDateTime> end = isoDate(trip.ended_at);
        if (end && period.contains(*end))
            inPeriod.append(trip);
    }
    // Lines are built for all charging projects, selected or not, so byProject also holds those
    // that are skipped or not selected.
    Composer result;
    for (const InvoiceLine& line :
         linesForInvoice(projects, inPeriod, billed, profileRatePerKm, labels, true, formatKm))
        result.byProject.insert(line.line.unitKey.mid(qsizetype(strlen("travel:"))), line);
    // The hash has no order of its own, so walking `projects` again puts the chosen lines in
    // project order.
    for (const ProjectForTravel& project : projects) {
        if (selectedProjectIds.contains(project.id) && !skipped.contains(project.id) &&
            result.byProject.contains(project.id))
            result.lines.append(result.byProject.value(project.id));
    }
    return result;
}

} // namespace Travel
