#include "design/views/DesignSample.h"

#include "records/Clock.h"
#include "store/AppStore.h"

using namespace Qt::Literals::StringLiterals;
using Route = BrandDesignRules::Route;

namespace {

DraftLine sampleLine(const QString& title, double hours)
{
    DraftLine line;
    line.title = title;
    line.hours = hours;
    line.rate = 100;
    line.amount = hours * 100;
    line.unit = u"h"_s;
    line.included = true;
    return line;
}

InvoiceDraft sampleDraft(Route route, const QString& currency, const QDateTime& now)
{
    InvoiceDraft draft;
    // Fourteen calendar days back keeps the wall-clock time across a change
    // to or from daylight saving time.
    draft.from = now.toLocalTime().addDays(-14);
    draft.to = now;
    draft.currency = currency;
    if (route == Route::pdfUpload) {
        draft.projectName = u"Sample project"_s;
        draft.lines = {sampleLine(u"Design work"_s, 8), sampleLine(u"Front-end build"_s, 12)};
        draft.prose = u"Thank you for the project. Below is the breakdown of the work delivered. "
                      u"Payment terms 14 days from today."_s;
    } else {
        draft.projectName = u"Voorbeeld project"_s;
        draft.lines = {sampleLine(u"Strategie & ontwerp"_s, 6), sampleLine(u"Implementatie"_s, 14)};
        draft.prose = u"Bedankt voor de opdracht. Hieronder de uitsplitsing van het opgeleverde werk."_s;
    }
    return draft;
}

InvoiceMetadata sampleMetadata(Route route, const QDateTime& now)
{
    InvoiceMetadata metadata;
    metadata.number = DesignSample::sampleNumber(route);
    metadata.issued = now;
    metadata.due = now.toLocalTime().addDays(14);
    metadata.clientName = u"Voorbeeld Cliënt BV"_s;
    metadata.clientAddress =
        u"t.a.v. Voorbeeld Contactpersoon\nKalverstraat 1\n1012 NX Amsterdam\nNederland"_s;
    // Fixed figures of the sample, not computed from its lines.
    metadata.vatRate = 21.0;
    metadata.vatAmount = 136.5;
    return metadata;
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The style a route's preview renders: the company data as typed (empty
// texts left out), the accent and the banner switch; the upload route adds
// its palette and layout, the website route passes colours through the brand.
InvoiceStyle previewStyle(Route route, const BrandDesign& design)
{
    InvoiceStyle style;
    style.company = unlessEmpty(design.company);
    style.address = unlessEmpty(design.address);
    style.email = unlessEmpty(design.email);
    style.website = unlessEmpty(design.website);
    style.phone = unlessEmpty(design.phone);
    style.kvk = unlessEmpty(design.kvk);
    style.btw = unlessEmpty(design.btw);
    style.iban = unlessEmpty(design.iban);
    style.bank_name = unlessEmpty(design.bankName);
    style.accent_hex = design.accentHex;
    style.header_dark = design.headerDark;
    style.footer = unlessEmpty(design.footer);
    if (route == Route::pdfUpload) {
        style.palette_ink = design.inkHex;
        style.palette_paper = design.paperHex;
        style.palette_muted = design.mutedHex;
        style.palette_border = design.borderHex;
        style.palette_banner = design.bannerHex;
        style.html_template = InvoiceLayouts::rawName(design.layout);
    }
    return style;
}

BrandProfile previewBrand(Route route, const BrandDesign& design)
{
    BrandProfile brand;
    brand.palette.accent = design.accentHex;
    brand.palette.ink = design.inkHex;
    brand.palette.paper = design.paperHex;
    brand.palette.muted = design.mutedHex;
    brand.palette.border = design.borderHex;
    if (route == Route::pdfUpload) {
        brand.palette.bannerBg = design.bannerHex;
    } else {
        brand.palette.bannerBg = unlessEmpty(design.bannerHex);
        brand.fonts.display = unlessEmpty(design.displayFont);
        brand.fonts.body = unlessEmpty(design.bodyFont);
        brand.logoDataURI = unlessEmpty(design.logoDataURI);
    }
    return brand;
}

} // namespace

namespace DesignSample {

QString currencyOf(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    if (profile && profile->currency)
        return *profile->currency;
    return u"EUR"_s;
}

QString sampleNumber(Route route)
{
    return route == Route::pdfUpload ? u"2026-0001"_s : u"210326-0001"_s;
}

InvoiceRenderInputs previewInputs(Route route, const BrandDesign& design, const QString& currency)
{
    const QDateTime now = Clock::now();
    InvoiceRenderInputs inputs;
    inputs.draft = sampleDraft(route, currency, now);
    inputs.style = previewStyle(route, design);
    inputs.brand = previewBrand(route, design);
    inputs.layout = design.layout;
    inputs.customHTML = unlessEmpty(design.customTemplateHTML);
    inputs.currency = currency;
    inputs.metadata = sampleMetadata(route, now);
    return inputs;
}

} // namespace DesignSample
