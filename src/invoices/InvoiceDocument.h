#pragma once

#include "invoices/BrandProfile.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "store/InvoiceDraft.h"

#include <QString>

#include <optional>

// The pieces that every built-in layout shares, computed once per document.
// Texts marked escaped are ready for HTML; the others are escaped (or left
// as they are) by the layout that shows them.
struct InvoicePieces
{
    QString draftFrom;   // "d MMM yyyy"
    QString draftTo;     // "d MMM yyyy"
    QString projectName; // raw
    QString billTo;      // escaped client block
    QString issuedBy;    // escaped issuer block
    QString logoTag;     // checked image tag or empty
    QString lineRows;    // escaped table rows
    QString vatRow;      // escaped table rows
    QString subTotal;    // money text
    QString grand;       // money text
    QString proseHTML;   // escaped
    QString notesHTML;   // escaped
    QString footerStrip; // raw
    QString footerLine;  // raw
    QString madeWith;    // escaped link or empty
    QString currency;    // the invoice's currency code, for the layouts' own money texts
};

// The HTML document of an invoice in a built-in layout: one A4 page wide,
// self-contained but for its web fonts. Every value from outside is escaped;
// the brand's colours, fonts and logo are checked first (BrandProfile::safe).
namespace InvoiceDocument {

QString buildHTML(const InvoiceDraft& draft, const std::optional<InvoiceStyle>& style,
                  const BrandProfile& brand, InvoiceLayout layout, const QString& currency,
                  const InvoiceMetadata& metadata);

// The style-sheet import of the brand's display and body families, or empty text.
QString buildFontImport(const BrandProfile::Fonts& fonts);

// The made-with link when the style asks for it, else empty text.
QString vorneloFooterHTML(const std::optional<InvoiceStyle>& style);

// The (escaped) company name upper-cased, on two lines from three words on.
QString companyWordmark(const QString& name);

} // namespace InvoiceDocument

// The built-in layouts' own style rules and body markup.
namespace InvoiceLayoutMarkup {

// aiCustom without its HTML is styled and written like lightMinimalAccent.
QString css(InvoiceLayout layout);

QString body(InvoiceLayout layout, const std::optional<InvoiceStyle>& style, const InvoiceMetadata& metadata,
             const InvoicePieces& pieces);

} // namespace InvoiceLayoutMarkup
