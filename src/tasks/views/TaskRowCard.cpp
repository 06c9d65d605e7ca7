/*
 * Lays out and paints one task row as a card, and tells which part of it a point falls on.
 * layout() measures the texts and turns the row's rectangle into one rectangle per part; paint()
 * draws into these and partAt() tests a point against them, so what is seen and what is hit agree.
 * Both need a layout made from the current row data and elapsed text. The spinner, time pill and
 * timer button keep an empty rectangle when not shown, and paint() skips them. Measuring and
 * drawing share the same font and text helpers, and two static caches keep finished symbols and
 * card frames between paints.
 */
#include "tasks/views/TaskRowCard.h"

#include "platform/icons/Symbols.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace SymbolLiterals;

namespace TaskRowCard {

namespace {

// The card takes 60 of the 68 units of rowHeight: 2 lie above it and the remaining 6 form the gap
// below. A change here has to keep the sum within rowHeight, or the cards of neighbouring rows
// overlap.
constexpr qreal cardHeight = 60;
constexpr qreal cardTop = 2;
constexpr qreal sideInset = 2;
constexpr qreal horizontalPadding = 14;
constexpr qreal spacing = 12;
constexpr qreal titleSpacing = 6;
constexpr qreal lineGap = 3;
constexpr qreal chipHorizontalPadding = 7;
constexpr qreal chipVerticalPadding = 2;
constexpr qreal chipOpacity = 0.12;
constexpr qreal chipSymbol = 8;
constexpr qreal chipSymbolGap = 4;
constexpr qreal buttonHorizontalPadding = 12;
constexpr qreal buttonSymbol = 15;
constexpr qreal buttonSymbolGap = 6;

// Both layout() and paint() ask here with the same completed flag, so the title is measured in the
// font it is drawn with.
QFont titleFont(bool completed)
{
    QFont font = Theme::systemFont(13, QFont::DemiBold);
    font.setStrikeOut(completed);
    return font;
}

QFont detailFont()
{
    return Theme::systemFont(12);
}

QFont chipFont()
{
    return Theme::systemFont(10, QFont::Bold);
}

QFont buttonFont()
{
    return Theme::systemFont(13, QFont::Medium);
}

// With a fixed-width font the pill keeps its width while the time counts on, and grows only when
// the text gets longer. The style hint lets Qt choose another monospace face where that family
// name is not found.
QFont pillFont()
{
    QFont font = Theme::systemFont(12, QFont::DemiBold);
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

QColor tintColor(RowTint tint)
{
    switch (tint) {
    case RowTint::danger:
        return Theme::danger();
    case RowTint::muted:
        return Theme::textMuted();
    case RowTint::primary:
        return Theme::primary();
    case RowTint::accent:
        return Theme::accent();
    }
    // Reached only by a value that no case names; such a tag looks muted.
    return Theme::textMuted();
}

QColor priorityColor(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::low:
        return Theme::primarySoft();
    case TaskPriority::medium:
        return Theme::accent();
    case TaskPriority::high:
        return Theme::danger();
    }
    return Theme::accent();
}

// Fixed-price and open chips share one colour; the tag symbol that paint() gives to the
// fixed-price chip alone sets them apart.
QColor invoiceColor(InvoiceChip::Kind kind)
{
    switch (kind) {
    case InvoiceChip::Kind::fixedPrice:
    case InvoiceChip::Kind::open:
        return Theme::primaryDeep();
    case InvoiceChip::Kind::noTime:
        return Theme::textMuted.withOpacity(0.8);
    case InvoiceChip::Kind::billed:
        return Theme::success();
    case InvoiceChip::Kind::partial:
        return Theme::primary();
    }
    return Theme::textMuted();
}

qreal chipHeight()
{
    return QFontMetricsF(chipFont()).height() + 2 * chipVerticalPadding;
}

// The text's advance plus 7 on each side, and 12 more for a symbol with its gap: a text 30 wide
// gives 44, or 56 with a symbol. withSymbol has to match what paint() hands to paintChip(),
// because a symbol pushes the text to the right and it would run past the end of a chip measured
// without one.
qreal chipWidth(const QString& text, bool withSymbol)
{
    return QFontMetricsF(chipFont()).horizontalAdvance(text) + 2 * chipHorizontalPadding +
           (withSymbol ? chipSymbol + chipSymbolGap : 0);
}

QString priceChipText(const PriceChip& price)
{
    return price.earned ? price.text + u' ' + *price.earned : price.text;
}

QString timerButtonText(const TaskRowData& row)
{
    return row.running ? QStringLiteral("Stop") : QStringLiteral("Start");
}

// Only the vertical direction is centred; left is the box's edge. Left 10, centre 30 and a size of
// 28 by 28 give a box from 10 to 38 across and from 16 to 44 down.
QRectF centredBox(qreal left, qreal centreY, qreal width, qreal height)
{
    return QRectF(left, centreY - height / 2, width, height);
}

// A symbol as Symbols::paint() draws it; the rows show a handful of them
// over and over, so each is drawn from its vector once per size and colour.
void paintSymbol(QPainter& painter, SymbolName name, const QRectF& box, const QColor& color)
{
    // The picture is rendered in device pixels and drawn back at its logical size: a side of 15 at
    // a ratio of 1.25 is 18.75, so 19 pixels are made and shown 15 wide. A painter without a
    // device counts as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal side = std::min(box.width(), box.height());
    const int pixels = int(std::lround(side * ratio));
    const QString key = QStringLiteral("%1 %2 %3").arg(name.toString()).arg(pixels).arg(color.rgba());
    // Shared by all rows and used without a lock, so painting has to stay on one thread.
    static QHash<QString, QImage> pictures;
    auto found = pictures.constFind(key);
    if (found == pictures.cend()) {
        // Bounds the cache without tracking age: a miss with more than 64 pictures held drops them
        // all, and those still in use are rendered again at their next paint. The clearing has to
        // come before insert(), as it would invalidate the iterator that insert() returns.
        if (pictures.size() > 64)
            pictures.clear();
        found = pictures.insert(key, Symbols::image(name, pixels, color));
    }
    // A null image is cached too, so a symbol that gave no picture is not rendered anew at each
    // paint.
    if (found->isNull())
        return;
    painter.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), *found);
}

// A radius of half the height gives the chip fully round ends. The text's rectangle runs to the
// chip's right edge; the padding there is already part of the width from chipWidth(), so the
// left-aligned text stops before it.
void paintChip(QPainter& painter, const QRectF& box, const QString& text, const QColor& textColor,
               const QColor& background, std::optional<SymbolName> symbol)
{
    painter.fillPath(Painting::continuousRoundedRect(box, box.height() / 2), background);
    qreal x = box.left() + chipHorizontalPadding;
    if (symbol) {
        paintSymbol(painter, *symbol, QRectF(x, box.center().y() - chipSymbol / 2, chipSymbol, chipSymbol),
                    textColor);
        x += chipSymbol + chipSymbolGap;
    }
    painter.setFont(chipFont());
    painter.setPen(textColor);
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// The card's soft shadow, its fill and its outline. Blurring and stroking
// the rounded outline are the costly parts of a row's picture, and every card
// of a list has the same size and one of a few looks, so each look is made
// once per size and screen and then copied.
void paintCardFrame(QPainter& painter, const QRectF& card, bool raised, const QColor& fill,
                    const QPen& outline)
{
    const qreal radius = raised ? 8 : 3;
    const QPointF offset(0, raised ? 3 : 1);
    const QColor shadow = Theme::warmShadow();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole pixels, so that the copied picture lands where direct painting would.
    const qreal pad = std::ceil(radius * 1.5 + offset.y());
    // The key holds what the pixels depend on; shadow radius and offset follow from raised.
    // Anything else the frame is made to depend on has to be added here, or a picture of the old
    // look is copied.
    const QString key = QStringLiteral("%1x%2 %3 %4 %5 %6 %7 %8")
                            .arg(card.width())
                            .arg(card.height())
                            .arg(raised)
                            .arg(shadow.rgba())
                            .arg(fill.rgba())
                            .arg(outline.color().rgba())
                            .arg(outline.widthF())
                            .arg(ratio);
    static QHash<QString, QImage> frames;
    auto found = frames.constFind(key);
    if (found == frames.cend()) {
        // A raised card of 400 by 60 needs 430 by 90, which at a ratio of 2 is 860 by 180 pixels.
        // With the ratio set on the image, the drawing below still uses the card's own units.
        const QSizeF size(card.width() + 2 * pad, card.height() + 2 * pad);
        QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage starts with undefined pixels, and the margin and rounded corners must let
        // the list show through.
        image.fill(Qt::transparent);
        QPainter framePainter(&image);
        framePainter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(QPointF(pad, pad), card.size()), 12);
        // The order matters: the fill covers the shadow under the card, and the outline goes over
        // the edge of the fill.
        Painting::paintShadow(framePainter, shape, shadow, radius, offset);
        framePainter.fillPath(shape, fill);
        framePainter.strokePath(shape, outline);
        framePainter.end();
        if (frames.size() > 16)
            frames.clear();
        found = frames.insert(key, image);
    }
    // The card's shape sits pad inside the picture on both axes, so moving the picture back by pad
    // puts it exactly on the card.
    painter.drawImage(card.topLeft() - QPointF(pad, pad), *found);
}

} // namespace

// Works from both ends towards the middle. x grows past the bar, checkbox and circle, which take
// 100 units with their gaps; right shrinks past the chevron and then the button, pill and spinner.
// The optional parts move right only when they are shown, so the text block between x and right
// gains the room of the absent ones. That is why a change in the row's state can also move the
// chips.
Layout layout(const QRectF& rowRect, const TaskRowData& row, const QString& elapsed)
{
    Layout laid;
    laid.card = QRectF(rowRect.left() + sideInset, rowRect.top() + cardTop, rowRect.width() - 2 * sideInset,
                       cardHeight);
    // Insets of 12 leave 36 of the card's 60 units in height, just what the priority bar fills.
    const QRectF content = laid.card.adjusted(horizontalPadding, 12, -horizontalPadding, -12);
    const qreal middle = content.center().y();

    qreal x = content.left();
    laid.priorityBar = centredBox(x, middle, 4, 36);
    x += 4 + spacing;
    laid.checkbox = centredBox(x, middle, 28, 28);
    x += 28 + spacing;
    laid.statusCircle = centredBox(x, middle, 32, 32);
    x += 32 + spacing;

    qreal right = content.right();
    laid.chevron = centredBox(right - 12, middle, 12, 12);
    right -= 12 + spacing;
    // Another member's run shows whose it is, without a button: it is theirs to stop.
    if ((!row.completed || row.running) && row.runBy.isEmpty()) {
        // A completed task that is still running gets here as well, so its timer can be stopped.
        const qreal width = 2 * buttonHorizontalPadding + buttonSymbol + buttonSymbolGap +
                            QFontMetricsF(buttonFont()).horizontalAdvance(timerButtonText(row));
        laid.timerButton = centredBox(right - width, middle, width, 30);
        right -= width + spacing;
    }
    if (row.running || !row.runBy.isEmpty()) {
        // The pill is also shown for another member's run, which has no button; it then sits next
        // to the chevron. The text gets 8 on each side and 3 above and below.
        const QFontMetricsF metrics(pillFont());
        const qreal width = metrics.horizontalAdvance(elapsed) + 16;
        laid.elapsedPill = centredBox(right - width, middle, width, metrics.height() + 6);
        right -= width + spacing;
    }
    if (row.saving) {
        laid.spinner = centredBox(right - 16, middle, 16, 16);
        right -= 16 + spacing;
    }

    const QFontMetricsF titleMetrics(titleFont(row.completed));
    const QFontMetricsF detailMetrics(detailFont());
    // Title and detail are centred as one block: line heights of 16 and 15 give 16 + 3 + 15 = 34,
    // so the title starts 17 above the middle.
    const qreal blockHeight = titleMetrics.height() + lineGap + detailMetrics.height();
    const qreal top = middle - blockHeight / 2;
    // In a narrow row the parts on the right may reach past x; a negative width is turned into
    // none.
    const qreal blockWidth = std::max<qreal>(0, right - x);

    QList<qreal> chipWidths;
    for (const RowTag& tag : row.tags)
        chipWidths.append(chipWidth(tag.label, false));
    const qreal priceWidth = chipWidth(priceChipText(row.price), true);
    const qreal invoiceWidth = chipWidth(row.invoice.text, row.invoice.kind == InvoiceChip::Kind::fixedPrice);
    // One gap for each chip, the first being the one after the title: two tags make four chips and
    // 4 * 6 = 24 for the gaps.
    qreal chipsWidth = priceWidth + invoiceWidth + 2 * titleSpacing;
    for (const qreal width : std::as_const(chipWidths))
        chipsWidth += width + titleSpacing;
    // The chips keep their measured widths and the title gives way. With 400 for the block and 150
    // for the chips the title may take 250: one 180 wide gets 181, one 300 wide gets 250 and is
    // elided by paint(). The floor of 40 leaves a piece of the title when the chips need nearly
    // everything. The added 1 is slack, so that a title that fits is not elided over a fraction.
    const qreal titleWidth =
        std::min(titleMetrics.horizontalAdvance(row.title) + 1, std::max<qreal>(40, blockWidth - chipsWidth));
    const qreal titleMiddle = top + titleMetrics.height() / 2;
    laid.title = QRectF(x, top, titleWidth, titleMetrics.height());
    qreal chipX = laid.title.right() + titleSpacing;
    for (const qreal width : std::as_const(chipWidths)) {
        laid.tags.append(centredBox(chipX, titleMiddle, width, chipHeight()));
        chipX += width + titleSpacing;
    }
    laid.priceChip = centredBox(chipX, titleMiddle, priceWidth, chipHeight());
    chipX += priceWidth + titleSpacing;
    laid.invoiceChip = centredBox(chipX, titleMiddle, invoiceWidth, chipHeight());
    laid.detail = QRectF(x, top + titleMetrics.height() + lineGap, blockWidth, detailMetrics.height());
    return laid;
}

// The first match wins, so the timer button comes before a price chip that reaches under it. An
// empty rectangle contains no point, which means a button that isn't shown can't be hit. Any other
// position counts as the card, even one in the gap below it.
Part partAt(const Layout& layout, const QPointF& position)
{
    if (layout.checkbox.contains(position))
        return Part::checkbox;
    if (layout.statusCircle.contains(position))
        return Part::statusCircle;
    if (layout.timerButton.contains(position))
        return Part::timerButton;
    if (layout.priceChip.contains(position))
        return Part::priceChip;
    return Part::card;
}

// Draws the frame first, as the other parts lie on top of it. Keyboard focus and selection both
// raise the card; with both, the outline is that of the focus while the fill still shows the
// selection. save() and restore() keep the font, pen and opacity set here from reaching the next
// row.
void paint(QPainter& painter, const Layout& laid, const TaskRowData& row, const QString& elapsed,
           const PaintState& state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool raised = row.selected || state.keyboardFocused;
    QPen outline(Theme::divider(), 1);
    if (state.keyboardFocused)
        outline = QPen(Theme::primaryDeep(), 2);
    else if (row.selected)
        outline = QPen(Theme::primary(), 1.5);
    paintCardFrame(painter, laid.card, raised, row.selected ? Theme::highlight() : Theme::surface(), outline);

    painter.fillPath(Painting::roundedRect(laid.priorityBar, 2), priorityColor(row.priority));
    // The symbol is 16 wide in the middle of a 28 wide rectangle, so a click slightly beside it
    // still hits the checkbox. The status circle does the same with 20 in 32.
    const QRectF check(laid.checkbox.center() - QPointF(8, 8), QSizeF(16, 16));
    if (row.bulkSelected)
        paintSymbol(painter, "checkmark.square.fill"_sym, check, Theme::primary());
    else
        paintSymbol(painter, "square"_sym, check, Theme::textFaint());
    const QRectF circle(laid.statusCircle.center() - QPointF(10, 10), QSizeF(20, 20));
    if (row.completed)
        paintSymbol(painter, "checkmark.circle.fill"_sym, circle, Theme::success());
    else
        paintSymbol(painter, "circle"_sym, circle, Theme::textFaint());

    const QFont title = titleFont(row.completed);
    painter.setFont(title);
    painter.setPen(Theme::textPrimary());
    painter.drawText(laid.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(title).elidedText(row.title, Qt::ElideRight, laid.title.width()));
    // Checks both lists, so a layout with fewer tag rectangles than the row has tags is not read
    // past its end.
    for (qsizetype i = 0; i < row.tags.size() && i < laid.tags.size(); ++i) {
        const QColor tint = tintColor(row.tags.at(i).tint);
        QColor background = tint;
        background.setAlphaF(0.14);
        paintChip(painter, laid.tags.at(i), row.tags.at(i).label, tint, background, std::nullopt);
    }
    const ThemeColor& priceBack = row.price.custom ? Theme::primary : Theme::textMuted;
    paintChip(painter, laid.priceChip, priceChipText(row.price),
              row.price.custom ? Theme::primaryDeep() : Theme::textMuted(),
              priceBack.withOpacity(chipOpacity), row.price.custom ? "tag.fill"_sym : "tag"_sym);
    const QColor invoice = invoiceColor(row.invoice.kind);
    QColor invoiceBack = invoice;
    invoiceBack.setAlphaF(chipOpacity);
    paintChip(painter, laid.invoiceChip, row.invoice.text, invoice, invoiceBack,
              row.invoice.kind == InvoiceChip::Kind::fixedPrice ? std::optional<SymbolName>("tag.fill"_sym)
                                                                : std::nullopt);

    painter.setFont(detailFont());
    painter.setPen(Theme::textMuted());
    painter.drawText(laid.detail, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(detailFont()).elidedText(row.detail, Qt::ElideRight, laid.detail.width()));

    if (!laid.spinner.isEmpty()) {
        painter.setPen(QPen(Theme::primary(), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus makes a
        // growing spinnerAngle turn clockwise, and 90 starts the arc at -1440. The arc spans 270
        // degrees and leaves a quarter open. The inset of 2 keeps the 2 wide stroke inside the
        // spinner's rectangle.
        painter.drawArc(laid.spinner.adjusted(2, 2, -2, -2), -state.spinnerAngle * 16, 270 * 16);
    }
    if (!laid.elapsedPill.isEmpty()) {
        painter.fillPath(Painting::continuousRoundedRect(laid.elapsedPill, 6), Theme::successSoft());
        painter.setFont(pillFont());
        painter.setPen(Theme::success());
        painter.drawText(laid.elapsedPill, Qt::AlignCenter | Qt::TextSingleLine, elapsed);
    }
    if (!laid.timerButton.isEmpty()) {
        if (state.pressedTimer)
            painter.fillPath(Painting::continuousRoundedRect(laid.timerButton, 8), Theme::highlight());
        const QColor color = Theme::primaryDeep();
        const qreal left = laid.timerButton.left() + buttonHorizontalPadding;
        paintSymbol(painter, row.running ? "stop.circle.fill"_sym : "play.circle.fill"_sym,
                    centredBox(left, laid.timerButton.center().y(), buttonSymbol, buttonSymbol), color);
        painter.setFont(buttonFont());
        painter.setPen(color);
        painter.drawText(QRectF(left + buttonSymbol + buttonSymbolGap, laid.timerButton.top(),
                                laid.timerButton.right() - left, laid.timerButton.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, timerButtonText(row));
    }
    // The opacity applies to all drawing that follows, so the chevron has to stay last before
    // restore().
    painter.setOpacity(row.selected ? 1.0 : 0.5);
    paintSymbol(painter, "chevron.right"_sym, laid.chevron, Theme::textFaint());
    painter.restore();
}

} // namespace TaskRowCard
