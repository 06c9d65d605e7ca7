#pragma once

#include "invoices/BrandProfile.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "store/InvoiceDraft.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Everything an invoice document is made from: the one set of inputs that the
// live preview and the final rendering share, so the saved PDF shows what
// the preview showed.
struct InvoiceRenderInputs
{
    InvoiceDraft draft;
    std::optional<InvoiceStyle> style; // the chosen template's style, as stored
    BrandProfile brand;
    InvoiceLayout layout = InvoiceLayout::lightMinimalAccent; // used when there is no AI-made template
    std::optional<QString> customHTML;                        // an AI-made template
    QString currency = QStringLiteral("EUR");
    InvoiceMetadata metadata;

    bool operator==(const InvoiceRenderInputs&) const = default;
};

// The one road from an invoice to a document.
namespace InvoiceRendering {

// The style made ready with the sender's name, then the filled AI-made
// template when there is one, else the built-in layout.
QString html(const InvoiceRenderInputs& inputs);

// The HTML printed on a fresh off-screen web view; none when no PDF came out.
QCoro::Task<std::optional<QByteArray>> htmlPDF(InvoiceRenderInputs inputs);

// At least 1000 bytes that begin with "%PDF-".
bool isValidPDF(const QByteArray& bytes);

// The PDF to save or export: the HTML route when it gives a valid PDF, else
// the natively drawn pages.
QCoro::Task<QByteArray> finalPDF(InvoiceRenderInputs inputs);

// The natively drawn pages of the inputs.
QByteArray fallbackPDF(const InvoiceRenderInputs& inputs);

} // namespace InvoiceRendering
