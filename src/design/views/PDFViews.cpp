#include "design/views/PDFViews.h"

#include <QPainter>
#include <QPdfDocument>
#include <QWheelEvent>

namespace {

void setGround(QPdfView* view, const QColor& colour)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Dark, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    view->setPalette(palette);
    view->viewport()->setAutoFillBackground(true);
    view->viewport()->setPalette(palette);
}

} // namespace

PDFInspector::PDFInspector(const QByteArray& data, QWidget* parent)
    : QPdfView(parent), m_document(new QPdfDocument)
{
    setPageMode(PageMode::SinglePage);
    setZoomMode(ZoomMode::FitInView);
    setGround(this, QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    setDocument(m_document);
    setData(data);
}

PDFInspector::~PDFInspector()
{
    // The document tells the view when it closes: let it go while the view is whole.
    setDocument(nullptr);
    delete m_document;
}

void PDFInspector::setData(const QByteArray& data)
{
    m_document->close();
    m_buffer.close();
    m_data = data;
    m_buffer.setData(m_data);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    // First fitted to the view; the reader zooms from there.
    setZoomMode(ZoomMode::FitInView);
}

int PDFInspector::pageCount() const
{
    return m_document->pageCount();
}

void PDFInspector::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPdfView::wheelEvent(event);
        return;
    }
    const qreal step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(std::clamp(zoomFactor() * step, minimumZoom, maximumZoom));
    event->accept();
}

InvoicePagePicture::InvoicePagePicture(const QByteArray& png, QWidget* parent)
    : QWidget(parent), m_picture(QImage::fromData(png, "PNG"))
{
    setMinimumSize(120, 160);
}

void InvoicePagePicture::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_picture);
}
