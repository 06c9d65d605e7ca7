#pragma once

#include "invoices/views/HTMLInvoicePreview.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

// A stored style's sample invoice, rendered at the A4 page size and shown
// scaled down to the widget's fixed size on white, in a rounded hairline
// frame. It renders again only when the inputs' fingerprint changes.
class TemplateThumbnail : public QWidget
{
    Q_OBJECT

public:
    TemplateThumbnail(QSize size, QWidget* parent = nullptr,
                      HTMLInvoicePreview::Renderer render = &InvoiceRendering::printWithPages);

    void setInputs(const InvoiceRenderInputs& inputs);
    // The page on show; null until a render gave one.
    QImage shownPage() const { return m_page; }

signals:
    void renderEnded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> render(InvoiceRenderInputs inputs, int generation);

    HTMLInvoicePreview::Renderer m_render;
    QString m_key;
    int m_started = 0;
    QImage m_page;
};
