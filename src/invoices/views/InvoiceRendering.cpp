#include "invoices/views/InvoiceRendering.h"

#include "invoices/CustomInvoiceTemplate.h"
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoicePage.h"
#include "invoices/views/InvoiceRenderProcess.h"

void RenderStop::request()
{
    if (m_requested)
        return;
    m_requested = true;
    emit requested();
}

namespace InvoiceRendering {

void setRenderProgram(const QString& program)
{
    InvoiceRenderProcess::shared().setProgram(program);
}

QString renderProgram()
{
    return InvoiceRenderProcess::shared().program();
}

void prepare()
{
    InvoiceRenderProcess::shared().prepare();
}

QString html(const InvoiceRenderInputs& inputs)
{
    const std::optional<InvoiceStyle> style =
        InvoiceStyle::forRendering(inputs.style, inputs.metadata.senderName);
    if (inputs.customHTML && !inputs.customHTML->isEmpty()) {
        return CustomInvoiceTemplate::substituteCustom(*inputs.customHTML, inputs.draft, style, inputs.brand,
                                                       inputs.currency, inputs.metadata);
    }
    return InvoiceDocument::buildHTML(inputs.draft, style, inputs.brand, inputs.layout, inputs.currency,
                                      inputs.metadata);
}

QCoro::Task<std::optional<QByteArray>> htmlPDF(InvoiceRenderInputs inputs)
{
    const std::optional<InvoicePrint> printed = co_await stoppablePrint(std::move(inputs), 0, nullptr);
    if (!printed)
        co_return std::nullopt;
    co_return printed->pdf;
}

QCoro::Task<std::optional<InvoicePrint>> printWithPages(InvoiceRenderInputs inputs, int pageWidth)
{
    co_return co_await stoppablePrint(std::move(inputs), pageWidth, nullptr);
}

QCoro::Task<std::optional<InvoicePrint>> stoppablePrint(InvoiceRenderInputs inputs, int pageWidth,
                                                        std::shared_ptr<RenderStop> stop)
{
    const QString document = html(inputs);
    co_return co_await InvoiceRenderProcess::shared().print(document, pageWidth, stop);
}

bool isValidPDF(const QByteArray& bytes)
{
    return bytes.size() >= 1000 && bytes.startsWith("%PDF-");
}

QCoro::Task<FinalDocument> finalDocument(InvoiceRenderInputs inputs)
{
    const std::optional<QByteArray> printed = co_await htmlPDF(inputs);
    if (printed && isValidPDF(*printed))
        co_return FinalDocument{*printed, false};
    co_return FinalDocument{fallbackPDF(inputs), true};
}

QCoro::Task<QByteArray> finalPDF(InvoiceRenderInputs inputs)
{
    const FinalDocument document = co_await finalDocument(std::move(inputs));
    co_return document.pdf;
}

QByteArray fallbackPDF(const InvoiceRenderInputs& inputs)
{
    InvoicePage page;
    page.draft = inputs.draft;
    page.style = InvoiceStyle::forRendering(inputs.style, inputs.metadata.senderName);
    page.currency = inputs.currency;
    page.metadata = inputs.metadata;
    return page.pdf();
}

} // namespace InvoiceRendering

#include "moc_InvoiceRendering.cpp"
