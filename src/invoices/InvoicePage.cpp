/*
 * Paints an invoice draft, its metadata and its style as a PDF held in memory. `pdf()` sets up the
 * writer and painter and hands both to a `Drawing`, whose `run()` paints from top to bottom:
 * header, parties, table, totals and footer. From the table on, the drawing methods share `m_y`,
 * the top of the next free spot, and may turn the page when it gets too low. Text and rectangles
 * sit at absolute points from the page's top left corner, so the heights reserved before a block
 * must match the steps taken while drawing it.
 */
#include "invoices/InvoicePage.h"

#include "invoices/InvoiceHosts.h"
#include "invoices/InvoiceText.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One unit is one point, because `pdf()` sets the writer to 72 dots per inch. The 48 that recurs
// below is the left and right margin, hence `W - 96` for the full text width.
constexpr qreal W = InvoicePage::width;
constexpr qreal H = InvoicePage::height;
// Below this a page takes no further line; the footer band starts lower.
constexpr qreal lastLineTop = H - 240;
// The lowest point the totals, explanation and notes may reach before the footer band.
constexpr qreal contentBottom = H - 96;
const QColor darkGrey = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);
const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);

QFont systemFont(qreal size, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

// An absent value and an empty string count alike as not filled in.
bool invoicePageFilled(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

} // namespace

// One drawing of the pages, with the running position on the current page.
class InvoicePage::Drawing
{
public:
    Drawing(const InvoicePage& page, QPdfWriter& writer, QPainter& painter)
        : m_page(page), m_writer(writer), m_painter(painter)
    {
        // A missing or unreadable accent colour falls back to the orange 232, 118, 26, so
        // `m_accent` is a usable colour for the whole drawing.
        const std::optional<QColor> parsed =
            page.style && page.style->accent_hex ? colourFromHex(*page.style->accent_hex) : std::nullopt;
        m_accent = parsed.value_or(QColor(232, 118, 26));
        m_dark = page.style && page.style->header_dark.value_or(false);
    }

    // Fixes the order of painting. Later fills cover earlier ones, so the white ground comes first
    // and the dark banner before the text. The closing `drawFooterBand()` serves the last page;
    // `nextPage()` has done it for the pages before.
    void run()
    {
        m_painter.fillRect(QRectF(0, 0, W, H), Qt::white);
        if (m_dark)
            drawDarkBanner();
        // The dark layout starts 20 points below its banner, which is 130 high. The light one
        // starts at 40 and moves on by 67 past its own heading, so "Project" lands at 121 there
        // and at 164 in the dark layout.
        qreal y = m_dark ? 150 : 40;
        if (!m_dark) {
            m_painter.fillRect(QRectF(48, y, W - 96, 4), m_accent);
            const QString company = m_page.style && invoicePageFilled(m_page.style->company)
                                        ? *m_page.style->company
                                        : u"Invoice"_s;
            textAt(company, 48, y + 18, systemFont(22, QFont::Bold), Qt::black);
            textAt(u"FACTUUR / INVOICE"_s, 48, y + 48, systemFont(11, QFont::DemiBold), m_accent);
            y += 67;
        }
        drawInvoiceData();
        const QString format = u"d MMM yyyy"_s;
        textAt(u"Project: "_s + m_page.draft.projectName, 48, y + 14, systemFont(12, QFont::Normal),
               Qt::black);
        textAt(u"Periode: "_s + InvoiceText::formatDate(m_page.draft.from, format) + u"  →  "_s +
                   InvoiceText::formatDate(m_page.draft.to, format),
               48, y + 34, systemFont(12, QFont::Normal), Qt::black);
        const qreal top = y + 62;
        // The two address columns start level and end at their own heights; the table begins 10
        // points below the longer one.
        m_y = std::max(drawBilledTo(top), drawIssuedBy(top)) + 10;
        drawTableHeading();
        drawLines();
        drawTotals();
        drawFooterBand();
    }

private:
    const InvoicePage& m_page;
    QPdfWriter& m_writer;
    QPainter& m_painter;
    QColor m_accent;
    bool m_dark = false;
    // Set first in `run()` after the address columns; the methods called before that work with
    // positions of their own.
    qreal m_y = 0;

    // Width of one address column: the text width less a gap of 20, halved.
    qreal colW() const { return (W - 96 - 20) / 2; }

    // `y` is the top of the text. `drawText()` with a point expects the baseline, so the font's
    // ascent is added; passing a baseline here would put the text too low.
    void textAt(const QString& text, qreal x, qreal y, const QFont& font, const QColor& colour)
    {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.drawText(QPointF(x, y + QFontMetricsF(font).ascent()), text);
    }

    void textIn(const QString& text, const QRectF& rect, const QFont& font, const QColor& colour,
                Qt::Alignment alignment = Qt::AlignLeft)
    {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        // The flags are joined as an int because this overload takes alignment and word wrap in
        // one argument.
        m_painter.drawText(rect, int(alignment | Qt::AlignTop) | Qt::TextWordWrap, text);
    }

    qreal blockHeight(const QString& text, qreal width, const QFont& font) const
    {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 600), Qt::TextWordWrap, text).height();
    }

    // Draws a wrapped block and answers its height.
    qreal block(const QString& text, qreal x, qreal y, qreal width, const QFont& font, const QColor& colour)
    {
        const qreal measured = blockHeight(text, width, font);
        // The 4 extra points leave slack under the last line, since `drawText()` clips to its
        // rectangle. They are not part of the answer, so callers move on by the measured height.
        textIn(text, QRectF(x, y, width, measured + 4), font, colour);
        return measured;
    }

    // Fills the top right corner, in a column 200 wide that ends at the right margin. It keeps its
    // own position `m`, so it neither reads nor moves `m_y`, and draws nothing without metadata.
    void drawInvoiceData()
    {
        if (!m_page.metadata)
            return;
        const InvoiceMetadata& metadata = *m_page.metadata;
        const qreal x = W - 248;
        qreal m = m_dark ? 170 : 56;
        const auto pair = [&](const QString& label, const QString& value) {
            textIn(label, QRectF(x, m, 200, 14), systemFont(9, QFont::Black), m_accent, Qt::AlignRight);
            textIn(value, QRectF(x, m + 12, 200, 18), systemFont(12, QFont::DemiBold), Qt::black,
                   Qt::AlignRight);
            // One step covers label and value: in the light layout the pairs start at 56, 86 and,
            // with a due date, 116.
            m += 30;
        };
        pair(u"Factuurnr."_s, metadata.number);
        pair(u"Datum"_s, InvoiceText::formatDate(metadata.issued, u"d MMM yyyy"_s));
        if (metadata.due)
            pair(u"Vervalt"_s, InvoiceText::formatDate(*metadata.due, u"d MMM yyyy"_s));
    }

    // Takes the top of the left column and answers the position below what it drew. An e-mail
    // address alone does not open the block: without a name or an address it answers `l`
    // unchanged.
    qreal drawBilledTo(qreal l)
    {
        if (!m_page.metadata || (!m_page.metadata->clientName && !m_page.metadata->clientAddress))
            return l;
        const InvoiceMetadata& metadata = *m_page.metadata;
        textAt(u"GEFACTUREERD AAN"_s, 48, l, systemFont(9, QFont::Black), m_accent);
        l += 17;
        if (metadata.clientName) {
            textAt(*metadata.clientName, 48, l, systemFont(13, QFont::DemiBold), Qt::black);
            l += 21;
        }
        if (metadata.clientAddress)
            l += block(*metadata.clientAddress, 48, l, colW(), systemFont(11, QFont::Normal), Qt::black) + 12;
        if (metadata.clientEmail) {
            textAt(*metadata.clientEmail, 48, l, systemFont(11, QFont::Normal), darkGrey);
            l += 19;
        }
        return l;
    }

    // The right-hand counterpart of `drawBilledTo()`. Its heading is drawn even without a style,
    // so the answer is at least 17 below `r`.
    qreal drawIssuedBy(qreal r)
    {
        const qreal x2 = 48 + colW() + 20;
        textAt(u"UITGEGEVEN DOOR"_s, x2, r, systemFont(9, QFont::Black), m_accent);
        r += 17;
        if (!m_page.style)
            return r;
        const InvoiceStyle& style = *m_page.style;
        if (style.company) {
            textAt(*style.company, x2, r, systemFont(13, QFont::DemiBold), Qt::black);
            r += 21;
        }
        if (style.address)
            r += block(*style.address, x2, r, colW(), systemFont(11, QFont::Normal), Qt::black) + 12;
        const std::pair<QString, std::optional<QString>> rows[] = {
            {u"E-MAIL"_s, style.email}, {u"WEB"_s, style.website}, {u"TEL"_s, style.phone},
            {u"KVK"_s, style.kvk},      {u"BTW"_s, style.btw},     {u"IBAN"_s, style.iban},
        };
        for (const auto& [label, value] : rows) {
            if (!value)
                continue;
            textAt(label, x2, r, systemFont(8, QFont::Black), grey);
            // The value starts one point higher because its type is larger than the label's, which
            // brings their baselines closer.
            textAt(*value, x2 + 50, r - 1, systemFont(10, QFont::Normal), Qt::black);
            r += 14;
        }
        return r;
    }

    // Leaves `m_y` at the first row: the band ends 20 below the old position and the rows start at
    // 26.
    void drawTableHeading()
    {
        QColor band = m_accent;
        // The band is a tint of the accent; the alpha is set on a copy so that `m_accent` stays
        // opaque.
        band.setAlphaF(m_dark ? 0.18 : 0.12);
        m_painter.fillRect(QRectF(48, m_y - 2, W - 96, 22), band);
        const QFont font = systemFont(9.5, QFont::Black);
        // In heavy capitals the quantity's heading is wider than its column: it
        // reaches into the free end of the description's column.
        constexpr qreal reach = 40;
        textIn(u"OMSCHRIJVING / WERKZAAMHEDEN"_s, QRectF(48, m_y, W - 296 - reach, 18), font, Qt::black);
        textIn(u"HOEVEELHEID"_s, QRectF(W - 248 - reach, m_y, 70 + reach, 18), font, darkGrey,
               Qt::AlignRight);
        textIn(u"TOTAALPRIJS"_s, QRectF(W - 168, m_y, 120, 18), font, Qt::black, Qt::AlignRight);
        m_y += 26;
    }

    // Draws one row at `m_y` but does not move it: callers add their own step, 22 for invoice
    // lines and 20 for the totals. The amount ends at `W - 48`, the right margin, with 10 points
    // between it and the quantity.
    void threeColumns(const QString& description, const QString& quantity, const QString& amount,
                      const QFont& font, const QColor& quantityColour)
    {
        textIn(description, QRectF(48, m_y, W - 296, 18), font, Qt::black);
        textIn(quantity, QRectF(W - 248, m_y, 70, 18), font, quantityColour, Qt::AlignRight);
        textIn(amount, QRectF(W - 168, m_y, 120, 18), font, Qt::black, Qt::AlignRight);
    }

    void nextPage()
    {
        // The footer has to be drawn before `newPage()`, as the painter cannot go back to a
        // finished page. The table heading is left to the caller: `drawLines()` repeats it,
        // `makeRoom()` does not.
        drawFooterBand();
        m_writer.newPage();
        m_painter.fillRect(QRectF(0, 0, W, H), Qt::white);
        m_y = 40;
    }

    void drawLines()
    {
        const QFont font = systemFont(11, QFont::Normal);
        // A full page is only noted here and turned when another included line follows. Turning it
        // at once would leave a table heading without rows when the last line just fills the page.
        bool pageFull = false;
        for (const DraftLine& line : m_page.draft.lines) {
            if (!line.included)
                continue;
            if (pageFull) {
                nextPage();
                drawTableHeading();
            }
            threeColumns(line.title, InvoiceText::formatQuantity(line.hours),
                         InvoiceText::money(line.amount, m_page.currency), font, darkGrey);
            m_y += 22;
            pageFull = m_y > lastLineTop;
        }
    }

    QString money(double amount) const { return InvoiceText::money(amount, m_page.currency); }

    // Starts a new page when `needed` points do not fit above the footer band.
    void makeRoom(qreal needed)
    {
        if (m_y + needed > contentBottom)
            nextPage();
    }

    void drawTotals()
    {
        const QFont font = systemFont(11, QFont::Normal);
        const QList<InvoiceMetadata::VatRow> vatRows =
            m_page.metadata ? m_page.metadata->vatRows() : QList<InvoiceMetadata::VatRow>();
        // Keeps subtotal, VAT rows and total bar together on one page. The sum repeats the steps
        // below: 18 for the rule, 20 for the subtotal, 20 per VAT row and 46 for the bar, so 104
        // with one VAT row. Change a step and this must follow.
        makeRoom(18 + 20 + 20 * vatRows.size() + 46);
        QColor rule = m_accent;
        rule.setAlphaF(0.3);
        m_painter.fillRect(QRectF(48, m_y + 8, W - 96, 1), rule);
        m_y += 18;
        threeColumns(u"Subtotaal"_s, InvoiceText::formatQuantity(m_page.draft.totalHours()),
                     money(m_page.draft.totalAmount()), font, darkGrey);
        m_y += 20;
        const auto formatter = [this](double amount) { return money(amount); };
        for (const InvoiceMetadata::VatRow& row : vatRows) {
            threeColumns(InvoiceMetadata::vatLabel(row, formatter), QString(), money(row.amount), font,
                         darkGrey);
            m_y += 20;
        }
        // The total adds `vatAmount`, not the printed rows. On a mixed-rate invoice the rows add
        // up to it only when `vatAmount` equals the sum of the groups.
        const double total = m_page.draft.totalAmount() + (m_page.metadata ? m_page.metadata->vatAmount : 0);
        const QRectF bar(48, m_y, W - 96, 38);
        m_painter.fillRect(bar, m_accent);
        // Weighted brightness of the accent from 0 to 1, with green counting most. The default
        // orange gives about 0.53, under the limit of 0.55, so its total is written in white.
        const double luminance =
            0.2126 * m_accent.redF() + 0.7152 * m_accent.greenF() + 0.0722 * m_accent.blueF();
        drawTotal(u"TOTAAL"_s, money(total), bar, luminance < 0.55);
        m_y += 46;

        if (!m_page.draft.prose.isEmpty()) {
            const QFont proseFont = systemFont(11, QFont::Normal);
            // Measured before drawing, because `makeRoom()` must decide on the page before the
            // heading is painted; otherwise heading and text could part.
            const qreal measured = blockHeight(m_page.draft.prose, W - 96, proseFont);
            makeRoom(19 + measured);
            textAt(u"Toelichting"_s, 48, m_y, systemFont(11, QFont::DemiBold), m_accent);
            block(m_page.draft.prose, 48, m_y + 19, W - 96, proseFont, Qt::black);
            m_y += 19 + measured + 12;
        }
        if (m_page.metadata && m_page.metadata->notes) {
            const QFont notesFont = systemFont(10, QFont::Normal);
            // Asks for the whole height, gap and heading included, before `m_y` moves. Nothing in
            // the flow follows the notes, so `m_y` is not advanced past them.
            makeRoom(6 + 18 + blockHeight(*m_page.metadata->notes, W - 96, notesFont));
            m_y += 6;
            textAt(u"Notes"_s, 48, m_y, systemFont(10, QFont::Black), m_accent);
            block(*m_page.metadata->notes, 48, m_y + 18, W - 96, notesFont, Qt::black);
        }
    }

    // Takes the font by value, so the letter spacing does not reach the caller's font.
    void spacedText(const QString& text, qreal x, qreal y, QFont font, qreal spacing, const QColor& colour)
    {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        textAt(text, x, y, font, colour);
    }

    void drawDarkBanner()
    {
        m_painter.fillRect(QRectF(0, 0, W, 130), Qt::black);
        if (m_page.style && m_page.style->company)
            spacedText(m_page.style->company->toUpper(), 48, 22, systemFont(10, QFont::Black), 1.4,
                       Qt::white);
        if (m_page.style && m_page.style->tagline)
            spacedText(*m_page.style->tagline, 48, 38, systemFont(9, QFont::DemiBold), 1.0,
                       QColor::fromRgbF(0.7, 0.7, 0.7));
        const QFont title = systemFont(36, QFont::Bold);
        textAt(u"Factuur"_s, 48, 60, title, Qt::white);
        if (m_page.metadata) {
            // The accent box is sized to the number: 8 points of room left and right, 3 above and
            // below. It is filled first, since the number is written on top of it.
            const QSizeF size = QFontMetricsF(title).size(Qt::TextSingleLine, m_page.metadata->number);
            m_painter.fillRect(QRectF(188, 64, size.width() + 16, size.height() + 6), m_accent);
            textAt(m_page.metadata->number, 196, 67, title, Qt::black);
        }
        m_painter.fillRect(QRectF(48, 122, W - 96, 1), QColor::fromRgbF(1, 1, 1, 0.15));
    }

    // `dark` describes the bar's colour, not the page layout in `m_dark`; it picks white or black
    // text.
    void drawTotal(const QString& label, const QString& value, const QRectF& bar, bool dark)
    {
        const QColor colour = dark ? Qt::white : Qt::black;
        spacedText(label, bar.left() + 16, bar.top() + 12, systemFont(11, QFont::Black), 1.2, colour);
        textIn(value, QRectF(bar.right() - 220, bar.top() + 8, 200, 26), systemFont(20, QFont::Black), colour,
               Qt::AlignRight);
    }

    // Uses positions measured from the page's bottom and leaves `m_y` alone, so it can run at any
    // point of the flow. The dark band begins at `H - 90`, 6 points below `contentBottom`.
    void drawFooterBand()
    {
        if (m_dark)
            m_painter.fillRect(QRectF(0, H - 90, W, 90), Qt::black);
        const QColor colour = m_dark ? Qt::white : darkGrey;
        QStringList parts;
        if (m_page.style) {
            const InvoiceStyle& style = *m_page.style;
            if (invoicePageFilled(style.company))
                parts.append(*style.company);
            if (invoicePageFilled(style.kvk))
                parts.append(u"KvK "_s + *style.kvk);
            if (invoicePageFilled(style.btw))
                parts.append(u"BTW "_s + *style.btw);
            if (invoicePageFilled(style.iban))
                parts.append(u"IBAN "_s + *style.iban);
            if (invoicePageFilled(style.bank_name))
                parts.append(*style.bank_name);
        }
        // Joining a list of filled parts avoids stray separators: with just a company and an IBAN
        // there is one dot between them.
        const QString issuer = parts.join(u"   ·   "_s);
        if (!issuer.isEmpty()) {
            // A line that wraps grows upwards, so that it stays above the footer line.
            const QFont font = systemFont(9, QFont::DemiBold);
            // The bottom edge stays at `H - 40`: a height of 14 starts at `H - 54`, one of 24 at
            // `H - 64`.
            const qreal height = std::max<qreal>(14, blockHeight(issuer, W - 96, font));
            textIn(issuer, QRectF(48, H - 40 - height, W - 96, height), font, colour, Qt::AlignHCenter);
        }
        if (m_page.style && invoicePageFilled(m_page.style->footer)) {
            QColor faded = colour;
            faded.setAlphaF(0.8);
            textIn(*m_page.style->footer, QRectF(48, H - 38, W - 96, 14), systemFont(9, QFont::Normal), faded,
                   Qt::AlignHCenter);
        }
        if (const std::optional<QString> madeWith = InvoiceMetadata::vorneloFooterText(m_page.style))
            drawMadeWith(*madeWith, colour);
    }

    // The made-with text centred at the bottom, drawn as a link so that the
    // PDF gets a link annotation over the text's own extent.
    void drawMadeWith(const QString& text, QColor colour)
    {
        colour.setAlphaF(0.7);
        const QFont font = systemFont(8, QFont::Normal);
        // Capped at the text width, so a long text keeps within the margins.
        const qreal textWidth = std::min(W - 96, QFontMetricsF(font).horizontalAdvance(text));
        const QUrl site(InvoiceHosts::productSite(), QUrl::StrictMode);
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setDefaultStyleSheet(u"a { color: %1; text-decoration: none; }"_s.arg(colour.name()));
        // The extra point keeps rounding from wrapping the last word onto a second line.
        document.setTextWidth(textWidth + 1);
        const QString escaped = InvoiceText::escape(text);
        // Text and address are both escaped because they go into HTML, where a `&` or a quote
        // would otherwise be read as markup. An invalid address leaves the text without a link.
        document.setHtml(site.isValid() ? u"<a href=\""_s + InvoiceText::escape(site.toString()) + u"\">"_s +
                                              escaped + u"</a>"_s
                                        : escaped);
        m_painter.save();
        // `colour.name()` in the style sheet gives red, green and blue without alpha, so the 0.7
        // is applied through the painter instead. Saving and restoring keeps this opacity and the
        // shift from later drawing.
        m_painter.setOpacity(colour.alphaF());
        m_painter.translate(W / 2 - textWidth / 2, H - 22);
        document.drawContents(&m_painter, QRectF(0, 0, textWidth + 1, 12));
        m_painter.restore();
    }
};

// Accepts six hexadecimal digits with or without one leading `#`, ignoring spaces and tabs at both
// ends. "#E8761A" becomes 232, 118, 26; the short form "#F80" gives none, as do letters beyond F.
std::optional<QColor> InvoicePage::colourFromHex(const QString& text)
{
    QString hex = text;
    while (!hex.isEmpty() && (hex.front() == u' ' || hex.front() == u'\t'))
        hex.remove(0, 1);
    while (!hex.isEmpty() && (hex.back() == u' ' || hex.back() == u'\t'))
        hex.chop(1);
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // The value holds one byte per channel, red highest: the shifts by 16 and 8 bring red and
    // green down to the low byte, which the mask cuts out.
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

// Answers the whole document, or an empty array when the buffer or the painter cannot be opened or
// the painter cannot finish. Callers can test for empty to detect failure.
QByteArray InvoicePage::pdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        // The exact match keeps Qt from snapping the size to a similar standard one, and the empty
        // margins put the origin in the page's corner, as the drawing's coordinates assume. This
        // comes before `begin()`, which opens the first page.
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(u"Vornelo"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        painter.setRenderHint(QPainter::Antialiasing);
        Drawing(*this, writer, painter).run();
        // Ending the painter completes the PDF in the buffer, so `bytes` is ready only after this.
        // The writer is declared before the painter and therefore outlives it.
        if (!painter.end())
            return QByteArray();
    }
    return bytes;
}
