#pragma once

#include "invoices/views/InvoiceRendering.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/Profile.h"
#include "records/Project.h"

#include <QList>

#include <optional>

// A stored invoice made into render inputs again, from what the backend holds
// about it: its row, its lines, its template and the user's profile.
namespace InvoiceRegeneration {

// The brand of a template's style: its palette, fonts and logo, the default
// brand where the style says nothing.
BrandProfile brandFor(const std::optional<InvoiceStyle>& style);

// The inputs to render the invoice again. The issue date is the stored day
// (now when it does not read as one); the VAT rate is inferred from the
// stored amounts, the style's rate tried first.
InvoiceRenderInputs inputsFor(const Invoice& invoice, const QList<InvoiceLine>& lines,
                              const std::optional<InvoiceTemplate>& invoiceTemplate,
                              const std::optional<Profile>& profile, const QList<Project>& projects);

} // namespace InvoiceRegeneration
