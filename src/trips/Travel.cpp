#include "trips/Travel.h"

#include "earnings/Earnings.h"
#include "records/MoneyInput.h"

#include <cmath>

namespace Travel {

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
    const JSONValue modeValue = travel.fields.value(QStringLiteral("mode"));
    const QString* mode = modeValue.string();
    Setting setting;
    if (mode && *mode == QLatin1String("per_km"))
        setting.mode = Mode::perKm;
    else if (mode && *mode == QLatin1String("per_trip"))
        setting.mode = Mode::perTrip;
    else
        return {};
    setting.rate = rateOf(travel);
    const JSONValue label = travel.fields.value(QStringLiteral("label"));
    if (const QString* text = label.string())
        setting.label = *text;
    return setting;
}

QList<Trip> tripsToBill(const QList<Trip>& trips, const QString& projectId, const QSet<QString>& billed)
{
    QList<Trip> chargeable;
    for (const Trip& trip : trips) {
        if (trip.project_id == projectId && trip.kind == QLatin1String("business") && trip.billable &&
            trip.ended_at && !billed.contains(trip.id))
            chargeable.append(trip);
    }
    return chargeable;
}

double kilometres(qint64 metres)
{
    return double((metres + 50) / 100) / 10.0;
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
        metres += trip.distance_m;
        ids.append(trip.id);
    }
    const double km = kilometres(metres);
    const int count = int(trips.size());
    const QString description = labels.describe ? labels.describe(count, formatKm(km)) : QString();

    if (setting.mode == Mode::perKm) {
        double rate = defaultRatePerKm;
        if (setting.rate)
            rate = *setting.rate;
        else if (profileRatePerKm && std::isfinite(*profileRatePerKm) && *profileRatePerKm >= 0)
            rate = *profileRatePerKm;
        if (rate == 0 || km == 0.0)
            return std::nullopt;
        return Line{labels.title, description, km, labels.km, rate, round2(rate * km), ids};
    }
    if (!setting.rate)
        return std::nullopt;
    const double rate = *setting.rate;
    return Line{labels.title, description, double(count), labels.trip, rate, round2(rate * count), ids};
}

} // namespace Travel
