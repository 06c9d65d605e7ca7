#include "invoices/views/InvoiceRendering.h"

#include "invoices/CustomInvoiceTemplate.h"
#include "invoices/InvoiceDocument.h"
#include "invoices/InvoiceHTMLRenderer.h"
#include "invoices/InvoicePage.h"
#include "invoices/views/InvoiceRenderProcess.h"
#include "invoices/views/InvoiceWebView.h"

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
    co_return co_await stoppableHtmlPDF(std::move(inputs), nullptr);
}

QCoro::Task<std::optional<QByteArray>> stoppableHtmlPDF(InvoiceRenderInputs inputs,
                                                        std::shared_ptr<RenderStop> stop)
{
    const QString document = html(inputs);
    if (!renderProgram().isEmpty())
        co_return co_await InvoiceRenderProcess::shared().print(document, stop);
    if (stop && stop->isRequested())
        co_return std::nullopt;
    std::optional<QByteArray> pdf;
    {
        const InvoiceWebView view;
        pdf = co_await InvoiceHTMLRenderer::loadAndPrint(document, view.page());
    }
    if (stop && stop->isRequested())
        co_return std::nullopt;
    co_return pdf;
}

bool isValidPDF(const QByteArray& bytes)
{
    return bytes.size() >= 1000 && bytes.startsWith("%PDF-");
}

QCoro::Task<QByteArray> finalPDF(InvoiceRenderInputs inputs)
{
    const std::optional<QByteArray> printed = co_await htmlPDF(inputs);
    if (printed && isValidPDF(*printed))
        co_return *printed;
    co_return fallbackPDF(inputs);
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
