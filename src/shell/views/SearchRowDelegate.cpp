/*
 * Draws search rows straight from the SearchListModel behind the index, as either a group heading
 * or a hit with symbol, title and subtitle. paint and sizeHint split on the same row kind and use
 * the same margins and fonts, so a change to a constant moves the drawing and the row height
 * together. The space between rows is part of the row's own height: sizeHint adds it and the paint
 * helpers leave it empty at the bottom.
 */
#include "shell/views/SearchRowDelegate.h"

#include "platform/icons/Symbols.h"
#include "shell/SearchListModel.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal searchRowDelegateSideMargin = 14;
constexpr qreal rowPadding = 6;
// Between a heading or row and the next.
constexpr qreal searchRowDelegateGap = 6;
constexpr qreal headingSpaceAbove = 8;
constexpr qreal symbolSize = 14;
constexpr qreal symbolGap = 10;

QFont headingFont()
{
    return Theme::systemFont(11, QFont::DemiBold);
}

QFont searchRowDelegateTitleFont()
{
    return Theme::systemFont(13, QFont::Medium);
}

QFont searchRowDelegateSubtitleFont()
{
    return Theme::systemFont(11);
}

SymbolName symbolOf(const SearchRow& row)
{
    if (row.kind == SearchRow::Kind::project)
        return "rectangle.stack.fill"_sym;
    return row.completed ? "checkmark.circle.fill"_sym : "circle"_sym;
}

void paintHeading(QPainter* painter, const QRectF& box, const SearchRow& row)
{
    // Takes the space above and the gap below out of the box, leaving the height of the heading
    // font that sizeHint reserved.
    const QRectF text = box.adjusted(searchRowDelegateSideMargin, headingSpaceAbove,
                                     -searchRowDelegateSideMargin, -searchRowDelegateGap);
    painter->setFont(headingFont());
    painter->setPen(Theme::textMuted());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.title.toUpper());
}

void paintHit(QPainter* painter, const QRectF& box, const SearchRow& row, bool highlighted)
{
    const QRectF area = box.adjusted(0, 0, 0, -searchRowDelegateGap);
    if (highlighted) {
        QPainterPath ground;
        // The ground is inset by 6 at the sides, less than the content margin of 14, so the symbol
        // and text keep 8 of padding inside it.
        ground.addRoundedRect(area.adjusted(6, 0, -6, 0), 6, 6);
        painter->fillPath(ground, Theme::highlight());
    }
    const QRectF inner =
        area.adjusted(searchRowDelegateSideMargin, rowPadding, -searchRowDelegateSideMargin, -rowPadding);
    const QRectF symbol(inner.left(), inner.center().y() - symbolSize / 2, symbolSize, symbolSize);
    Symbols::paint(*painter, symbolOf(row), symbol, Theme::primary());

    // The text takes what the symbol leaves. In a row 300 wide starting at 0, the symbol spans 14
    // to 28, the text starts at 38 and its width is 286 - 38 = 248.
    const qreal left = symbol.right() + symbolGap;
    const qreal width = inner.right() - left;
    const qreal titleHeight = QFontMetricsF(searchRowDelegateTitleFont()).height();
    const qreal subtitleHeight = QFontMetricsF(searchRowDelegateSubtitleFont()).height();
    // Title and subtitle are centred as one block, with no space between the two lines.
    const qreal top = inner.center().y() - (titleHeight + subtitleHeight) / 2;
    painter->setFont(searchRowDelegateTitleFont());
    painter->setPen(Theme::textPrimary());
    painter->drawText(
        QRectF(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(searchRowDelegateTitleFont()).elidedText(row.title, Qt::ElideRight, int(width)));
    painter->setFont(searchRowDelegateSubtitleFont());
    painter->setPen(Theme::textMuted());
    painter->drawText(
        QRectF(left, top + titleHeight, width, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(searchRowDelegateSubtitleFont()).elidedText(row.subtitle, Qt::ElideRight, int(width)));
}

} // namespace

void SearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // The view must hold a SearchListModel directly; with another model, such as a proxy in
    // between, nothing is drawn.
    const auto* model = qobject_cast<const SearchListModel*>(index.model());
    if (!model)
        return;
    const SearchRow& row = model->row(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == SearchRow::Kind::heading)
        paintHeading(painter, option.rect, row);
    else
        paintHit(painter, option.rect, row, index.data(SearchListModel::highlightedRole).toBool());
    painter->restore();
}

QSize SearchRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SearchListModel*>(index.model());
    // Without a SearchListModel the size falls through to that of a hit.
    if (model && model->row(index.row()).kind == SearchRow::Kind::heading)
        return {400, int(std::ceil(headingSpaceAbove + QFontMetricsF(headingFont()).height() +
                                   searchRowDelegateGap))};
    const qreal text = QFontMetricsF(searchRowDelegateTitleFont()).height() +
                       QFontMetricsF(searchRowDelegateSubtitleFont()).height();
    // Rounded up so that fractional font heights are not cut. Text of 29.5 gives 29.5 + 12 + 6 =
    // 47.5, so the row is 48 high.
    return {400, int(std::ceil(text + 2 * rowPadding + searchRowDelegateGap))};
}

#include "moc_SearchRowDelegate.cpp"
