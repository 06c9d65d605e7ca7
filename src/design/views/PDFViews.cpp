#include "design/views/PDFViews.h"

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

PDFKitView::PDFKitView(QPdfDocument* document, QWidget* parent) : QPdfView(parent)
{
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    setGround(this, Qt::transparent);
    setFrameShape(QFrame::NoFrame);
    setDocument(document);
}
