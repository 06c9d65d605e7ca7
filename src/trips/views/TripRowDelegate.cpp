/*
 * Draws a row of the trips list from the model's roles alone, keeping nothing between calls. paint
 * reads the header role first: a header gets two texts on one line and returns early, anything
 * else becomes a card. On a card the right-hand text is measured before the route and the details,
 * because the room it leaves decides where those two are cut. sizeHint branches on the same role,
 * so a row's height and its drawing change together.
 */
#include "trips/views/TripRowDelegate.h"

#include "platform/icons/Symbols.h"
#include "trips/views/TripListModel.h"
#include "trips/views/TripPickers.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

void TripRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    // The view shares one painter among its rows, so pen, brush, font and hint are put back on
    // both ways out, the header's early return included.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = option.rect;
    const QString right = index.data(TripListModel::rightTextRole).toString();
    if (index.data(TripListModel::isHeaderRole).toBool()) {
        QFont font = Theme::systemFont(11, QFont::Black);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        painter->setFont(font);
        painter->setPen(Theme::textMuted());
        const QRectF line = area.adjusted(2, 6, -2, 0);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(TripListModel::routeTextRole).toString());
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, right);
        painter->restore();
        return;
    }

    // The lowest 6 points of the row stay unpainted as the gap to the next card. The half-point
    // inset keeps the 1-point outline, which is centred on its path, inside the card's area.
    const QRectF card =
        QRectF(area.left(), area.top(), area.width(), area.height() - 6).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Painting::continuousRoundedRect(card, 10);
    painter->fillPath(shape, Theme::surface());
    // A selected row in a list without keyboard focus keeps the plain outline.
    const bool focused = option.state & QStyle::State_Selected && option.state & QStyle::State_HasFocus;
    painter->setPen(QPen(focused ? Theme::primary() : Theme::divider(), focused ? 1.5 : 1));
    painter->drawPath(shape);

    const QRectF circle(card.left() + 12, card.center().y() - 17, 34, 34);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::surfaceRecessed());
    painter->drawEllipse(circle);
    const int symbol = 14;
    painter->drawPixmap(circle.center() - QPointF(symbol / 2.0, symbol / 2.0),
                        Symbols::pixmap(tripModeSymbol(index.data(TripListModel::modeRole).toString()),
                                        symbol, Theme::primaryDeep(),
                                        painter->device()->devicePixelRatioF()));

    const bool inProgress = index.data(TripListModel::inProgressRole).toBool();
    const QFont rightFont =
        inProgress ? Theme::systemFont(11, QFont::Black) : Theme::systemFont(13, QFont::Black);
    const qreal rightWidth = QFontMetricsF(rightFont).horizontalAdvance(right);
    const QRectF rightRect(card.right() - 12 - rightWidth, card.top(), rightWidth, card.height());
    painter->setFont(rightFont);
    painter->setPen(inProgress ? Theme::primary() : Theme::textPrimary());
    painter->drawText(rightRect, Qt::AlignRight | Qt::AlignVCenter, right);

    const qreal left = circle.right() + 12;
    // With a row 400 wide at x 0 and a right text of 50, the circle ends at 46.5, the text starts
    // at 58.5, the right text starts at 337.5, and 337.5 - 8 - 58.5 leaves 271 for route and
    // details.
    const qreal textWidth = rightRect.left() - 8 - left;
    const QFont routeFont = Theme::systemFont(13, QFont::DemiBold);
    const QFont metaFont = Theme::systemFont(11);
    const QFontMetricsF routeMetrics(routeFont);
    const QFontMetricsF metaMetrics(metaFont);
    // Centres both lines and the 2 points between them as one block.
    const qreal top = card.center().y() - (routeMetrics.height() + 2 + metaMetrics.height()) / 2;
    painter->setFont(routeFont);
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRectF(left, top, textWidth, routeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      routeMetrics.elidedText(index.data(TripListModel::routeTextRole).toString(),
                                              Qt::ElideRight, textWidth));
    painter->setFont(metaFont);
    painter->setPen(Theme::textMuted());
    painter->drawText(QRectF(left, top + routeMetrics.height() + 2, textWidth, metaMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      metaMetrics.elidedText(index.data(TripListModel::metaTextRole).toString(),
                                             Qt::ElideRight, textWidth));
    painter->restore();
}

QSize TripRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.rect.width(),
                 index.data(TripListModel::isHeaderRole).toBool() ? headerHeight : rowHeight);
}

#include "moc_TripRowDelegate.cpp"
