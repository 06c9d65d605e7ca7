/*
 * Renders a sample invoice to page images in a coroutine and paints the first page inside a
 * rounded frame. setInputs starts a numbered render when the key changes, render stores the page,
 * and paintEvent draws what is stored, on plain white until then.
 */
#include "design/views/TemplateThumbnail.h"

#include "invoices/views/PreviewKey.h"
#include "store/Alive.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QtMath>

TemplateThumbnail::TemplateThumbnail(QSize size, QWidget* parent, HTMLInvoicePreview::Renderer render)
    : QWidget(parent), m_render(std::move(render))
{
    setFixedSize(size);
    followAppearance(this);
}

void TemplateThumbnail::setInputs(const InvoiceRenderInputs& inputs)
{
    const QString key = previewKey(inputs);
    if (key == m_key && m_started > 0)
        return;
    m_key = key;
    render(inputs, ++m_started);
}

QCoro::Task<> TemplateThumbnail::render(InvoiceRenderInputs inputs, int generation)
{
    const Alive alive(this);
    const int pageWidth = qCeil(width() * devicePixelRatioF());
    const std::optional<InvoicePrint> printed = co_await m_render(std::move(inputs), pageWidth);
    // Each start raises m_started, so if the inputs change twice quickly, the first render resumes
    // with generation 1 against 2 and is dropped without a signal. Otherwise a slow old render
    // could overwrite a newer page.
    if (!alive || generation != m_started)
        co_return;
    if (printed && !printed->pages.isEmpty())
        m_page = printed->pages.first();
    update();
    emit renderEnded();
}

void TemplateThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    painter.fillPath(shape, Qt::white);
    if (!m_page.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(QRectF(rect()), m_page);
        painter.restore();
    }
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

#include "moc_TemplateThumbnail.cpp"
