/*
 * Draws push buttons entirely by itself, in a fixed sequence held by the base class: background,
 * keyboard focus ring, then icon and title centred as one group. The looks supply only the font,
 * padding, shadow room, colours and shape through virtual methods. sizeFromContents() adds up the
 * same parts that drawControl() lays out, so a change to one needs the same change in the other.
 * One style object serves all buttons of a look, so what differs between buttons must come from
 * the style option.
 */
#include "ButtonStyles.h"

#include "MenuText.h"
#include "Painting.h"
#include "PillButton.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include <cmath>

namespace {

constexpr qreal primaryShadowRadius = 4;
constexpr QPointF primaryShadowOffset{0, 2};

qreal iconExtent(const QFont& font)
{
    // pixelSize() is -1 for a font sized in points, so labelFont() must return one sized in
    // pixels. A 14-pixel font gives 16.1, rounded to 16.
    return std::round(font.pixelSize() * 1.15);
}

QLinearGradient verticalGradient(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// A symbol icon in the label's colour: its shape, filled with `color`.
QPixmap recoloured(const QIcon& icon, qreal extent, qreal ratio, const QColor& color)
{
    // Asks for device pixels: an extent of 16 at a ratio of 2 needs 32.
    const QSize pixels(qRound(extent * ratio), qRound(extent * ratio));
    QImage image = icon.pixmap(pixels).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    QPainter painter(&image);
    // SourceIn keeps the alpha already in the image and replaces its colour, which is why the
    // image is converted to a format with alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // The icon may deliver another size than asked for. Taking the ratio from the real width still
    // draws it `extent` wide: 24 pixels at an extent of 16 give 1.5.
    pixmap.setDevicePixelRatio(qreal(image.width()) / extent);
    return pixmap;
}

template <class Style>
Style* sharedStyle()
{
    // Created on first use and then shared. QWidget::setStyle() does not take ownership, so the
    // application object is made the parent and deletes the style.
    static Style* style = [] {
        auto* created = new Style;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

} // namespace

void QELButtonStyle::applyTo(QPushButton* button, QELButtonStyle* style)
{
    button->setStyle(style);
    button->setFont(style->labelFont());
    pointerCursor(button);
    followAppearance(button);
}

void QELButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Other elements, and options of another type, go to the underlying style.
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled)) {
        // Set before anything is drawn, so the shadow, background and label of a disabled button
        // all fade together.
        painter->setOpacity(0.5);
    }
    const QRectF shape = QRectF(option->rect).marginsRemoved(shadowRoom());
    paintBackground(painter, shape, option);

    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        painter->setPen(QPen(Theme::primarySoft(), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and the path 1 inside the shape, so the ring's outer edge meets the
        // shape's edge.
        painter->drawPath(Painting::continuousRoundedRect(shape.adjusted(1, 1, -1, -1), cornerRadius(shape)));
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QColor color = labelColor(option);
    const QRectF content = shape.marginsRemoved(padding());
    const qreal extent = button->icon.isNull() ? 0 : iconExtent(font);
    // The text as Qt shows a button's: "&&" as "&", a shortcut's mark left out.
    const QString shown = shownMenuText(button->text);
    const qreal gap = extent > 0 && !shown.isEmpty() ? iconSpacing : 0;
    // The title gets what the icon and gap leave over, and never a negative width when the button
    // is too narrow.
    const QString text =
        metrics.elidedText(shown, Qt::ElideRight, std::max(0.0, content.width() - extent - gap));
    const qreal width = extent + gap + metrics.horizontalAdvance(text);
    // For content from 0 to 100, an icon of 16, a gap of 6 and a title of 40 make 62, so the icon
    // starts at 50 - 31 = 19 and the title at 41.
    qreal x = content.center().x() - width / 2;
    if (extent > 0) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = recoloured(button->icon, extent, ratio, color);
        painter->drawPixmap(QPointF(x, content.center().y() - extent / 2), icon);
        x += extent + gap;
    }
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(QRectF(x, shape.top(), content.right() - x + 1, shape.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize QELButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& contentsSize, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_PushButton || !button) {
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal extent = button->icon.isNull() ? 0 : iconExtent(font);
    const QString shown = shownMenuText(button->text);
    const qreal gap = extent > 0 && !shown.isEmpty() ? iconSpacing : 0;
    const QMarginsF around = padding() + shadowRoom();
    // The size passed in is ignored, as it was not measured for this layout. With no shadow room
    // and a side padding of 12, an icon of 15 and a title of 50 need 15 + 6 + 50 + 24 = 95.
    const qreal width = extent + gap + metrics.horizontalAdvance(shown) + around.left() + around.right();
    const qreal height = std::max(metrics.height(), extent) + around.top() + around.bottom();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

// Primary

void PrimaryButtonStyle::apply(QPushButton* button)
{
    applyTo(button, sharedStyle<PrimaryButtonStyle>());
}

QFont PrimaryButtonStyle::labelFont() const
{
    return Theme::systemFont(14, QFont::DemiBold);
}

QMarginsF PrimaryButtonStyle::shadowRoom() const
{
    // Uses the same radius and offset as the painted shadow, so the two must change together.
    return Painting::shadowMargins(primaryShadowRadius, primaryShadowOffset);
}

QColor PrimaryButtonStyle::labelColor(const QStyleOption*) const
{
    return Qt::white;
}

void PrimaryButtonStyle::paintBackground(QPainter* painter, const QRectF& shape,
                                         const QStyleOption* option) const
{
    const bool pressed = option->state & State_Sunken;
    const QPainterPath path = Painting::continuousRoundedRect(shape, radius);
    // A pressed button loses its shadow but keeps the room for it, so the shape does not move.
    if (!pressed) {
        Painting::paintShadow(*painter, path, Theme::primary.withOpacity(0.25), primaryShadowRadius,
                              primaryShadowOffset);
    }
    // While pressed both gradient stops are the same colour, which makes the fill flat.
    const QColor top = pressed ? Theme::primaryDeep() : Theme::primary();
    painter->fillPath(path, verticalGradient(shape, top, Theme::primaryDeep()));
}

// Ghost

void GhostButtonStyle::apply(QPushButton* button)
{
    applyTo(button, sharedStyle<GhostButtonStyle>());
}

QFont GhostButtonStyle::labelFont() const
{
    return Theme::systemFont(13, QFont::Medium);
}

QColor GhostButtonStyle::labelColor(const QStyleOption*) const
{
    return Theme::primaryDeep();
}

void GhostButtonStyle::paintBackground(QPainter* painter, const QRectF& shape,
                                       const QStyleOption* option) const
{
    if (option->state & State_Sunken) {
        painter->fillPath(Painting::continuousRoundedRect(shape, radius), Theme::highlight());
    }
}

// Pill

void PillButtonStyle::apply(PillButton* button)
{
    applyTo(button, sharedStyle<PillButtonStyle>());
}

QFont PillButtonStyle::labelFont() const
{
    return Theme::systemFont(12, QFont::DemiBold);
}

QColor PillButtonStyle::labelColor(const QStyleOption* option) const
{
    return (option->state & State_On) ? QColor(Qt::white) : Theme::textPrimary();
}

void PillButtonStyle::paintBackground(QPainter* painter, const QRectF& shape,
                                      const QStyleOption* option) const
{
    // The focus ring takes its radius from cornerRadius(), so this half height must stay equal to
    // the one there.
    const QPainterPath path = Painting::continuousRoundedRect(shape, shape.height() / 2);
    if (option->state & State_On) {
        painter->fillPath(path, verticalGradient(shape, Theme::primary(), Theme::primaryDeep()));
    } else {
        painter->fillPath(path, Theme::surfaceRecessed());
    }
}

#include "moc_ButtonStyles.cpp"
