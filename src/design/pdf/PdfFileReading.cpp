/*
 * Turns the bytes of a PDF into either a filled PdfReading or one PdfProblem. read opens the
 * document over a buffer in memory and goes on only when opened finds no problem. The text is then
 * collected page by page, and firstPage draws page 0 afresh for each size that is needed. A
 * drawing that fails costs only the values measured from it, not the whole reading.
 */
#include "design/pdf/PdfFileReading.h"

#include "design/PageColours.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers nullopt once the document is ready and has a page. The buffer belongs to the caller
// because the document goes on reading from it after this returns.
std::optional<PdfProblem> opened(QPdfDocument& document, const QByteArray& bytes, QBuffer& buffer)
{
    if (!bytes.startsWith("%PDF"))
        return PdfProblem::notPDF;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return document.error() == QPdfDocument::Error::IncorrectPassword ? PdfProblem::locked
                                                                          : PdfProblem::damaged;
    // A document without pages counts as damaged, so the steps after this one can rely on page 0.
    if (document.pageCount() < 1)
        return PdfProblem::damaged;
    return std::nullopt;
}

// The pages' text in order, joined by line feeds, up to the budget.
QString leadingText(QPdfDocument& document)
{
    QString text;
    for (int page = 0; page < document.pageCount() && text.size() < PdfReading::textBudget; ++page) {
        const qsizetype room = PdfReading::textBudget - text.size();
        QString pageText = document.getSelectionAtIndex(page, 0, int(room)).text();
        // The PDF library ends its lines with CR LF; a line's own text keeps no CR.
        pageText.replace(u"\r\n"_s, u"\n"_s);
        if (pageText.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += pageText;
    }
    // The joining line feed is not counted in the room, so a page that fills its room ends one
    // character over the budget; the cut takes that off.
    return text.left(PdfReading::textBudget);
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

namespace PdfFileReading {

// Scales by the longer side: a page of 595 x 842 points with longSide 1684 gets scale 2 and
// becomes 1190 x 1684 pixels. A very narrow page keeps at least one pixel on its short side.
QImage firstPage(QPdfDocument& document, int longSide)
{
    if (document.pageCount() < 1 || longSide < 1)
        return {};
    const QSizeF points = document.pagePointSize(0);
    const qreal longer = std::max(points.width(), points.height());
    // Written as a negation so that a NaN size is turned away as well.
    if (!(longer > 0))
        return {};
    const qreal scale = longSide / longer;
    const QSize size(std::max(1, qRound(points.width() * scale)),
                     std::max(1, qRound(points.height() * scale)));
    const QImage page = document.render(0, size);
    if (page.isNull())
        return {};
    // The canvas has no alpha channel, so transparent parts of the drawn page come out white.
    QImage canvas(page.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, page);
    painter.end();
    return canvas;
}

Result read(const QByteArray& bytes)
{
    QPdfDocument document;
    QBuffer buffer;
    if (const std::optional<PdfProblem> problem = opened(document, bytes, buffer))
        return {std::nullopt, problem};

    PdfReading reading;
    reading.pageCount = document.pageCount();
    reading.text = leadingText(document);
    // Without a drawing these fields keep the values a new PdfReading has.
    if (const QImage small = firstPage(document, PageColours::smallSide); !small.isNull()) {
        const PageBuffer pixels = PageColours::bufferOf(small);
        reading.accentHex = PageColours::accentOf(pixels);
        reading.headerDark = PageColours::isDarkHeader(pixels);
    }
    if (const QImage large = firstPage(document, PageColours::largeSide); !large.isNull()) {
        const PageBuffer pixels = PageColours::bufferOf(large);
        reading.paperHex = PageColours::paperOf(pixels);
        reading.bannerHex = PageColours::bannerOf(pixels);
        reading.inkHex = PageColours::inkOf(pixels);
    }
    reading.firstPagePng = pngOf(firstPage(document, PdfReading::pictureLongSide));
    return {reading, std::nullopt};
}

} // namespace PdfFileReading
