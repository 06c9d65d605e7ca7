#pragma once

#include "invoices/BrandProfile.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "store/InvoiceDraft.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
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

// Asks a running render to end early, with no PDF: its result is no longer
// wanted (the live preview's inputs changed again).
class RenderStop : public QObject
{
    Q_OBJECT

public:
    bool isRequested() const { return m_requested; }
    void request();

signals:
    void requested();

private:
    bool m_requested = false;
};

// The one road from an invoice to a document.
namespace InvoiceRendering {

// Where the HTML is printed: with a program that has the "--render-invoice"
// mode (the vornelo program), every print runs in a process of its own, so
// the web engine never runs, nor opens a window, in this one; with none (the
// default) it is printed here, on an off-screen web view.
void setRenderProgram(const QString& program);
QString renderProgram();
// Starts the render program ahead of its first print, when there is one.
void prepare();

// The style made ready with the sender's name, then the filled AI-made
// template when there is one, else the built-in layout.
QString html(const InvoiceRenderInputs& inputs);

// The HTML printed on a fresh off-screen web view, or by the render
// program; none when no PDF came out.
QCoro::Task<std::optional<QByteArray>> htmlPDF(InvoiceRenderInputs inputs);
// The same, ended early with none once `stop` is requested.
QCoro::Task<std::optional<QByteArray>> stoppableHtmlPDF(InvoiceRenderInputs inputs,
                                                        std::shared_ptr<RenderStop> stop);

// At least 1000 bytes that begin with "%PDF-".
bool isValidPDF(const QByteArray& bytes);

// The PDF to save or export: the HTML route when it gives a valid PDF, else
// the natively drawn pages.
QCoro::Task<QByteArray> finalPDF(InvoiceRenderInputs inputs);

// The natively drawn pages of the inputs.
QByteArray fallbackPDF(const InvoiceRenderInputs& inputs);

} // namespace InvoiceRendering
