#include "design/BrandDesign.h"

using namespace Qt::Literals::StringLiterals;

BrandDesign BrandDesign::forUpload()
{
    BrandDesign design;
    design.accentHex = BrandDesignRules::defaultAccent();
    design.inkHex = u"#0E0E0E"_s;
    design.paperHex = u"#FFFFFF"_s;
    design.mutedHex = u"#6C6C6C"_s;
    design.borderHex = u"#E5E5E5"_s;
    design.bannerHex = u"#1B1F25"_s;
    design.displayFont = u"Inter"_s;
    design.bodyFont = u"Inter"_s;
    design.layout = InvoiceLayout::signatureEditorial;
    return design;
}

BrandDesign BrandDesign::forWebsite()
{
    BrandDesign design;
    design.accentHex = BrandDesignRules::defaultAccent();
    design.inkHex = u"#0C0A08"_s;
    design.paperHex = u"#FFFFFF"_s;
    design.mutedHex = u"#5B5347"_s;
    design.borderHex = u"#E5DDC9"_s;
    design.layout = InvoiceLayout::boldDark;
    design.layoutBeforeAI = InvoiceLayout::boldDark;
    return design;
}

InvoiceLayout BrandDesign::shownLayout() const
{
    if (layout == InvoiceLayout::aiCustom && customTemplateHTML.isEmpty())
        return layoutBeforeAI;
    return layout;
}

void BrandDesign::useLayout(InvoiceLayout chosen)
{
    if (chosen != InvoiceLayout::aiCustom)
        layoutBeforeAI = chosen;
    layout = chosen;
}

void BrandDesign::removeAITemplate()
{
    customTemplateHTML.clear();
    layout = shownLayout();
}

void BrandDesign::useAITemplate(const QString& html)
{
    if (layout != InvoiceLayout::aiCustom)
        layoutBeforeAI = layout;
    layout = InvoiceLayout::aiCustom;
    customTemplateHTML = html;
}

namespace BrandDesignRules {

bool atTemplateLimit(const QList<InvoiceTemplate>& templates)
{
    return templates.size() >= templateMaximum;
}

QString defaultAccent()
{
    return u"#E8761A"_s;
}

Route routeOf(const InvoiceTemplate& invoiceTemplate)
{
    const bool hasSource = invoiceTemplate.source_path && !invoiceTemplate.source_path->isEmpty();
    return hasSource ? Route::pdfUpload : Route::websiteScan;
}

QString layoutDisplayName(InvoiceLayout layout)
{
    switch (layout) {
    case InvoiceLayout::aiCustom:
        return u"AI Recreation"_s;
    case InvoiceLayout::lightMinimalAccent:
        return u"Clean Minimal"_s;
    case InvoiceLayout::editorialMono:
        return u"Editorial Serif"_s;
    case InvoiceLayout::modernRibbon:
        return u"Modern Ribbon"_s;
    case InvoiceLayout::signatureEditorial:
        return u"Signature"_s;
    case InvoiceLayout::boldDark:
        return u"Bold Dark"_s;
    case InvoiceLayout::editorial:
        return u"Editorial"_s;
    case InvoiceLayout::pastelModern:
        return u"Pastel Modern"_s;
    case InvoiceLayout::minimalistMono:
        return u"Minimalist Mono"_s;
    }
    return {};
}

} // namespace BrandDesignRules
