#include "design/DesignSamples.h"

#include "invoices/StyleBrand.h"
#include "records/Clock.h"
#include "records/MoneyRounding.h"
#include "text/FeatureTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 cardPeriodSeconds = 14 * 86400;
constexpr int routePeriodDays = 14;
constexpr double samplePercent = 21.0;

DraftLine hoursLine(const QString& title, double hours, double rate, double amount)
{
    DraftLine line;
    line.title = title;
    line.hours = hours;
    line.rate = rate;
    line.amount = amount;
    line.unit = u"h"_s;
    line.included = true;
    return line;
}

// A route sample's period: 14 calendar days back in the user's own calendar,
// so the start keeps now's wall-clock time across a change of clocks.
InvoiceDraft routeDraft(const QString& projectName, const QString& currency, const QString& prose)
{
    const QDateTime now = Clock::now();
    InvoiceDraft draft;
    draft.projectName = projectName;
    draft.from = now.toLocalTime().addDays(-routePeriodDays);
    draft.to = now;
    draft.currency = currency;
    draft.prose = prose;
    return draft;
}

} // namespace

namespace DesignSamples {

InvoiceDraft cardDraft()
{
    const QDateTime now = Clock::now();
    InvoiceDraft draft;
    draft.projectName = u"Voorbeeldproject"_s;
    draft.from = now.addSecs(-cardPeriodSeconds);
    draft.to = now;
    draft.currency = u"EUR"_s;
    draft.lines = {hoursLine(u"Onderhoud · maart"_s, 10, 65, 650)};
    return draft;
}

QString sampleCurrency(const std::optional<Profile>& profile)
{
    if (profile && profile->currency)
        return *profile->currency;
    return u"EUR"_s;
}

InvoiceDraft sampleDraft(const std::optional<Profile>& profile, const QString& lang)
{
    const auto text = [&lang](const QString& key) { return designSampleText(key, lang); };
    InvoiceDraft draft =
        routeDraft(text(u"sampleProject"_s), sampleCurrency(profile), text(u"sampleProse"_s));
    draft.lines = {hoursLine(text(u"sampleLineDesign"_s), 8, 100, 800),
                   hoursLine(text(u"sampleLineBuild"_s), 12, 100, 1200)};
    return draft;
}

InvoiceDraft previewDraft(const QString& currency)
{
    InvoiceDraft draft =
        routeDraft(u"Voorbeeld project"_s, currency,
                   u"Bedankt voor de opdracht. Hieronder de uitsplitsing van het opgeleverde werk."_s);
    draft.lines = {hoursLine(u"Strategie & ontwerp"_s, 6, 100, 600),
                   hoursLine(u"Implementatie"_s, 14, 100, 1400)};
    return draft;
}

InvoiceMetadata previewMetadata()
{
    const QDateTime now = Clock::now();
    InvoiceMetadata metadata;
    metadata.number = u"2026-0001"_s;
    metadata.issued = now;
    metadata.due = now.toLocalTime().addDays(14);
    metadata.clientName = u"Voorbeeld B.V."_s;
    metadata.clientAddress = u"Kalverstraat 1\n1012 NX Amsterdam"_s;
    metadata.vatRate = samplePercent;
    metadata.vatAmount = sampleVat(cardDraft());
    return metadata;
}

double sampleVat(const InvoiceDraft& draft)
{
    return round2(draft.totalAmount() * samplePercent / 100);
}

BrandProfile brandProfile(const std::optional<InvoiceStyle>& style)
{
    // The stored style's brand, without its logo: the style cards draw none.
    BrandProfile profile = styleBrand(style);
    profile.logoDataURI.reset();
    return profile;
}

InvoiceLayout resolvedTemplate(const std::optional<InvoiceStyle>& style)
{
    return InvoiceLayouts::resolved(style);
}

} // namespace DesignSamples
