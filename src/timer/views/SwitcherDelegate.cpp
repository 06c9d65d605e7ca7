/*
 * Draws the switcher's rows without calling the base delegate, so the selected look comes from the
 * row's own flag and not from the view's state. paint fetches the SwitcherRow from the model,
 * hands it to paintProject or paintTask, then adds the focus frame. Both helpers change the
 * painter freely and rely on paint to restore it. sizeHint adds up the heights of the fonts drawn
 * here, so a font change belongs in both places.
 */
#include "timer/views/SwitcherDelegate.h"

#include "platform/icons/Symbols.h"
#include "timer/SwitcherRows.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace SymbolLiterals;

namespace {

SymbolName statusSymbol(SwitcherRow::Status status)
{
    switch (status) {
    case SwitcherRow::Status::completed:
        return "checkmark.circle.fill"_sym;
    case SwitcherRow::Status::running:
        return "stop.circle.fill"_sym;
    case SwitcherRow::Status::open:
        break;
    }
    // Open rows land here, and so would a status added later without a case of its own.
    return "play.circle"_sym;
}

void paintProject(QPainter* painter, const QRectF& box, const SwitcherRow& row)
{
    const QRectF inner = box.adjusted(6, 0.5, -6, -0.5);
    if (row.selected) {
        QPainterPath ground;
        ground.addRoundedRect(inner, 6, 6);
        painter->fillPath(ground, Theme::highlight());
    }
    const QRectF mark(inner.left() + 8, inner.center().y() - 7, 14, 14);
    QLinearGradient fill(mark.topLeft(), mark.bottomRight());
    fill.setColorAt(0, Theme::primarySoft());
    fill.setColorAt(1, Theme::primary.withOpacity(0.4));
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(mark);
    const QFont font = Theme::systemFont(12, row.selected ? QFont::DemiBold : QFont::Normal);
    painter->setFont(font);
    painter->setPen(Theme::textPrimary());
    // The 14 taken off is the gap of 6 before the text plus a margin of 8 at the right: in a box
    // from 0 to 160 the mark ends at 28 and the text runs from 34 to 146.
    const QRectF text(mark.right() + 6, inner.top(), inner.right() - mark.right() - 14, inner.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(row.title, Qt::ElideRight, int(text.width())));
}

void paintTask(QPainter* painter, const QRectF& box, const SwitcherRow& row, bool enabled)
{
    painter->setOpacity(enabled ? 1.0 : 0.5);
    // 6 + 8 puts the symbol 14 from the edge, in line with the round mark of the project rows.
    const QRectF inner = box.adjusted(6 + 8, 5, -6 - 8, -5);
    const QColor symbolColour =
        row.status == SwitcherRow::Status::running ? Theme::success() : Theme::primary();
    const QRectF symbol(inner.left(), inner.center().y() - 6, 12, 12);
    Symbols::paint(*painter, statusSymbol(row.status), symbol, symbolColour);

    const qreal left = symbol.right() + 8;
    const qreal width = inner.right() - left;
    const QFont titleFont = Theme::systemFont(12, QFont::Medium);
    const QFont detailFont = Theme::systemFont(10);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal detailHeight = QFontMetricsF(detailFont).height();
    // Centres both lines as one block with 1 px between them: heights of 15 and 12 make 28, so the
    // title starts 14 above the middle.
    const qreal top = inner.center().y() - (titleHeight + 1 + detailHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRectF(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(row.title, Qt::ElideRight, int(width)));

    painter->setFont(detailFont);
    QRectF detail(left, top + titleHeight + 1, width, detailHeight);
    if (!row.projectName.isEmpty()) {
        const QFontMetricsF metrics(detailFont);
        // Each call moves the left edge past what it drew, so the order of calls is the order on
        // screen: starting at 34, a name 50 wide puts the dot at 88.
        const auto part = [&](const QString& text, const QColor& colour) {
            painter->setPen(colour);
            painter->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter, text);
            detail.setLeft(detail.left() + metrics.horizontalAdvance(text) + 4);
        };
        part(row.projectName, Theme::primaryDeep());
        part(QStringLiteral("\u00b7"), Theme::textFaint());
        part(row.duration, Theme::textMuted());
    } else {
        painter->setPen(Theme::textMuted());
        painter->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter, row.duration);
    }
}

} // namespace

void SwitcherDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const auto row = index.data(SwitcherListModel::rowRole).value<SwitcherRow>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == SwitcherRow::Kind::project)
        paintProject(painter, option.rect, row);
    else
        paintTask(painter, option.rect, row, option.state.testFlag(QStyle::State_Enabled));
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setOpacity(1);
        painter->setPen(QPen(Theme::primary(), 1));
        // paintProject leaves its gradient brush set, which would fill this frame and cover the
        // row.
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(6.5, 0.5, -6.5, -0.5), 6, 6);
    }
    painter->restore();
}

// The widths ignore the text, as titles are elided to fit. With line heights of 15 and 12, a
// project row is 15 + 11 = 26 high and a task row 28 + 13 = 41.
QSize SwitcherDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto row = index.data(SwitcherListModel::rowRole).value<SwitcherRow>();
    if (row.kind == SwitcherRow::Kind::project)
        return {160, int(QFontMetrics(Theme::systemFont(12)).height()) + 10 + 1};
    const int lines = QFontMetrics(Theme::systemFont(12, QFont::Medium)).height() + 1 +
                      QFontMetrics(Theme::systemFont(10)).height();
    return {240, lines + 12 + 1};
}

#include "moc_SwitcherDelegate.cpp"
