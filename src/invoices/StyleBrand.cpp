/*
 * Overlays a stored style on a default-constructed brand, which is returned unchanged when there
 * is no style.
 */
#include "invoices/StyleBrand.h"

BrandProfile styleBrand(const std::optional<InvoiceStyle>& style)
{
    BrandProfile brand;
    if (!style)
        return brand;
    // Each of these five colours keeps its default when the style lacks it.
    brand.palette.accent = style->accent_hex.value_or(brand.palette.accent);
    brand.palette.ink = style->palette_ink.value_or(brand.palette.ink);
    brand.palette.paper = style->palette_paper.value_or(brand.palette.paper);
    brand.palette.muted = style->palette_muted.value_or(brand.palette.muted);
    brand.palette.border = style->palette_border.value_or(brand.palette.border);
    // From here values are taken as stored, with no fallback.
    brand.palette.bannerBg = style->palette_banner;
    brand.fonts.display = style->font_display;
    brand.fonts.body = style->font_body;
    brand.logoDataURI = style->logo_data_uri;
    return brand;
}
