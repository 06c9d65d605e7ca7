/*
 * Assembles the made-up invoice that a design route renders. The route decides the draft, the
 * style and brand lookups and the invoice number, while the layout and any custom template come
 * from the design itself. The draft is completed first, because the VAT amount in the metadata is
 * calculated from it.
 */
#include "design/views/DesignSample.h"

#include "design/BrandStyles.h"
#include "design/DesignSamples.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "text/Loc.h"

using namespace Qt::Literals::StringLiterals;
using Route = BrandDesignRules::Route;

namespace {

InvoiceMetadata sampleMetadata(Route route, const QDateTime& now, const InvoiceDraft& draft)
{
    InvoiceMetadata metadata;
    metadata.number = DesignSample::sampleNumber(route);
    metadata.issued = now;
    // Days are added in local time, so the time of day holds across a clock change: issued 20
    // March at 10:00, due 3 April at 10:00.
    metadata.due = now.toLocalTime().addDays(14);
    metadata.clientName = u"Voorbeeld Cliënt BV"_s;
    metadata.clientAddress =
        u"t.a.v. Voorbeeld Contactpersoon\nKalverstraat 1\n1012 NX Amsterdam\nNederland"_s;
    metadata.vatRate = 21.0;
    metadata.vatAmount = DesignSamples::sampleVat(draft);
    return metadata;
}

// Turns an empty template into "none". The inspector's label treats any present string, even an
// empty one, as an AI-made template.
std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

namespace DesignSample {

QString currencyOf(const AppStore& store)
{
    return DesignSamples::sampleCurrency(store.profile());
}

QString sampleNumber(Route route)
{
    return route == Route::pdfUpload ? u"2026-0001"_s : u"210326-0001"_s;
}

InvoiceRenderInputs previewInputs(Route route, const BrandDesign& design, const QString& currency)
{
    const QDateTime now = Clock::now();
    InvoiceRenderInputs inputs;
    const bool upload = route == Route::pdfUpload;
    if (upload) {
        // The upload sample in the currency already taken from the profile.
        inputs.draft = DesignSamples::sampleDraft(std::nullopt, Loc::currentCode());
        // The draft was made without a profile, so its currency is replaced here to agree with
        // inputs.currency.
        inputs.draft.currency = currency;
    } else {
        inputs.draft = DesignSamples::previewDraft(currency);
    }
    inputs.style = upload ? BrandStyles::currentExtractedStyle(design) : BrandStyles::styleNow(design);
    inputs.brand = upload ? BrandStyles::uploadBrandNow(design) : BrandStyles::brandNow(design);
    inputs.layout = design.shownLayout();
    inputs.customHTML = unlessEmpty(design.customTemplateHTML);
    inputs.currency = currency;
    // Reads the finished draft, so it must stay below the branch that fills it.
    inputs.metadata = sampleMetadata(route, now, inputs.draft);
    return inputs;
}

} // namespace DesignSample
