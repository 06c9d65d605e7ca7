#pragma once

#include "records/Billing.h"
#include "trips/Travel.h"

#include <QList>
#include <QString>

#include <optional>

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
// included; the VAT on it when a rate above 0 is set; and both together.
struct Breakdown
{
    double net = 0;
    double vat = 0;
    double gross = 0;

    bool operator==(const Breakdown&) const = default;
};
Breakdown breakdown(const Billing& billing, qint64 trackedSeconds, double legacyRate);

// Whether the note on time-based pricing shows: an hourly or daily billing
// priced on no tracked time.
bool showsNetNote(const Billing& billing, qint64 trackedSeconds);

} // namespace BillingEditing
