#pragma once

#include "records/Billing.h"
#include "trips/Travel.h"

#include <QList>
#include <QString>

#include <optional>

class AppStore;

// The changes the billing editor makes to a billing and the figures it
// shows under it.
namespace BillingEditing {

// A unit offered as a chip: its code and a hint (Dutch in every language).
struct UnitPreset
{
    QString code;
    QString hint;
};

// The fifteen units, in the order offered.
const QList<UnitPreset>& unitPresets();

// Applies a travel mode chosen while `shown` was shown: nothing for the same
// mode; no travel object for none; else the object (or a new one) with the
// new mode, without its rate when the mode changed. Other keys stay.
void setTravelMode(Billing& billing, Travel::Mode mode, Travel::Mode shown);

// The travel rate as the rate field shows it: a number, or a text read as a
// typed number; none for anything else.
std::optional<double> travelRate(const Billing& billing);

// Stores the rate as a number, or removes it; nothing without a travel object.
void setTravelRate(Billing& billing, std::optional<double> rate);

// The figures under the editor: the net amount for the tracked time, extras
// included; the VAT an invoice charges on it (the billing's own rate, else
// `designPercent`, the one the invoice design names); and both together.
struct Breakdown
{
    double net = 0;
    double vat = 0;
    double gross = 0;

    bool operator==(const Breakdown&) const = default;
};
Breakdown breakdown(const Billing& billing, qint64 trackedSeconds, double legacyRate,
                    const std::optional<double>& designPercent = std::nullopt);

// The VAT percent named by the invoice design that new invoices start with
// (the composer's first choice); none without a design or a rate in it.
std::optional<double> designVatPercent(const AppStore& store);

// Whether the billing's VAT follows the invoice design: it has no rate of
// its own and the design names one.
bool followsDesignVat(const Billing& billing, const std::optional<double>& designPercent);
// What such a billing shows about its VAT, in the interface language.
QString designVatNote(double designPercent);
// What the editor's VAT choice says under it: for a billing without a rate
// of its own, the rate of the invoice design it follows, or that the design
// names none yet; nothing for a billing with a rate (or "No VAT") of its own.
std::optional<QString> vatChoiceNote(const Billing& billing, const std::optional<double>& designPercent);

// Whether the note on time-based pricing shows: an hourly or daily billing
// priced on no tracked time.
bool showsNetNote(const Billing& billing, qint64 trackedSeconds);

} // namespace BillingEditing
