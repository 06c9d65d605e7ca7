#pragma once

#include "pricing/InvoiceLines.h"
#include "records/Billing.h"
#include "records/RawEnum.h"
#include "records/Trip.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How a project charges travel and what its trips add to an invoice. A
// project's billing holds its travel charging as a free object: "mode"
// ("per_km" or "per_trip"), "rate" (a number, or a number written as text)
// and "label". A project that charges no travel has no such object.
namespace Travel {

enum class Mode { none, perKm, perTrip };

// A project's travel charging.
struct Setting
{
    Mode mode = Mode::none;
    std::optional<double> rate;
    std::optional<QString> label;

    bool operator==(const Setting&) const = default;
};

// The travel charging of a project's billing; none without a billing, a
// travel object or a known mode. The label is trimmed (blank gives none);
// the rate is kept only when it is a positive number.
Setting of(const std::optional<Billing>& billing);

// The rate stored under "rate": a JSON number, or a text read as a typed
// number; none for anything else.
std::optional<double> rateOf(const TravelBilling& travel);

// The project's finished, billable business trips that are not in `billed`, in list order.
QList<Trip> tripsToBill(const QList<Trip>& trips, const QString& projectId, const QSet<QString>& billed);

// The words of a mileage line.
struct Labels
{
    QString title;
    QString km;
    QString trip;
    // A trip count and a kilometre text to the line's description.
    std::function<QString(int count, const QString& km)> describe;
};

// One mileage line of an invoice.
struct Line
{
    QString title;
    QString description;
    double quantity = 0;
    QString unit;
    double unitPrice = 0;
    double amount = 0;
    QStringList tripIds;

    bool operator==(const Line&) const = default;
};

// The rate per kilometre of a project that does not set one.
constexpr double defaultRatePerKm = 0.23;

// Kilometres of a distance in metres: rounded half up to whole hundreds of metres.
double kilometres(qint64 metres);

// Kilometres with one decimal and a point.
QString defaultFormatKm(double km);

// The mileage line of the trips, or none when nothing is charged: no trips,
// no mode, a per-kilometre rate of 0 or a distance of 0.0 km, or a per-trip
// setting without a rate. Per kilometre the rate is the setting's, else the
// profile's (when finite and not negative), else the default rate.
std::optional<Line> line(const QList<Trip>& trips, const Setting& setting,
                         std::optional<double> profileRatePerKm, const Labels& labels,
                         const std::function<QString(double)>& formatKm = defaultFormatKm);

// What the travel lines of one project need.
struct ProjectForTravel
{
    QString id;
    QString name;
    std::optional<Billing> billing;
};

// A mileage line as an invoice line, with the trips it covers.
struct InvoiceLine
{
    Earnings::BuiltLine line;
    QStringList tripIds;

    bool operator==(const InvoiceLine&) const = default;
};

// At most one travel line per project, in project order, over the project's
// trips that can be charged. With `prefixProject` each title starts with the
// project's name and " · ". The unit key is "travel:" and the project id.
QList<InvoiceLine> linesForInvoice(const QList<ProjectForTravel>& projects, const QList<Trip>& trips,
                                   const QSet<QString>& billed, std::optional<double> profileRatePerKm,
                                   const Labels& labels, bool prefixProject,
                                   const std::function<QString(double)>& formatKm = defaultFormatKm);

// The travel part of an invoice being composed.
struct Composer
{
    QHash<QString, InvoiceLine> byProject; // every charging project's line
    QList<InvoiceLine> lines;              // the lines that go on the invoice
};

// The travel lines of the trips that ended within the period; `lines` holds
// those of the selected projects that are not skipped.
Composer composer(const QList<ProjectForTravel>& projects, const QSet<QString>& selectedProjectIds,
                  const QSet<QString>& skipped, const QList<Trip>& trips, const Earnings::TimeWindow& period,
                  const QSet<QString>& billed, std::optional<double> profileRatePerKm, const Labels& labels,
                  const std::function<QString(double)>& formatKm = defaultFormatKm);

} // namespace Travel

template <>
struct RawValues<Travel::Mode>
{
    static constexpr std::array table{std::pair{Travel::Mode::none, "none"},
                                      std::pair{Travel::Mode::perKm, "per_km"},
                                      std::pair{Travel::Mode::perTrip, "per_trip"}};
};
