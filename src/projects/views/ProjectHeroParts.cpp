/*
 * Draws a gradient square with initials, an amount that shrinks to fit, a progress bar, a labelled
 * figure and a round chevron button. For the painted widgets a setter stores the new state and
 * asks for a repaint, and paintEvent then works out sizes and reads the theme colours afresh. The
 * labelled figure has no paint code of its own: it is built from labels, and its icon pixmap and
 * value palette are renewed through followAppearance callbacks.
 */
#include "projects/views/ProjectHeroParts.h"

#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace ProjectHeroParts {

Avatar::Avatar(QWidget* parent) : QWidget(parent)
{
    setMetrics(48, 18);
}

// The callback captures `this`, so the object must stay at its address for as long as the label
// follows the appearance; a copy would leave the callback working on the original. Metric meets
// this by holding it as a direct member.
FigureStyle::FigureStyle(QLabel* label, const QFont& font, const ThemeColor& color)
    : m_label(label), m_color(color)
{
    label->setFont(font);
    followAppearance(label, [this] { apply(); });
}

void FigureStyle::setColor(const ThemeColor& color)
{
    // Metric::setValue passes a colour with each new value, so an unchanged light and dark pair
    // returns here without touching the palette.
    if (color.light() == m_color.light() && color.dark() == m_color.dark())
        return;
    m_color = color;
    apply();
}

void FigureStyle::apply() const
{
    // Starts from the label's own palette so that its other roles keep their colours. m_color() is
    // evaluated on each call, which is how the same ThemeColor gives another colour after the look
    // changes.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_color());
    palette.setColor(QPalette::Text, m_color());
    m_label->setPalette(palette);
}

void Avatar::setInitials(const QString& initials)
{
    if (initials == m_initials)
        return;
    m_initials = initials;
    update();
}

// The widget is larger than the square it paints: a side of 48 gives a fixed size of 56 by 58.
// sizeHint repeats the same sums, so change both together.
void Avatar::setMetrics(int side, qreal fontPixels)
{
    m_side = side;
    m_fontPixels = fontPixels;
    // Room below for the shadow.
    setFixedSize(side + 8, side + 10);
    update();
}

QSize Avatar::sizeHint() const
{
    return QSize(m_side + 8, m_side + 10);
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The square starts one pixel in from the left and at the very top, which leaves the spare
    // room mostly to the right and below, where the shadow is pushed down by 3.
    const QRectF square(1, 0, m_side, m_side);
    const QPainterPath shape = Painting::continuousRoundedRect(square, m_side * 0.29);
    Painting::paintShadow(painter, shape, Theme::primary.withOpacity(0.3), 6, QPointF(0, 3));
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, Theme::primary());
    fill.setColorAt(1, Theme::primaryDeep());
    painter.fillPath(shape, fill);
    painter.setPen(Qt::white);
    painter.setFont(Theme::systemFont(m_fontPixels, QFont::Bold));
    painter.drawText(square, Qt::AlignCenter, m_initials);
}

GradientAmount::GradientAmount(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followAppearance(this);
}

void GradientAmount::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size hint is measured from the text, so the layout has to be told as well as the paint.
    updateGeometry();
    update();
}

void GradientAmount::setFontPixels(qreal pixels)
{
    m_pixels = pixels;
    updateGeometry();
    update();
}

// Hides QWidget::font(), so measuring and painting both start from the same bold font at m_pixels
// and not from the font set on the widget.
QFont GradientAmount::font() const
{
    QFont font = Theme::systemFont(m_pixels, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QSize GradientAmount::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 2, int(std::ceil(metrics.height())));
}

// Half the natural width matches the 0.5 limit in paintEvent: a layout may squeeze the amount down
// to the point where the font stops shrinking.
QSize GradientAmount::minimumSizeHint() const
{
    const QSize full = sizeHint();
    return QSize(full.width() / 2, full.height());
}

void GradientAmount::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont shown = font();
    const qreal natural = QFontMetricsF(shown).horizontalAdvance(m_text);
    // With 40-pixel text that is 300 wide in a widget of 200, the factor is 0.67 and the size 26,
    // rounded down. In a widget of 100 the factor stops at 0.5, so the size is 20 and the text may
    // run past the right edge.
    if (natural > width() && natural > 0)
        shown.setPixelSize(std::max(1, int(m_pixels * std::max(0.5, width() / natural))));
    // Measured again after shrinking, so that the gradient ends where the text ends and not at the
    // widget's edge. The minimum of 1 keeps the gradient from having no length when the text is
    // empty.
    const qreal advance = QFontMetricsF(shown).horizontalAdvance(m_text);
    QLinearGradient paint(0, 0, std::max<qreal>(advance, 1), 0);
    paint.setColorAt(0, Theme::primary());
    paint.setColorAt(1, Theme::primaryDeep());
    painter.setFont(shown);
    painter.setPen(QPen(QBrush(paint), 1));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followAppearance(this);
}

// Keeps the ratio as given, even outside 0 to 1, and ratio() returns it unchanged; only the
// painting limits it.
void ProgressTrack::setRatio(double ratio)
{
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    update();
}

void ProgressTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), 8);
    painter.fillPath(Painting::continuousRoundedRect(track, 4), Theme::surfaceRecessed());
    // In a track 200 wide, 0.25 fills 50 and 1.25 fills 200. Zero or a negative ratio leaves just
    // the empty track.
    const qreal filled = width() * std::max(0.0, std::min(1.0, m_ratio));
    if (filled <= 0)
        return;
    // Tested on the ratio and not on the filled width, so 0.999 still shows the primary gradient
    // although the bar looks full.
    const bool complete = m_ratio >= 1;
    QLinearGradient fill(0, 0, std::max<qreal>(filled, 1), 0);
    fill.setColorAt(0, complete ? Theme::success() : Theme::primary());
    fill.setColorAt(1, complete ? Theme::success() : Theme::primaryDeep());
    painter.fillPath(Painting::continuousRoundedRect(QRectF(0, 0, filled, 8), 4), fill);
}

// m_valueStyle is built from m_value, so m_value must stay declared before it in the class:
// members are initialised in declaration order.
Metric::Metric(SymbolName symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_label(new QLabel)
    , m_value(new QLabel)
    , m_valueStyle(m_value, Theme::systemFont(16, QFont::Bold), Theme::textPrimary)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    auto* icon = new QLabel;
    // The colour is part of the rendered pixmap, so a change of look needs a new pixmap and not
    // just a repaint.
    followAppearance(icon, [icon, symbol] {
        icon->setPixmap(Symbols::pixmap(symbol, 10, Theme::textMuted(), icon->devicePixelRatioF()));
    });
    top->addWidget(icon);
    applyTextStyle(m_label, Theme::systemFont(10, QFont::Medium), Theme::textMuted);
    top->addWidget(m_label, 1);
    column->addLayout(top);
    m_value->setTextFormat(Qt::PlainText);
    column->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Metric::setLabel(const QString& label)
{
    m_label->setText(label);
    setAccessibleName(label);
}

// Call setLabel first: the value's accessible name is copied from the label's text at this moment.
void Metric::setValue(const QString& value, const ThemeColor& color)
{
    m_value->setText(value);
    m_valueStyle.setColor(color);
    m_value->setAccessibleName(m_label->text());
}

QString Metric::value() const
{
    return m_value->text();
}

void Metric::setLeadingInset(int inset)
{
    layout()->setContentsMargins(inset, 0, 0, 0);
}

ExpandToggle::ExpandToggle(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this);
    followAppearance(this);
    // m_expanded is already false, but this call also sets the first accessible name and tooltip.
    // For that reason setExpanded has no early return for an unchanged state.
    setExpanded(false);
}

// A click does not change the state by itself; whoever handles the click calls this. The texts are
// looked up here, so they keep their language until the next call.
void ExpandToggle::setExpanded(bool expanded)
{
    m_expanded = expanded;
    setAccessibleName(Loc::shared().t(expanded ? u"menu.showLess"_s : u"menu.showMore"_s));
    setToolTip(accessibleName());
    update();
}

void ExpandToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceRecessed());
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primary(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring is 1.5 wide and centred on its path, so moving it in by 1 keeps its outer edge
        // within the disc.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    const int side = 13;
    const QPixmap chevron =
        Symbols::pixmap("chevron.down"_sym, side, Theme::textMuted(), devicePixelRatioF());
    // Moving the origin to the centre lets the half turn below spin the chevron in place; the
    // pixmap is then drawn from -6.5 to 6.5 on both axes.
    painter.translate(circle.center());
    // The chevron points up while expanded.
    if (m_expanded)
        painter.rotate(180);
    painter.drawPixmap(QRectF(-side / 2.0, -side / 2.0, side, side), chevron, QRectF(chevron.rect()));
}

} // namespace ProjectHeroParts

#include "moc_ProjectHeroParts.cpp"
