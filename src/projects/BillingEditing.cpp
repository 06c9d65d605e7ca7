/*
 * Changes the travel part of a billing in place and works out the amounts and VAT notes shown with
 * it. The travel setters edit single keys of the stored object, so what else it holds survives.
 * Amounts come from the Earnings functions; the design's percent is passed in by the caller, who
 * can get it from designVatPercent(). Wherever both exist, the billing's own VAT rate goes before
 * the design's.
 */
#include "projects/BillingEditing.h"

#include "pricing/Earnings.h"
#include "pricing/NumberTexts.h"
#include "pricing/Vat.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TextFill.h"

using namespace Qt::StringLiterals;

namespace BillingEditing {

const QList<UnitPreset>& unitPresets()
{
    static const QList<UnitPreset> presets{
        {u"m2"_s, u"vierkante meter"_s},
        {u"m1"_s, u"strekkende meter"_s},
        {u"m3"_s, u"kubieke meter"_s},
        {u"stuk"_s, u"per stuk"_s},
        {u"punt"_s, u"per punt"_s},
        {u"uur"_s, u"per uur"_s},
        {u"dag"_s, u"per dag"_s},
        {u"km"_s, u"kilometer"_s},
        {u"ton"_s, u"ton"_s},
        {u"kg"_s, u"kilo"_s},
        {u"woord"_s, u"woord"_s},
        {u"pagina"_s, u"pagina"_s},
        {u"regel"_s, u"regel"_s},
        {u"post"_s, u"post"_s},
        {u"foto"_s, u"foto"_s},
    };
    return presets;
}

void setTravelMode(Billing& billing, Travel::Mode mode, Travel::Mode shown)
{
    // Choosing the mode already on screen must neither create a travel object nor rewrite the
    // stored one.
    if (mode == shown)
        return;
    if (mode == Travel::Mode::none) {
        billing.travel.reset();
        return;
    }
    const QString modeText = toRaw(mode);
    TravelBilling travel = billing.travel.value_or(TravelBilling{{{u"mode"_s, JSONValue(modeText)}}});
    const JSONValue current = travel.fields.value(u"mode"_s);
    // A missing or non-text mode counts as "none", so choosing another mode also drops a rate
    // stored beside it. A newly made object already has the chosen mode and no rate, so nothing is
    // removed from it.
    const QString currentText = current.string() ? *current.string() : u"none"_s;
    travel.fields.insert(u"mode"_s, JSONValue(modeText));
    if (currentText != modeText)
        travel.fields.remove(u"rate"_s);
    billing.travel = travel;
}

std::optional<double> travelRate(const Billing& billing)
{
    if (!billing.travel)
        return std::nullopt;
    return Travel::rateOf(*billing.travel);
}

void setTravelRate(Billing& billing, std::optional<double> rate)
{
    if (!billing.travel)
        return;
    if (rate)
        billing.travel->fields.insert(u"rate"_s, JSONValue(*rate));
    else
        billing.travel->fields.remove(u"rate"_s);
}

Breakdown breakdown(const Billing& billing, qint64 trackedSeconds, double legacyRate,
                    const std::optional<double>& designPercent)
{
    Breakdown figures;
    figures.net = Earnings::amount(billing, trackedSeconds, legacyRate);
    const double percent = Earnings::chargedPercent(billing.vat_rate, designPercent);
    // At 0 percent the VAT keeps its default of 0 and gross equals net. A net of 200 at 21 percent
    // gives 42 VAT and 242 gross.
    if (percent > 0)
        figures.vat = percent / 100 * figures.net;
    figures.gross = figures.net + figures.vat;
    return figures;
}

std::optional<double> designVatPercent(const AppStore& store)
{
    const std::optional<InvoiceTemplate> active = store.invoices().activeInvoiceTemplate();
    // The pointer refers to the local optional, which lives until the call has returned.
    return Earnings::designVatPercent(active ? &*active : nullptr);
}

QString designVatNote(double designPercent)
{
    return TextFill::printfStyle(Loc::shared().t(u"billing.vatFromDesign"_s),
                                 {Earnings::formatPercent(designPercent) + u'%'});
}

bool followsDesignVat(const Billing& billing, const std::optional<double>& designPercent)
{
    // Tests whether a rate is present, not its value: a stored 0 means "No VAT" and does not
    // follow the design.
    return !billing.vat_rate && designPercent;
}

std::optional<QString> vatChoiceNote(const Billing& billing, const std::optional<double>& designPercent)
{
    if (billing.vat_rate)
        return std::nullopt;
    if (designPercent)
        return designVatNote(*designPercent);
    return Loc::shared().t(u"billing.vatFromDesignNone"_s);
}

bool showsNetNote(const Billing& billing, qint64 trackedSeconds)
{
    return (billing.model == BillingModel::hourly || billing.model == BillingModel::daily) &&
           trackedSeconds == 0;
}

} // namespace BillingEditing
