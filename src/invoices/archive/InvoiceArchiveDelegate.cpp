/*
 * Draws one invoice row as a rounded card straight from the model's roles, with no widgets per
 * row. paint lays the row out from the right: the places of the buttons come first, then the total
 * and date beside them, and what is left over goes to the number, badge and subtitle. The buttons
 * exist only as paint, so code that handles clicks must test the mouse against the two public
 * button rectangles.
 */
#include "invoices/archive/InvoiceArchiveDelegate.h"

#include "invoices/archive/InvoiceArchiveModel.h"
#include "platform/icons/Symbols.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

using namespace SymbolLiterals;

namespace {

constexpr int gap = 6;
constexpr int padding = 14;
constexpr int button = 28;

// The half pixels put the one-pixel outline on pixel centres, so it comes out sharp. The row's
// height includes the gap, half above and half below: a row at y 0 that is 400 wide and 72 high
// gives a card from (0.5, 3.5) to (399.5, 68.5).
QRectF cardRect(const QRect& row)
{
    return QRectF(row).adjusted(0.5, gap / 2.0 + 0.5, -0.5, -gap / 2.0 - 0.5);
}

QFont monospaced(qreal size)
{
    QFont font = Theme::systemFont(size, QFont::Black);
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("monospace")});
    return font;
}

QFont badgeFont()
{
    QFont font = Theme::systemFont(8, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

// Voided leaves the switch for the last return; without a default, a compiler can still warn about
// a status forgotten here.
std::pair<QColor, QColor> badgeColours(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::draft:
        return {Theme::surfaceRecessed(), Theme::textMuted()};
    case InvoiceStatus::sent:
        return {Theme::primary.withOpacity(0.18), Theme::primaryDeep()};
    case InvoiceStatus::paid:
        return {Theme::successSoft(), Theme::success()};
    case InvoiceStatus::voided:
        break;
    }
    return {Theme::dangerSoft(), Theme::danger()};
}

// A small ring with a gap, the spinner of a running download or render.
void paintSpinner(QPainter& painter, const QRectF& box, const QColor& colour)
{
    const QRectF ring = QRectF(0, 0, 14, 14);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: the arc
    // starts at the top and runs 270 degrees, which leaves the upper right quarter open.
    painter.drawArc(QRectF(ring).translated(box.center() - ring.center()), 90 * 16, 270 * 16);
}

} // namespace

QSize InvoiceArchiveDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

// In a row at y 0, 400 wide and 72 high, the card's right edge 399.5 is cut to 399, so the button
// starts at x 399 - 14 - 28 = 357 and y 36 - 14 = 22. The menu button then starts at x 325.
QRect InvoiceArchiveDelegate::downloadButtonRect(const QRect& row)
{
    const QRectF card = cardRect(row);
    return QRect(int(card.right()) - padding - button, int(card.center().y()) - button / 2, button, button);
}

QRect InvoiceArchiveDelegate::menuButtonRect(const QRect& row)
{
    return downloadButtonRect(row).translated(-button - 4, 0);
}

void InvoiceArchiveDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The view shares this painter between rows, so the pen, font and render hint set here must be
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect(option.rect);
    const QPainterPath shape = Painting::continuousRoundedRect(card, 10);
    painter->fillPath(shape, Theme::surface());
    const bool focused =
        option.state.testFlag(QStyle::State_HasFocus) || option.state.testFlag(QStyle::State_Selected);
    painter->setPen(QPen(focused ? Theme::primary() : Theme::divider(), focused ? 1.5 : 1));
    painter->drawPath(shape);

    const auto status = InvoiceStatus(index.data(InvoiceArchiveModel::StatusRole).toInt());
    const QRectF inner = card.adjusted(padding, 10, -padding, -10);
    const QRect menu = menuButtonRect(option.rect);
    const QRect download = downloadButtonRect(option.rect);

    // Total and issue date, right-aligned before the buttons.
    const QFont totalFont = monospaced(12);
    const QString total = index.data(InvoiceArchiveModel::TotalRole).toString();
    const QFont dateFont = Theme::systemFont(10);
    const QString issued = index.data(InvoiceArchiveModel::IssuedRole).toString();
    // The wider of the two texts sets the column, so neither is cut and the left side knows where
    // it must stop.
    const qreal rightWidth = std::max(QFontMetricsF(totalFont).horizontalAdvance(total),
                                      QFontMetricsF(dateFont).horizontalAdvance(issued));
    const QRectF right(menu.left() - 12 - rightWidth, inner.top(), rightWidth, inner.height());
    painter->setPen(Theme::textPrimary());
    painter->setFont(totalFont);
    painter->drawText(right, Qt::AlignRight | Qt::AlignTop, total);
    painter->setPen(Theme::textFaint());
    painter->setFont(dateFont);
    painter->drawText(right, Qt::AlignRight | Qt::AlignBottom, issued);

    // Number and badge, then the project and client.
    const QRectF left(inner.left(), inner.top(), right.left() - 12 - inner.left(), inner.height());
    const QFont numberFont = monospaced(13);
    const QString number = index.data(InvoiceArchiveModel::NumberRole).toString();
    const QFontMetricsF numberMetrics(numberFont);
    // At most 60 percent of the left side goes to the number, which keeps room for the badge after
    // it: 150 of 250 pixels.
    const QString shownNumber = numberMetrics.elidedText(number, Qt::ElideRight, left.width() * 0.6);
    painter->setPen(Theme::textPrimary());
    painter->setFont(numberFont);
    painter->drawText(left, Qt::AlignLeft | Qt::AlignTop, shownNumber);

    const QString badge = index.data(InvoiceArchiveModel::BadgeRole).toString().toUpper();
    const QFontMetricsF badgeMetrics(badgeFont());
    const QRectF badgeRect(left.left() + numberMetrics.horizontalAdvance(shownNumber) + 8,
                           left.top() + (numberMetrics.height() - badgeMetrics.height() - 4) / 2,
                           badgeMetrics.horizontalAdvance(badge) + 12, badgeMetrics.height() + 4);
    // Unfinished overrides the colours of the status, in step with the badge's word, which the
    // model picks by the same test.
    const bool unfinished = index.data(InvoiceArchiveModel::UnfinishedRole).toBool();
    const auto [ground, ink] =
        unfinished ? std::pair{Theme::dangerSoft(), Theme::danger()} : badgeColours(status);
    painter->fillPath(Painting::continuousRoundedRect(badgeRect, 4), ground);
    painter->setPen(ink);
    painter->setFont(badgeFont());
    painter->drawText(badgeRect, Qt::AlignCenter, badge);

    const QFont subtitleFont = Theme::systemFont(11);
    painter->setPen(Theme::textMuted());
    painter->setFont(subtitleFont);
    const QString subtitle = QFontMetricsF(subtitleFont)
                                 .elidedText(index.data(InvoiceArchiveModel::SubtitleRole).toString(),
                                             Qt::ElideRight, left.width());
    painter->drawText(left, Qt::AlignLeft | Qt::AlignBottom, subtitle);

    // The buttons.
    if (index.data(InvoiceArchiveModel::RegeneratingRole).toBool())
        paintSpinner(*painter, menu, Theme::textMuted());
    else
        Symbols::paint(*painter, "ellipsis"_sym, QRectF(menu).adjusted(6, 6, -6, -6), Theme::textMuted());
    // Without a PDF the button is only drawn fainter; the click handling has to check the path
    // itself.
    const bool hasPdf = index.data(InvoiceArchiveModel::HasPdfRole).toBool();
    if (index.data(InvoiceArchiveModel::DownloadingRole).toBool()) {
        paintSpinner(*painter, download, Theme::primaryDeep());
    } else {
        painter->fillPath(Painting::continuousRoundedRect(QRectF(download), 8),
                          hasPdf ? Theme::surfaceWarm() : Theme::surface());
        Symbols::paint(*painter, "arrow.down.doc"_sym, QRectF(download).adjusted(6, 6, -6, -6),
                       hasPdf ? Theme::primaryDeep() : Theme::textFaint());
    }
    painter->restore();
}

#include "moc_InvoiceArchiveDelegate.cpp"
