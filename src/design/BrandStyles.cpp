#include "design/BrandStyles.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QString> absentWhenEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The identity, accent, header and footer keys that every route's style carries.
InvoiceStyle identityStyle(const BrandDesign& design)
{
    InvoiceStyle style;
    style.company = absentWhenEmpty(design.company);
    style.address = absentWhenEmpty(design.address);
    style.email = absentWhenEmpty(design.email);
    style.website = absentWhenEmpty(design.website);
    style.phone = absentWhenEmpty(design.phone);
    style.kvk = absentWhenEmpty(design.kvk);
    style.btw = absentWhenEmpty(design.btw);
    style.iban = absentWhenEmpty(design.iban);
    style.bank_name = absentWhenEmpty(design.bankName);
    style.accent_hex = design.accentHex;
    style.header_dark = design.headerDark;
    style.footer = absentWhenEmpty(design.footer);
    return style;
}

// The identity with the ink, paper, muted and border colours.
InvoiceStyle paletteStyle(const BrandDesign& design)
{
    InvoiceStyle style = identityStyle(design);
    style.palette_ink = design.inkHex;
    style.palette_paper = design.paperHex;
    style.palette_muted = design.mutedHex;
    style.palette_border = design.borderHex;
    return style;
}

BrandProfile paletteProfile(const BrandDesign& design)
{
    BrandProfile profile;
    profile.palette.accent = design.accentHex;
    profile.palette.ink = design.inkHex;
    profile.palette.paper = design.paperHex;
    profile.palette.muted = design.mutedHex;
    profile.palette.border = design.borderHex;
    profile.density = u"comfortable"_s;
    return profile;
}

} // namespace

namespace BrandStyles {

InvoiceStyle currentExtractedStyle(const BrandDesign& design)
{
    InvoiceStyle style = paletteStyle(design);
    style.palette_banner = design.bannerHex;
    style.html_template = InvoiceLayouts::rawName(design.shownLayout());
    return style;
}

BrandProfile uploadBrandNow(const BrandDesign& design)
{
    BrandProfile profile = paletteProfile(design);
    profile.palette.bannerBg = design.bannerHex;
    return profile;
}

InvoiceStyle styleNow(const BrandDesign& design)
{
    return identityStyle(design);
}

BrandProfile brandNow(const BrandDesign& design)
{
    BrandProfile profile = paletteProfile(design);
    profile.palette.bannerBg = absentWhenEmpty(design.bannerHex);
    profile.fonts.display = absentWhenEmpty(design.displayFont);
    profile.fonts.body = absentWhenEmpty(design.bodyFont);
    profile.logoDataURI = absentWhenEmpty(design.logoDataURI);
    return profile;
}

InvoiceStyle styleFull(const BrandDesign& design)
{
    InvoiceStyle style = paletteStyle(design);
    style.palette_banner = absentWhenEmpty(design.bannerHex);
    style.font_display = absentWhenEmpty(design.displayFont);
    style.font_body = absentWhenEmpty(design.bodyFont);
    style.html_template = design.customTemplateHTML.isEmpty()
                              ? InvoiceLayouts::rawName(design.shownLayout())
                              : InvoiceLayouts::rawName(InvoiceLayout::aiCustom);
    style.logo_data_uri = absentWhenEmpty(design.logoDataURI);
    style.custom_template_html = absentWhenEmpty(design.customTemplateHTML);
    return style;
}

} // namespace BrandStyles
