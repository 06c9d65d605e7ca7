/*
 * Rasterises the leading pages of a PDF held in memory, each scaled to one common width, through
 * Qt's PDF module.
 */
#include "invoices/print/PdfPages.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

namespace PdfPages {

QList<QImage> draw(const QByteArray& pdf, int width, int maxPages)
{
    QList<QImage> pages;
    if (width <= 0 || maxPages <= 0)
        return pages;
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const int count = std::min(document.pageCount(), maxPages);
    for (int page = 0; page < count; ++page) {
        const QSizeF points = document.pagePointSize(page);
        // Stopping here keeps the list unbroken: picture n is page n.
        if (points.width() <= 0 || points.height() <= 0)
            break;
        // The height keeps the page's proportions: at width 800 a page of 595 by 842 points
        // becomes 800 by 1132 pixels.
        const QSize size(width, qRound(width * points.height() / points.width()));
        QImage drawn(size, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        painter.drawImage(0, 0, document.render(page, size));
        painter.end();
        pages.append(drawn);
    }
    document.close();
    return pages;
}

} // namespace PdfPages
