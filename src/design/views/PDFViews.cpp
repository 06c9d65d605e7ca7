/*
 * Decodes the PNG once, at construction, and paints it at the largest size that keeps its
 * proportions, centred in the widget. Bytes that do not decode leave a null image, and nothing is
 * painted.
 */
#include "design/views/PDFViews.h"

#include <QPainter>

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

#include "moc_PDFViews.cpp"
