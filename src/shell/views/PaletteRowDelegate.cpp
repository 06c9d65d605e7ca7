/*
 * Draws one row of the command palette and tells the view how tall a row is. Space is handed out
 * from the edges inwards: the icon takes a fixed column on the left, the return sign and the
 * shortcut take what they need on the right, and the label and subtitle are cut to the width that
 * remains. Both methods use the same fonts and margins, so a change to either has to suit both.
 */
#include "shell/views/PaletteRowDelegate.h"

#include "platform/icons/Symbols.h"
#include "shell/PaletteListModel.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// In a row 400 wide the ground spans 6 to 394, the content 20 to 380, and the text starts at 50,
// after the icon column and a gap of 8.
constexpr qreal listInset = 6;
constexpr qreal sideMargin = 14;
constexpr qreal verticalMargin = 7;
constexpr qreal rowGap = 1;
constexpr qreal iconColumn = 22;

QFont labelFont()
{
    return Theme::systemFont(13, QFont::Medium);
}

QFont paletteRowDelegateSubtitleFont()
{
    return Theme::systemFont(10);
}

QFont glyphFont()
{
    return Theme::systemFont(11, QFont::Bold);
}

QFont shortcutFont()
{
    return Theme::systemFont(11);
}

} // namespace

void PaletteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const auto* model = qobject_cast<const PaletteListModel*>(index.model());
    // Rows are read through PaletteListModel's own interface, so an index from any other model, a
    // proxy included, draws nothing.
    if (!model)
        return;
    const PaletteAction& action = model->action(index.row());
    // The highlight comes from the model's role, not from the view's selection state in `option`.
    const bool highlighted = index.data(PaletteListModel::highlightedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The opacity covers everything drawn until restore(), so a disabled action fades as a whole,
    // its highlight included.
    painter->setOpacity(action.enabled() ? 1.0 : 0.45);

    // The gap is taken from the bottom only, which leaves one unit between the grounds of
    // neighbouring rows.
    const QRectF row = QRectF(option.rect).adjusted(listInset, 0, -listInset, -rowGap);
    if (highlighted) {
        QLinearGradient ground(row.topLeft(), row.topRight());
        ground.setColorAt(0, Theme::primary());
        ground.setColorAt(1, Theme::primaryDeep());
        QPainterPath shape;
        shape.addRoundedRect(row, 6, 6);
        painter->fillPath(shape, ground);
    }
    const QColor white(Qt::white);
    const QRectF inner = row.adjusted(sideMargin, verticalMargin, -sideMargin, -verticalMargin);
    // The 13 by 13 icon is centred in its column of 22, so it starts 4.5 in from the left.
    const QRectF icon(inner.left() + (iconColumn - 13) / 2, inner.center().y() - 6.5, 13, 13);
    Symbols::paint(*painter, action.icon(), icon, highlighted ? white : Theme::primary());

    // `right` is the edge still free. Each item drawn moves it left by its own width and a gap, so
    // a row without highlight or shortcut leaves all the space to the text.
    qreal right = inner.right();
    if (highlighted) {
        const QString glyph = QStringLiteral("\u21b5");
        painter->setFont(glyphFont());
        painter->setPen(white);
        const qreal glyphWidth = QFontMetricsF(glyphFont()).horizontalAdvance(glyph);
        painter->drawText(QRectF(right - glyphWidth, inner.top(), glyphWidth, inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, glyph);
        right -= glyphWidth + 8;
    }
    const QString shortcut = action.shortcut();
    if (!shortcut.isEmpty()) {
        painter->setFont(shortcutFont());
        painter->setPen(highlighted ? white : Theme::textFaint());
        const qreal shortcutWidth = QFontMetricsF(shortcutFont()).horizontalAdvance(shortcut);
        painter->drawText(QRectF(right - shortcutWidth, inner.top(), shortcutWidth, inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, shortcut);
        right -= shortcutWidth + 10;
    }

    const qreal left = inner.left() + iconColumn + 8;
    // In a narrow row the items on the right can reach past the start of the text; the width then
    // stops at 0 instead of turning negative.
    const qreal width = std::max<qreal>(0, right - left);
    const qreal labelHeight = QFontMetricsF(labelFont()).height();
    const qreal subtitleHeight = QFontMetricsF(paletteRowDelegateSubtitleFont()).height();
    // The two lines are centred as one block, the subtitle directly below the label.
    const qreal top = inner.center().y() - (labelHeight + subtitleHeight) / 2;
    painter->setFont(labelFont());
    painter->setPen(highlighted ? white : Theme::textPrimary());
    painter->drawText(QRectF(left, top, width, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(labelFont()).elidedText(action.label(), Qt::ElideRight, int(width)));
    QColor subtitleColour = highlighted ? white : Theme::textMuted();
    if (highlighted)
        subtitleColour.setAlphaF(0.85f);
    painter->setFont(paletteRowDelegateSubtitleFont());
    painter->setPen(subtitleColour);
    painter->drawText(QRectF(left, top + labelHeight, width, subtitleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(paletteRowDelegateSubtitleFont())
                          .elidedText(action.subtitle(), Qt::ElideRight, int(width)));
    painter->restore();
}

QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const qreal text =
        QFontMetricsF(labelFont()).height() + QFontMetricsF(paletteRowDelegateSubtitleFont()).height();
    // The height adds both margins and the row gap that paint() takes off again, rounded up so the
    // text is not short of room: line heights of 16 and 12.5 give 43.5, so 44.
    return {400, int(std::ceil(text + 2 * verticalMargin + rowGap))};
}

#include "moc_PaletteRowDelegate.cpp"
