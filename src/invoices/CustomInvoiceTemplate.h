#pragma once

#include "invoices/BrandProfile.h"
#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "store/InvoiceDraft.h"

#include <QHash>
#include <QString>

#include <optional>

// AI-made invoice templates: stored HTML whose {{key}} placeholders are filled
// with the invoice's values. Values from outside are escaped; the brand's
// colours, fonts and logo are checked first (BrandProfile::safe). The filled
// page is printed with its own scripts off (InvoiceWebView).
namespace CustomInvoiceTemplate {

// The 43 placeholder values by key.
QHash<QString, QString> placeholderValues(const InvoiceDraft& draft, const std::optional<InvoiceStyle>& style,
                                          const BrandProfile& brand, const QString& currency,
                                          const InvoiceMetadata& metadata);

// The template with every known placeholder filled, every other placeholder
// of letters and underscores removed, and the web-font links added unless
// the template names the font service itself. A template without a place for
// the VAT per rate gets those rows on an invoice with several rates
// (TemplateVatRows).
QString substituteCustom(const QString& body, const InvoiceDraft& draft,
                         const std::optional<InvoiceStyle>& style, const BrandProfile& brand,
                         const QString& currency, const InvoiceMetadata& metadata);

} // namespace CustomInvoiceTemplate
