/*
 * Paints and colours a one-line text entry. A single proxy style draws the panel and asks the
 * widget which look to use, while restyle() puts the text, placeholder and selection colours of
 * that look into the palette. Both choose between the fixed light look and the application's
 * scheme by the same rule, so a change to that rule belongs in both places.
 */
#include "accounts/views/AuthField.h"

#include "platform/appearance/Appearance.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace {

constexpr int horizontalInset = 12;
constexpr int verticalInset = 11;

// Draws the field's panel: the warm surface in a continuous rounded
// rectangle, outlined by the divider colour, or the primary colour while the
// field has the keyboard focus.
class AuthFieldStyle : public QProxyStyle
{
public:
    static AuthFieldStyle* shared()
    {
        // Built on the first call and then reused. The application object owns it because
        // QWidget::setStyle() takes no ownership, so a QApplication must exist by then.
        static AuthFieldStyle* style = [] {
            auto* created = new AuthFieldStyle;
            created->setParent(qApp);
            return created;
        }();
        return style;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // The outline is drawn together with the panel below, so a separate frame would double it.
        if (element == PE_FrameLineEdit)
            return;
        if (element != PE_PanelLineEdit) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool focused = widget && widget->hasFocus();
        // Null for a widget of another class, which then takes the application's scheme.
        const auto* field = qobject_cast<const AuthField*>(widget);
        const ColorScheme look =
            field && field->isAlwaysLight() ? ColorScheme::light : Appearance::shared().scheme();
        const qreal line = focused ? 1.5 : 1.0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A pen straddles its path, so the path moves in by half the line width to keep the stroke
        // inside the rectangle: 0.75 per side for the focused line of 1.5, 0.5 for the plain one
        // of 1.0.
        const QPainterPath path = Painting::continuousRoundedRect(
            QRectF(option->rect).adjusted(line / 2, line / 2, -line / 2, -line / 2), AuthField::cornerRadius);
        painter->fillPath(path, Theme::surfaceWarm.in(look));
        painter->setPen(QPen(focused ? Theme::primary.in(look) : Theme::divider.in(look), line));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->restore();
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // With no frame width, the space around the text comes from the text margins set in the
        // constructor.
        if (metric == PM_DefaultFrameWidth && qobject_cast<const QLineEdit*>(widget))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

AuthField::AuthField(const QString& placeholder, bool secure, QWidget* parent) : QLineEdit(parent)
{
    setStyle(AuthFieldStyle::shared());
    setFrame(true);
    setFont(Theme::systemFont(14));
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // QLineEdit adds 2 pixels of its own at the sides and 1 above and below, so margins of 10 all
    // round give the 12 and 11 wanted.
    setTextMargins(horizontalInset - 2, verticalInset - 1, horizontalInset - 2, verticalInset - 1);
    setCursor(Qt::IBeamCursor);
    setTitle(placeholder);
    followAppearance(this, [this] { restyle(); });
}

void AuthField::setAlwaysLight(bool alwaysLight)
{
    m_alwaysLight = alwaysLight;
    restyle();
    // The style reads isAlwaysLight() when it paints, so the panel needs a repaint besides the new
    // palette.
    update();
}

void AuthField::restyle()
{
    const ColorScheme look = m_alwaysLight ? ColorScheme::light : Appearance::shared().scheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Theme::surfaceWarm.in(look));
    palette.setColor(QPalette::Text, Theme::textPrimary.in(look));
    palette.setColor(QPalette::PlaceholderText, Theme::textFaint.in(look));
    palette.setColor(QPalette::Highlight, Theme::primary.in(look));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(palette);
}

void AuthField::setTitle(const QString& title)
{
    setPlaceholderText(title);
    setAccessibleName(title);
}

QSize AuthField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that the text line is not cut: a line of 18.4 gives 18.4 + 22 = 40.4, hence
    // 41.
    return QSize(200, int(std::ceil(metrics.height() + 2 * verticalInset)));
}

QSize AuthField::minimumSizeHint() const
{
    return QSize(60, sizeHint().height());
}

void AuthField::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The base class goes first: it emits returnPressed() but leaves the event ignored, which
    // would send it on to the parent. Accepting it afterwards stops it here.
    QLineEdit::keyPressEvent(event);
    if (isReturn)
        event->accept();
}

#include "moc_AuthField.cpp"
