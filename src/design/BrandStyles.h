#pragma once

#include "design/BrandDesign.h"
#include "invoices/BrandProfile.h"
#include "records/InvoiceTemplate.h"

// The records made from a design route's brand: the invoice style that the
// preview renders and a save stores, and the brand profile that gives the
// preview its palette and fonts. Texts go in exactly as held: no trimming,
// no check of colours. "Absent when empty" leaves a key out for empty text
// only; a lone blank is kept.
namespace BrandStyles {

// The upload route's style: identity, accent, dark header, the full palette
// and the layout (uploadHTMLTemplate). Saving adds the AI-made HTML itself.
InvoiceStyle currentExtractedStyle(const BrandDesign& design);

// The upload route's profile: the palette with the banner always, no fonts,
// no logo.
BrandProfile uploadBrandNow(const BrandDesign& design);

// The website route's preview style: identity, accent, dark header and
// footer only; its colours reach the preview through brandNow.
InvoiceStyle styleNow(const BrandDesign& design);

// The website route's profile: the palette (no banner when empty), the
// fonts and logo when not empty.
BrandProfile brandNow(const BrandDesign& design);

// The website route's complete style, stored unchanged by a save: with
// AI-made HTML the layout is "aiCustom" and the HTML is carried along.
InvoiceStyle styleFull(const BrandDesign& design);

} // namespace BrandStyles
