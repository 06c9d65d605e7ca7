#pragma once

#include "invoices/BrandProfile.h"
#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "store/InvoiceDraft.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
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

// A printed invoice: the PDF and, when asked for, its pages as pictures
// (the application shows those: it never opens a PDF itself).
struct InvoicePrint
{
    QByteArray pdf;
    QList<QImage> pages;
};

// The one road from an invoice to a document.
namespace InvoiceRendering {

// The program that prints the HTML in its "--render-server" mode, in a
// process of its own, so that the web engine never runs, nor opens a
// window, in this one: by default the web program (WebProgram::path()).
void setRenderProgram(const QString& program);
QString renderProgram();
// Starts the render program ahead of its first print.
void prepare();

// The style made ready with the sender's name, then the filled AI-made
// template when there is one, else the built-in layout.
QString html(const InvoiceRenderInputs& inputs);

// The HTML printed by the render program; none when no PDF came out.
QCoro::Task<std::optional<QByteArray>> htmlPDF(InvoiceRenderInputs inputs);
// The same with its pages drawn `pageWidth` pixels wide; none when no PDF came out.
QCoro::Task<std::optional<InvoicePrint>> printWithPages(InvoiceRenderInputs inputs, int pageWidth);
// The same, ended early with none once `stop` is requested.
QCoro::Task<std::optional<InvoicePrint>> stoppablePrint(InvoiceRenderInputs inputs, int pageWidth,
                                                        std::shared_ptr<RenderStop> stop);

// At least 1000 bytes that begin with "%PDF-".
bool isValidPDF(const QByteArray& bytes);

// The PDF to save or export, and whether it is the natively drawn page.
struct FinalDocument
{
    QByteArray pdf;
    bool plainPage = false;
};

// The HTML route when it gives a valid PDF, else the natively drawn page.
QCoro::Task<FinalDocument> finalDocument(InvoiceRenderInputs inputs);
// The PDF of finalDocument.
QCoro::Task<QByteArray> finalPDF(InvoiceRenderInputs inputs);

// The natively drawn pages of the inputs.
QByteArray fallbackPDF(const InvoiceRenderInputs& inputs);

} // namespace InvoiceRendering
