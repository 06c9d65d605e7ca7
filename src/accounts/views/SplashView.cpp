/*
 * Plays and paints a timed intro over a gradient ground. A first show starts one timeline whose
 * value is the elapsed time in milliseconds; each tick turns that time into a complete State and
 * asks for a repaint, and painting reads nothing but that state, the language and the widget's
 * size and pixel ratio. The timeline belongs to the application, so it reaches its end and calls
 * the callback even after the view is destroyed. When the run is over the state has faded to zero
 * and only the ground is painted.
 */
#include "accounts/views/SplashView.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BrandMark.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal markSize = 104;
// The mark plus 20 of white on each side, 144 in all; the painting of the mark insets the tile by
// the same 20.
constexpr qreal tileSide = markSize + 2 * 20;
constexpr qreal tileRadius = 34;
constexpr qreal tileShadowRadius = 26;
constexpr QPointF tileShadowOffset{0, 12};

QFont nameFont()
{
    QFont font = Theme::systemFont(40, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1.2);
    return font;
}

QFont taglineFont()
{
    QFont font = Theme::systemFont(11, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    return font;
}

// Space kept around the tile in its cached image, so that the blurred and shifted shadow is not
// cut off at the image's edge.
QMarginsF tileRoom()
{
    return Painting::shadowMargins(tileShadowRadius * 1.5, tileShadowOffset);
}

} // namespace

SplashView::SplashView(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_onDone(std::move(onDone))
{
    setAccessibleName(u"Vornelo"_s);
    // The tagline is looked up while painting, so a repaint is enough to change its language.
    connect(&Loc::shared(), &Loc::langChanged, this, qOverload<>(&QWidget::update));
}

void SplashView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not replay the intro.
    if (!event->spontaneous())
        start();
}

SplashView::State SplashView::stateAt(int ms)
{
    // Each field moves from its resting value to `to` over its own stretch of the timeline.
    const auto move = [ms](qreal from, qreal to, int delayMs, int durationMs, const QEasingCurve& curve) {
        // Clamping holds a field at its resting value before its delay and at its target
        // afterwards. For wordY at 710 ms progress is (710 - 500) / 420 = 0.5, OutCubic gives
        // 0.875, and the result is 14 - 14 * 0.875 = 1.75.
        const qreal progress = std::clamp(qreal(ms - delayMs) / durationMs, qreal(0), qreal(1));
        return from + (to - from) * curve.valueForProgress(progress);
    };
    // OutBack passes its target before coming back, so the logo briefly grows beyond full size.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(1.2);
    const State rest;
    State state;
    state.logoScale = move(rest.logoScale, 1.0, 0, 500, spring);
    state.logoOpacity = move(rest.logoOpacity, 1.0, 0, 380, QEasingCurve::OutCubic);
    state.wordY = move(rest.wordY, 0, 500, 420, QEasingCurve::OutCubic);
    state.wordOpacity = move(rest.wordOpacity, 1.0, 500, 420, QEasingCurve::OutCubic);
    state.tagOpacity = move(rest.tagOpacity, 1.0, 780, 320, QEasingCurve::OutCubic);
    state.settle = move(rest.settle, 1.08, settleMs, doneMs - settleMs, QEasingCurve::InCubic);
    state.fade = move(rest.fade, 0, settleMs, doneMs - settleMs, QEasingCurve::InCubic);
    return state;
}

void SplashView::start()
{
    if (m_running)
        return;
    m_running = true;
    m_state = State{};
    // One timeline for the whole intro, so its steps and the end keep their order however
    // late the machine runs. Not tied to this view: the creator hears of the end even when it
    // removed the view early.
    auto* timeline = new QVariantAnimation(QCoreApplication::instance());
    // With equal end value and duration and the default linear easing, the animated value is the
    // elapsed milliseconds that stateAt() expects.
    timeline->setStartValue(0);
    timeline->setEndValue(doneMs);
    timeline->setDuration(doneMs);
    QPointer<SplashView> self(this);
    connect(timeline, &QVariantAnimation::valueChanged, timeline, [self](const QVariant& ms) {
        if (self) {
            self->m_state = stateAt(ms.toInt());
            self->update();
        }
    });
    // A copy of the callback, because m_onDone goes away with the view.
    std::function<void()> onDone = m_onDone;
    connect(timeline, &QAbstractAnimation::finished, timeline, [self, onDone] {
        if (self) {
            self->m_state.settle = 1.08;
            self->m_state.fade = 0;
            // Cleared before the callback runs, so that showing the view again from there can
            // start a new run.
            self->m_running = false;
        }
        if (onDone)
            onDone();
    });
    timeline->start(QAbstractAnimation::DeleteWhenStopped);
}

void SplashView::paintGround(QPainter& painter, const QRect& area)
{
    // QRect's bottom-right corner lies one pixel inside the real edge, hence the added point.
    QLinearGradient ground(area.topLeft(), area.bottomRight() + QPointF(1, 1));
    ground.setColorAt(0, Theme::splashTop());
    ground.setColorAt(0.5, Theme::splashMid());
    ground.setColorAt(1, Theme::splashBottom());
    painter.fillRect(area, ground);
}

void SplashView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintGround(painter, rect());
    if (m_state.fade <= 0)
        return;

    const QFontMetricsF names(nameFont());
    const QFontMetricsF tags(taglineFont());
    const QString tagline = authScreenText(u"splashTagline"_s, Loc::shared().lang());
    const qreal nameTop = tileSide + 26;
    const qreal ruleTop = nameTop + names.height() + 14;
    const qreal tagTop = ruleTop + 2 + 12;
    const qreal columnHeight = tagTop + tags.height();
    const QPointF centre(width() / 2.0, height() / 2.0);

    // After these steps x = 0 is the middle of the column and y = 0 its top, while settle still
    // scales around the centre of the view.
    painter.translate(centre);
    painter.scale(m_state.settle, m_state.settle);
    painter.translate(0, -columnHeight / 2);
    painter.setOpacity(m_state.fade);

    const qreal ratio = devicePixelRatioF();
    const QMarginsF room = tileRoom();
    // The tile with its shadow is drawn once and reused for every frame; only a change of pixel
    // ratio, such as a move to another screen, redraws it.
    if (m_tile.isNull() || m_tile.devicePixelRatio() != ratio) {
        const QSizeF size(tileSide + room.left() + room.right(), tileSide + room.top() + room.bottom());
        m_tile = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_tile.setDevicePixelRatio(ratio);
        m_tile.fill(Qt::transparent);
        QPainter tilePainter(&m_tile);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(room.left(), room.top(), tileSide, tileSide);
        const QPainterPath shape = Painting::continuousRoundedRect(tile, tileRadius);
        Painting::paintShadow(tilePainter, shape, QColor(0, 0, 0, 46), tileShadowRadius, tileShadowOffset);
        tilePainter.fillPath(shape, Qt::white);
        BrandMark::paint(tilePainter, tile.adjusted(20, 20, -20, -20), false, Qt::white);
    }
    painter.save();
    // Moves the origin to the tile's centre so that the logo pops from its middle; save and
    // restore keep this scale away from the texts.
    painter.translate(0, tileSide / 2);
    painter.scale(m_state.logoScale, m_state.logoScale);
    painter.setOpacity(m_state.fade * m_state.logoOpacity);
    painter.drawImage(QPointF(-tileSide / 2 - room.left(), -tileSide / 2 - room.top()), m_tile);
    painter.restore();

    painter.save();
    painter.setOpacity(m_state.fade * m_state.wordOpacity);
    painter.setFont(nameFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(-width() / 2.0, nameTop + m_state.wordY, width(), names.height()),
                     Qt::AlignCenter, u"Vornelo"_s);
    painter.restore();

    painter.setOpacity(m_state.fade * m_state.tagOpacity);
    painter.fillRect(QRectF(-17, ruleTop, 34, 2), QColor(255, 255, 255, 128));
    painter.setFont(taglineFont());
    painter.setPen(QColor(255, 255, 255, 209));
    painter.drawText(QRectF(-width() / 2.0, tagTop, width(), tags.height()), Qt::AlignCenter, tagline);
}

#include "moc_SplashView.cpp"
