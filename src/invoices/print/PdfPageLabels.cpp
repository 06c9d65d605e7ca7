/*
 * Draws a page number over each page of a finished PDF by appending a small content stream to it.
 * stamp() makes one font and two opacity states that the pages share, then for each page registers
 * them in its resources, builds the label and places it by its right end. Text passes through
 * printable() before it is measured or drawn, because the width table covers just those
 * characters. Layout values arrive in CSS pixels from the top and are turned into points from the
 * bottom.
 */
#include "invoices/print/PdfPageLabels.h"

#include "invoices/print/PdfBytes.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <array>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Advance widths of Helvetica Bold, in thousandths of the size, for the
// characters from the blank (32) to the tilde (126).
constexpr std::array<int, 95> helveticaBoldWidths{
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

constexpr double pointsPerPixel = 0.75;

// Gives one byte for each UTF-16 unit, so a character outside the basic plane becomes two question
// marks. The result stays within 32 to 126, the range widthOf() can index.
QByteArray printable(const QString& text)
{
    QByteArray kept;
    for (const QChar character : text)
        kept.append(character.unicode() >= 32 && character.unicode() < 127 ? char(character.unicode()) : '?');
    return kept;
}

// The string as a PDF literal, its brackets and backslashes escaped.
std::string literal(const QByteArray& text)
{
    std::string written = "(";
    for (const char character : text) {
        // An unescaped bracket or backslash in the word could end the string early or change its
        // text.
        if (character == '(' || character == ')' || character == '\\')
            written += '\\';
        written += character;
    }
    return written + ")";
}

// Needs text from printable(): a byte outside 32 to 126 would index past the table. Spacing is
// added after the last character too, as the Tc operator does. For example, "02" at 6.375 points
// without spacing is 2 * 556 * 6.375 / 1000 = 7.089 points wide.
double widthOf(const QByteArray& text, double size, double spacing)
{
    double width = 0;
    for (const char character : text)
        width += helveticaBoldWidths[size_t(character - 32)] * size / 1000 + spacing;
    return width;
}

// Fixed notation with a point in every locale: PDF numbers allow neither an exponent nor a decimal
// comma.
std::string number(double value)
{
    return QByteArray::number(value, 'f', 3).toStdString();
}

// The drawing of one label whose right end and baseline are given in points.
std::string labelContent(const QByteArray& text, double right, double baseline, const QColor& color,
                         const std::string& alphaName, double size, double spacing)
{
    const double x = right - widthOf(text, size, spacing);
    return "q " + alphaName + " gs " + number(color.redF()) + " " + number(color.greenF()) + " " +
           number(color.blueF()) + " rg BT /VorneloPageLabel " + number(size) + " Tf " + number(spacing) +
           " Tc 1 0 0 1 " + number(x) + " " + number(baseline) + " Tm " + literal(text) + " Tj ET Q\n";
}

// The rg operator carries no opacity, so the colour's alpha goes into a graphics state as /ca, the
// opacity of fills, which the gs operator selects.
QPDFObjectHandle alphaState(QPDF& pdf, const QColor& color)
{
    QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
    state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    state.replaceKey("/ca", QPDFObjectHandle::newReal(color.alphaF(), 3));
    return pdf.makeIndirectObject(state);
}

// The page's resource dictionary of `kind`, made when it has none.
QPDFObjectHandle resourcesOf(QPDFPageObjectHelper& page, const std::string& kind)
{
    // With true, inherited or shared resources are first copied to this page, so new entries do
    // not land in a dictionary other pages use.
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle held = resources.getKey(kind);
    // That copy is shallow, so an existing inner dictionary may still be shared between pages.
    // This does no harm here, since stamp() puts the same objects under the same names on every
    // page.
    if (!held.isDictionary()) {
        held = QPDFObjectHandle::newDictionary();
        resources.replaceKey(kind, held);
    }
    return held;
}

} // namespace

namespace PdfPageLabels {

QString text(const QString& word, int page, int pages)
{
    // Pads to two digits and never cuts: 7 gives "07", 113 stays "113".
    const auto two = [](int value) { return u"%1"_s.arg(value, 2, 10, QLatin1Char('0')); };
    return word + u' ' + two(page) + u" / "_s + two(pages);
}

std::optional<QByteArray> stamp(const QByteArray& pdf, const Look& look)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("printed", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
        font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
        font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
        font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica-Bold"));
        font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
        // As an indirect object the font is stored once and referenced from each page.
        font = document.makeIndirectObject(font);
        const QPDFObjectHandle firstAlpha = alphaState(document, look.firstColor);
        const QPDFObjectHandle laterAlpha = alphaState(document, look.laterColor);

        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
        const int count = int(pages.size());
        const double size = look.fontSize * pointsPerPixel;
        const double spacing = look.letterSpacing * pointsPerPixel;
        for (int index = 0; index < count; ++index) {
            QPDFPageObjectHelper& page = pages[size_t(index)];
            // PDF measures upwards from the bottom left, so tops are subtracted from ury; the
            // box's own corners are used because a page need not start at 0, 0.
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            resourcesOf(page, "/Font").replaceKey("/VorneloPageLabel", font);
            QPDFObjectHandle states = resourcesOf(page, "/ExtGState");
            states.replaceKey("/VorneloPageLabelFirst", firstAlpha);
            states.replaceKey("/VorneloPageLabelLater", laterAlpha);
            const QByteArray label = printable(text(look.word, index + 1, count));
            std::string content;
            // The glyphs' capitals are centred on the box: the baseline lies a third of the size below its
            // middle.
            if (index == 0) {
                const double middle = look.firstBox.top() + look.firstBox.height() / 2;
                content = labelContent(label, box.llx + look.firstBox.right() * pointsPerPixel,
                                       box.ury - middle * pointsPerPixel - size * 0.36, look.firstColor,
                                       "/VorneloPageLabelFirst", size, spacing);
            } else {
                // The label's line is taken as 1.2 font sizes high, so its middle lies 0.6 below
                // the top. With the defaults that is 12 + 5.1 = 17.1 pixels, or 12.825 points;
                // adding 6.375 * 0.36 = 2.295 puts the baseline 15.12 points below the page's top,
                // and the text ends 27 points from the right edge.
                const double middle = look.laterTop + look.fontSize * 0.6;
                content = labelContent(label, box.urx - look.laterRight * pointsPerPixel,
                                       box.ury - middle * pointsPerPixel - size * 0.36, look.laterColor,
                                       "/VorneloPageLabelLater", size, spacing);
            }
            // The page's own drawing keeps its state to itself.
            page.addPageContents(QPDFObjectHandle::newStream(&document, "q\n"), true);
            // The Q must come before the label: it undoes any scaling or colour the page's drawing
            // left behind, so the label's coordinates are plain points. Being appended last, the
            // label is painted on top.
            page.addPageContents(QPDFObjectHandle::newStream(&document, "Q\n" + content), false);
        }
        return PdfBytes::written(document);
    } catch (const std::exception&) {
        // A failure on any page discards the whole result, so a partly numbered PDF is never
        // returned.
        return std::nullopt;
    }
}

} // namespace PdfPageLabels
