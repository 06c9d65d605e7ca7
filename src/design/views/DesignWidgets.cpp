/*
 * Provides the labels, painted backgrounds and small symbols that the design screens are put
 * together from, plus a helper that resets a busy flag from the event loop. The painted widgets
 * read theme colours inside their paint events, so a repaint is enough to pick up a new look.
 * Setters store their value and request that repaint instead of drawing themselves.
 */
#include "design/views/DesignWidgets.h"

#include "ui/Painting.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace DesignWidgets {

// `flag` is captured by reference, so it must live as long as `owner`. With `owner` as the context
// object, Qt drops the queued call when that object is destroyed.
void clearLater(QObject* owner, bool& flag, std::function<void()> then)
{
    QMetaObject::invokeMethod(
        owner,
        [&flag, then = std::move(then)] {
            // Cleared before `then` runs, so `then` sees the flag down and may start a flow that
            // raises it again.
            flag = false;
            then();
        },
        Qt::QueuedConnection);
}

SurfaceColumn::SurfaceColumn(bool edged, QWidget* parent) : QWidget(parent), m_edged(edged)
{
    followAppearance(this);
}

void SurfaceColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // The last pixel column inside the widget: at a width of 300 the line is at x = 299.
    if (m_edged)
        painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::divider());
}

PanelFrame::PanelFrame(QWidget* parent) : QWidget(parent)
{
    followAppearance(this);
}

void PanelFrame::setWarm(bool warm)
{
    m_warm = warm;
    update();
}

void PanelFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The half-pixel inset centres the 1-wide outline within the edge pixels, so it covers 0 to 1
    // instead of being cut off at the widget's border.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    painter.fillPath(shape, m_warm ? Theme::surfaceWarm() : Theme::surface());
    if (!m_warm) {
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(shape);
    }
}

QLabel* plainLabel(const QString& content, qreal pixels, QFont::Weight weight, const ThemeColor& color,
                   bool wrap)
{
    auto* label = new QLabel(content);
    // Plain text keeps characters such as "<" and "&" in the content from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    // Inside a button a label would take the button's text colour.
    label->setForegroundRole(QPalette::WindowText);
    applyTextStyle(label, Theme::systemFont(pixels, weight), color);
    return label;
}

QLabel* caption(const QString& content, qreal pixels, qreal tracking, const ThemeColor& color)
{
    QFont font = Theme::systemFont(pixels, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    auto* label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::WindowText);
    applyTextStyle(label, font, color);
    return label;
}

Dot::Dot(int side, const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFixedSize(side, side);
}

void Dot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this the default pen would add an outline around the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

GradientSymbol::GradientSymbol(SymbolName name, int side, QWidget* parent) : QWidget(parent), m_name(name)
{
    setFixedSize(side, side);
}

void GradientSymbol::paintEvent(QPaintEvent*)
{
    // The symbol in white masks a gradient of the primary colours.
    const qreal ratio = devicePixelRatioF();
    // Rendered in device pixels to stay sharp: a side of 24 at a ratio of 1.5 gives an image 36
    // wide.
    QImage shape = Symbols::image(m_name, int(width() * ratio), Qt::white);
    QImage painted(shape.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    painted.fill(Qt::transparent);
    {
        QPainter fill(&painted);
        QLinearGradient gradient(QPointF(0, 0), QPointF(painted.width(), painted.height()));
        gradient.setColorAt(0, Theme::primary());
        gradient.setColorAt(1, Theme::primaryDeep());
        fill.fillRect(painted.rect(), gradient);
        // DestinationIn keeps the gradient already painted and scales its opacity by the symbol's
        // alpha; outside the symbol nothing remains. The inner scope ends this painter before the
        // image is used below.
        fill.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fill.drawImage(0, 0, shape);
    }
    // Set only after the mask is done, so the steps above work in raw pixels. From here the
    // 36-pixel image counts as 24 wide and fits the widget.
    painted.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), painted);
}

} // namespace DesignWidgets

#include "moc_DesignWidgets.cpp"
