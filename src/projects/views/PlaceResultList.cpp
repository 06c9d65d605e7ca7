/*
 * Supplies place results to a Qt item view and draws each one as a card. The model holds a copy of
 * the list and answers by role; the delegate never touches that list and reads the title, subtitle
 * and name flag through those roles. Row height and drawing are worked out separately, so the
 * fonts, the 2 pixel gap between the text lines and the row spacing have to stay the same in
 * sizeHint and paint.
 */
#include "projects/views/PlaceResultList.h"

#include "platform/icons/Symbols.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

using namespace SymbolLiterals;

namespace {

constexpr qreal padding = 12;
constexpr qreal iconWidth = 22;
constexpr qreal placeResultListSpacing = 12;

} // namespace

void PlaceResultModel::setResults(const QList<PlaceResult>& results)
{
    // A reset makes attached views drop their selection and current row, so an equal list leaves
    // them undisturbed.
    if (results == m_results)
        return;
    beginResetModel();
    m_results = results;
    endResetModel();
}

int PlaceResultModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows hang off the invalid root index, and a valid parent has no children.
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant PlaceResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const PlaceResult& place = m_results.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Without a name the address moves up to be the title, and the subtitle below is then
        // empty, so the address is not given twice.
        return place.name ? *place.name : place.address;
    case Qt::AccessibleDescriptionRole:
    case subtitleRole:
        return place.name ? place.address : QString();
    case hasNameRole:
        return place.name.has_value();
    default:
        return {};
    }
}

void PlaceResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the 1 pixel outline on the pixel grid, and the bottom gives up
    // rowSpacing as the gap to the next card: a row 60 high holds a card 51 high.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - rowSpacing);
    const QPainterPath shape = Painting::continuousRoundedRect(card, 10);
    painter->fillPath(shape, Theme::surface());
    const bool current = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    painter->setPen(QPen(current ? Theme::primary() : Theme::divider(), current ? 1.5 : 1));
    painter->drawPath(shape);

    const qreal ratio = painter->device()->devicePixelRatioF();
    const bool named = index.data(PlaceResultModel::hasNameRole).toBool();
    const QPixmap icon =
        Symbols::pixmap(named ? "building.2"_sym : "mappin"_sym, 16, Theme::primaryDeep(), ratio);
    painter->drawPixmap(QPointF(card.left() + padding + (iconWidth - 16) / 2, card.center().y() - 8), icon);
    const QPixmap chevron = Symbols::pixmap("chevron.right"_sym, 11, Theme::textFaint(), ratio);
    painter->drawPixmap(QPointF(card.right() - padding - 11, card.center().y() - 5.5), chevron);

    const qreal left = card.left() + padding + iconWidth + placeResultListSpacing;
    const qreal right = card.right() - padding - 11 - placeResultListSpacing;
    const QString subtitle = index.data(PlaceResultModel::subtitleRole).toString();
    const QFont titleFont = Theme::systemFont(13, QFont::DemiBold);
    const QFont subtitleFont = Theme::systemFont(11);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    // The 2 pixel gap counts as part of the subtitle, so an unnamed place has neither and its
    // title is centred alone.
    const qreal subtitleHeight = named ? QFontMetricsF(subtitleFont).height() + 2 : 0;
    qreal top = card.center().y() - (titleHeight + subtitleHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(Theme::textPrimary());
    const QString title =
        QFontMetricsF(titleFont).elidedText(index.data().toString(), Qt::ElideRight, right - left);
    painter->drawText(QRectF(left, top, right - left, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (named) {
        top += titleHeight + 2;
        painter->setFont(subtitleFont);
        painter->setPen(Theme::textMuted());
        const QString address =
            QFontMetricsF(subtitleFont).elidedText(subtitle, Qt::ElideRight, right - left);
        painter->drawText(QRectF(left, top, right - left, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          address);
    }
    painter->restore();
}

QSize PlaceResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qreal title = QFontMetricsF(Theme::systemFont(13, QFont::DemiBold)).height();
    const qreal subtitle = index.data(PlaceResultModel::hasNameRole).toBool()
                               ? QFontMetricsF(Theme::systemFont(11)).height() + 2
                               : 0;
    // With a title of 16 and a subtitle of 13 + 2, the row is 24 + 31 + 8 = 63 high. The minimum
    // of 16 keeps room for the icon.
    return QSize(option.rect.width(), int(2 * padding + std::max<qreal>(title + subtitle, 16)) + rowSpacing);
}

#include "moc_PlaceResultList.cpp"
