/*
 * Draws a loading indicator from two looping animations, each of which writes one number, the
 * arc's angle or the disc's scale, and asks for a repaint. The paint code reads both numbers for
 * the current frame. Building the widget starts no motion: showing it resets and starts both
 * animations, and hiding it stops and resets them. The size hint and the painting work from the
 * same font and constants, so they must change together.
 */
#include "BrandLoader.h"

#include "Painting.h"
#include "Theme.h"
#include "ThemeFollower.h"
#include "platform/icons/Symbols.h"
#include "text/Loc.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal symbolSize = 21;
constexpr qreal arcFraction = 0.3;
constexpr qreal arcWidth = 3.5;
constexpr qreal discShadowRadius = 12;
constexpr QPointF discShadowOffset{0, 5};

QFont brandLoaderLabelFont()
{
    return Theme::systemFont(12, QFont::DemiBold);
}

// One half of a breath, owned by parent. The sine easing slows at both ends, so the turn from
// growing to shrinking has no jerk; two halves of 900 ms make a breath of 1.8 s.
QVariantAnimation* breath(qreal from, qreal to, QObject* parent)
{
    auto* half = new QVariantAnimation(parent);
    half->setStartValue(from);
    half->setEndValue(to);
    half->setDuration(BrandLoader::pulseMilliseconds);
    half->setEasingCurve(QEasingCurve::InOutSine);
    return half;
}

} // namespace

BrandLoader::BrandLoader(const std::optional<QString>& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_spin(new QVariantAnimation(this))
    , m_pulse(new QSequentialAnimationGroup(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followAppearance(this);
    // The text is looked up at each call, so a new language needs just a new size, as the width
    // may differ, and a repaint.
    connect(&Loc::shared(), &Loc::langChanged, this, [this] {
        updateGeometry();
        update();
    });

    m_spin->setStartValue(0.0);
    // 360 degrees looks the same as 0, so the endless loop shows no jump.
    m_spin->setEndValue(360.0);
    m_spin->setDuration(spinMilliseconds);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });

    // The order matters: growing comes first because rest() leaves the disc at restingScale, and
    // each half ends at the scale where the next begins.
    for (auto* half : {breath(restingScale, fullScale, m_pulse), breath(fullScale, restingScale, m_pulse)}) {
        m_pulse->addAnimation(half);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_scale = value.toReal();
            update();
        });
    }
    m_pulse->setLoopCount(-1);
}

QString BrandLoader::text() const
{
    // An empty label still counts as given and shows no text.
    return m_label.value_or(Loc::shared().t(QStringLiteral("common.loading")));
}

bool BrandLoader::isAnimating() const
{
    return m_spin->state() == QAbstractAnimation::Running && m_pulse->state() == QAbstractAnimation::Running;
}

QSize BrandLoader::sizeHint() const
{
    const QFontMetricsF metrics(brandLoaderLabelFont());
    // Half the pen lies outside the arc's frame on each side, hence 68 + 3.5 = 71.5, rounded up to
    // 72 when the text is narrower.
    const qreal width = std::max(arcFrame + arcWidth, metrics.horizontalAdvance(text()));
    const qreal height = 2 * verticalPadding + arcFrame + spacing + metrics.height();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void BrandLoader::rest()
{
    // Stopped before the reset, so that no later frame overwrites the resting values.
    m_spin->stop();
    m_pulse->stop();
    m_angle = 0;
    m_scale = restingScale;
}

void BrandLoader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // start() does nothing on a running animation, so both are stopped first to begin again from
    // zero.
    rest();
    m_spin->start();
    m_pulse->start();
}

void BrandLoader::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    rest();
}

void BrandLoader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(brandLoaderLabelFont());
    const qreal contentHeight = arcFrame + spacing + metrics.height();
    // At the hinted height this leaves about verticalPadding above the arc; a lower widget loses
    // padding first.
    const qreal top = (height() - contentHeight) / 2;
    const QPointF centre(width() / 2.0, top + arcFrame / 2);

    // The disc, breathing about its centre.
    const qreal disc = discSize * m_scale;
    const QRectF discRect(centre.x() - disc / 2, centre.y() - disc / 2, disc, disc);
    QPainterPath discShape;
    discShape.addEllipse(discRect);
    Painting::paintShadow(painter, discShape, Theme::primary.withOpacity(0.4), discShadowRadius,
                          discShadowOffset);
    QLinearGradient fill(discRect.topLeft(), discRect.bottomRight());
    fill.setColorAt(0, Theme::splashTop());
    fill.setColorAt(1, Theme::splashBottom());
    painter.fillPath(discShape, fill);

    Symbols::paint(painter, "stopwatch"_sym,
                   QRectF(centre.x() - symbolSize / 2, centre.y() - symbolSize / 2, symbolSize, symbolSize),
                   Qt::white);

    // The arc: the first 30 % of a circle from three o'clock, clockwise, turned by the spin.
    painter.save();
    // With the origin at the disc's centre, the rotation turns the arc around the disc.
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.setPen(QPen(Theme::primary(), arcWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree and a negative span runs clockwise: 0.3 * 360 * 16
    // = 1728, or 108 degrees.
    painter.drawArc(QRectF(-arcFrame / 2, -arcFrame / 2, arcFrame, arcFrame), 0,
                    -int(arcFraction * 360 * 16));
    painter.restore();

    painter.setFont(brandLoaderLabelFont());
    painter.setPen(Theme::textMuted());
    painter.drawText(QRectF(0, top + arcFrame + spacing, width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

#include "moc_BrandLoader.cpp"
