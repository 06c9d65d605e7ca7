/*
 * Draws the moving background from two cached images plus a few shapes painted live. A timer sets
 * m_time and invalidates only the area whose motion is due; paintEvent derives a Frame from that
 * time and draws the base image, the ring and the clock, skipping shapes outside the dirty region.
 * The blurred glows are costly, so they live in m_base, where a null image means "render again at
 * the next paint". The clock face is cached apart, because it depends on the clock's side and the
 * pixel ratio but not on the time.
 */
#include "accounts/views/AuthBackdrop.h"

#include "records/Clock.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QConicalGradient>
#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The glow layers are soft, so a quarter of the resolution carries them.
constexpr double glowScale = 0.25;
// Room around the window in the glow image, so its blur does not fade at the edges.
constexpr double glowMargin = 80;
// The blur radius of the glows (55 for the discs, 60 for the conic glow).
constexpr double glowBlur = 58;
// The clock's track is stroked across its outline and reaches past the face.
constexpr double trackWidth = 28;
constexpr double clockFaceMargin = trackWidth / 2 + 2;
// The peak of Frame::pulse, used to size the repaint areas; it has to follow the amplitude set in
// Frame::at.
constexpr double maxPulse = 1.03;

// One pass of a box blur along a row or column of premultiplied ARGB pixels.
void boxBlurLine(uchar* start, int count, int stride, int radius, std::vector<int>& line)
{
    // The result is written over the source, so the window sums read from this copy; `line` is
    // passed in to reuse its memory between calls.
    line.assign(size_t(count) * 4, 0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            line[size_t(i) * 4 + c] = start[size_t(i) * stride + c];
    const int window = 2 * radius + 1;
    for (int c = 0; c < 4; ++c) {
        // A running sum makes the cost independent of the radius. It is divided by the full window
        // even near the ends, so pixels beyond them count as transparent: with radius 7, the first
        // pixel of a solid 255 line becomes 8 * 255 / 15 = 136.
        int sum = 0;
        for (int i = 0; i <= radius && i < count; ++i)
            sum += line[size_t(i) * 4 + c];
        for (int i = 0; i < count; ++i) {
            start[size_t(i) * stride + c] = uchar(sum / window);
            if (i - radius >= 0)
                sum -= line[size_t(i - radius) * 4 + c];
            if (i + radius + 1 < count)
                sum += line[size_t(i + radius + 1) * 4 + c];
        }
    }
}

// Three box blurs come close to a Gaussian of the given standard deviation.
void gaussianBlur(QImage& image, double sigma)
{
    // For the glows sigma is 58 / 2 * 0.25 = 7.25, which gives 6.8, rounded to a radius of 7 and a
    // window of 15 pixels.
    const int radius = std::max(1, int(std::lround(sigma * 0.94)));
    std::vector<int> line;
    // Each pass blurs rows, then columns. Columns step by bytesPerLine, which need not equal four
    // times the width.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            boxBlurLine(image.scanLine(y), image.width(), 4, radius, line);
        for (int x = 0; x < image.width(); ++x)
            boxBlurLine(image.bits() + size_t(x) * 4, image.height(), int(image.bytesPerLine()), radius,
                        line);
    }
}

QColor primaryAt(double opacity)
{
    return Theme::primary.withOpacity(opacity);
}

QColor accentAt(double opacity)
{
    return Theme::accent.withOpacity(opacity);
}

void paintOrb(QPainter& painter, QPointF center, double size, double intensity)
{
    // The gradient ends at a fixed 360 while the disc grows with the window. At d = 1380 the first
    // disc's radius is 655, so it fades out well inside its rim; below 360 the rim cuts the
    // gradient and the blur softens the cut.
    QRadialGradient gradient(center, 360);
    gradient.setColorAt(0, primaryAt(0.16 * intensity));
    gradient.setColorAt(0.5, accentAt(0.06 * intensity));
    gradient.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(center, size / 2, size / 2);
}

void paintConicGlow(QPainter& painter, QPointF center, double size, double angle)
{
    // Qt's conical gradient runs anticlockwise from three o'clock; the stops
    // are mirrored so that the colours follow each other clockwise.
    QConicalGradient gradient(center, -angle);
    // The first and last stops are both clear, so no seam shows where the gradient closes on
    // itself.
    const QColor clear = Qt::transparent;
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.25, accentAt(0.08));
    gradient.setColorAt(0.5, clear);
    gradient.setColorAt(0.75, primaryAt(0.10));
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(center, size / 2, size / 2);
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

// Frame

AuthBackdrop::Frame AuthBackdrop::Frame::at(QSizeF size, double t)
{
    // For a 1200 x 800 widget, d is 1380, s is 528 and r is 264. k1 swings between 0.5 and 0.7, k2
    // between 0.46 and 0.64, and the pulse between 0.97 and 1.03 every five seconds.
    Frame f;
    f.t = t;
    f.w = size.width();
    f.h = size.height();
    f.d = 1.15 * std::max(f.w, f.h);
    f.s = 0.66 * std::min(f.w, f.h);
    f.r = f.s / 2;
    f.k1 = 0.5 + 0.2 * (0.5 + 0.5 * std::sin(t / 6));
    f.k2 = 0.46 + 0.18 * (0.5 + 0.5 * std::cos(t * 0.125));
    f.pulse = 1 + 0.03 * std::sin(2 * std::numbers::pi * t / 5);
    // Phases from 0 up to 1 for times after the reference: the arc goes round in 6 s, and the two
    // hands in 64 s and 768 s, a ratio of 12.
    f.p6 = std::fmod(t, 6) / 6;
    f.p64 = std::fmod(t, 64) / 64;
    f.p768 = std::fmod(t, 768) / 768;
    f.q90 = std::fmod(t, 90);
    return f;
}

QPointF AuthBackdrop::Frame::firstDiscCenter() const
{
    // The centre drifts around a point up and left of the middle; at 1200 x 800 that point is
    // (379.2, 262).
    return QPointF(w / 2 + 64 * std::sin(t / 12) - 0.16 * d, h / 2 + 46 * std::cos(t / 15) - 0.10 * d);
}

QPointF AuthBackdrop::Frame::secondDiscCenter() const
{
    return QPointF(w - 60 * std::cos(t / 11), h - 44 * std::sin(t / 9));
}

double AuthBackdrop::Frame::conicAngle() const
{
    return std::fmod(6 * t, 360);
}

QPointF AuthBackdrop::Frame::ringCenter() const
{
    return QPointF(0.04 * w, 0.04 * h);
}

double AuthBackdrop::Frame::ringAngle() const
{
    // One anticlockwise turn in 90 s: at q90 = 22.5 the angle is -90.
    return -360 * q90 / 90;
}

QPointF AuthBackdrop::Frame::clockCenter() const
{
    // The centre sits just inside the bottom-right corner, so most of the face falls outside the
    // widget; at 1200 x 800 it is (1160.4, 760.4).
    return QPointF(w - 0.15 * r, h - 0.15 * r);
}

// The widget

AuthBackdrop::AuthBackdrop(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Backdrop"));
    m_timer->setInterval(1000 / framesPerSecond);
    connect(m_timer, &QTimer::timeout, this, &AuthBackdrop::tick);
    followAppearance(this, [this] { m_base = QImage(); });
    // Gives frame() a current time even before the widget is first shown.
    m_time = referenceSeconds(Clock::now());
}

AuthBackdrop* AuthBackdrop::install(QWidget* host)
{
    auto* backdrop = new AuthBackdrop(host);
    backdrop->setGeometry(host->rect());
    // Lowering affects the children that exist now; those created later are stacked above the
    // backdrop anyway.
    backdrop->lower();
    host->installEventFilter(backdrop);
    return backdrop;
}

double AuthBackdrop::referenceSeconds(const QDateTime& moment)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(moment)) / 1000.0;
}

AuthBackdrop::Frame AuthBackdrop::frame() const
{
    return Frame::at(QSizeF(size()), m_time);
}

bool AuthBackdrop::isAnimating() const
{
    return m_timer->isActive();
}

bool AuthBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    // The host's resize is only observed and still reaches the host; the new geometry then
    // triggers resizeEvent, which drops the base image.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AuthBackdrop::setPaintsGround(bool paintsGround)
{
    m_paintsGround = paintsGround;
    // With this attribute Qt expects the widget to paint all its pixels itself, which holds only
    // while the base image includes the ground. Without the ground it must be off, so that what
    // lies beneath is painted before the glows.
    setAttribute(Qt::WA_OpaquePaintEvent, paintsGround);
    m_base = QImage();
    update();
}

void AuthBackdrop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The time stood still while hidden, so both it and the glows drawn from it are renewed before
    // the first paint.
    m_time = referenceSeconds(Clock::now());
    m_base = QImage();
    m_timer->start();
}

void AuthBackdrop::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void AuthBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The clock face is kept, as paintEvent compares its side itself: going from 1200 x 800 to
    // 1300 x 800 leaves s at 528.
    m_base = QImage();
}

void AuthBackdrop::tick()
{
    const QWindow* handle = window()->windowHandle();
    // An unexposed window skips the tick but leaves the timer running; since time comes from the
    // clock, the motion resumes at the right place.
    if (!handle || !handle->isExposed())
        return;
    m_time = referenceSeconds(Clock::now());
    ++m_tick;
    // Tested before the ring and clock, because 30 is also a multiple of 3 and that branch would
    // otherwise take this tick.
    if (m_tick % everythingEvery == 0) {
        m_base = QImage();
        update();
        return;
    }
    const Frame f = frame();
    if (m_tick % ringAndClockEvery == 0) {
        update(ringAndClockBounds(f));
        m_lastArc = QRect();
        return;
    }
    const QRect arc = arcBounds(f);
    update(arc | m_lastArc);
    m_lastArc = arc;
}

QRegion AuthBackdrop::ringAndClockBounds(const Frame& f) const
{
    // Both reaches repeat the formulas in paintEvent and must change with them. At 1200 x 800 the
    // ring reaches 362.8, including half its 6-wide pen, and the clock (264 + 16) * 1.03 + 2 =
    // 290.4.
    const double ring = 0.26 * f.d + 4;
    const double clock = (f.r + clockFaceMargin) * maxPulse + 2;
    // A region keeps the two squares apart, so the space between opposite corners is not repainted
    // as one united rectangle would require.
    QRegion bounds(QRectF(f.ringCenter() - QPointF(ring, ring), QSizeF(2 * ring, 2 * ring)).toAlignedRect());
    bounds += QRectF(f.clockCenter() - QPointF(clock, clock), QSizeF(2 * clock, 2 * clock)).toAlignedRect();
    return bounds & rect();
}

QRect AuthBackdrop::arcBounds(const Frame& f) const
{
    // The arc spans 86.4 degrees of the track: the box of its ends and of every
    // quarter point it passes, widened by half the stroke.
    const double reach = f.r * maxPulse;
    const double start = f.arcStartAngle();
    // The points are added as tiny rectangles because united() ignores a null one, and a rectangle
    // without width and height is null.
    QRectF box;
    auto add = [&](double degrees) {
        const double radians = degrees * std::numbers::pi / 180;
        const QPointF point = f.clockCenter() + QPointF(reach * std::cos(radians), reach * std::sin(radians));
        box = box.isNull() ? QRectF(point, QSizeF(0.001, 0.001))
                           : box.united(QRectF(point, QSizeF(0.001, 0.001)));
    };
    add(start);
    add(start + 0.24 * 360);
    // Between its ends an arc reaches furthest at the quarter points. Starting at 60 it ends at
    // 146.4, so 90 is added and 180 is not.
    for (double quarter = std::ceil(start / 90) * 90; quarter < start + 0.24 * 360; quarter += 90)
        add(quarter);
    const double half = trackWidth / 2 * maxPulse + 2;
    return box.adjusted(-half, -half, half, half).toAlignedRect() & rect();
}

void AuthBackdrop::renderBase(const Frame& f, qreal ratio)
{
    // A 1200 x 800 widget gives a glow image of 340 x 240 pixels, margins included.
    const QSize pixels(int(std::ceil((f.w + 2 * glowMargin) * glowScale)),
                       int(std::ceil((f.h + 2 * glowMargin) * glowScale)));
    QImage glow(pixels, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur writes to the image's pixels directly.
        QPainter painter(&glow);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling comes first, so the margin is given in widget units: the widget's origin lands
        // on pixel (20, 20).
        painter.scale(glowScale, glowScale);
        painter.translate(glowMargin, glowMargin);
        paintOrb(painter, f.firstDiscCenter(), 0.95 * f.d, f.k1);
        paintOrb(painter, f.secondDiscCenter(), 0.8 * f.d, f.k2);
        paintConicGlow(painter, QPointF(f.w / 2, f.h / 2), f.d, f.conicAngle());
    }
    gaussianBlur(glow, glowBlur / 2 * glowScale);

    // The image is sized in device pixels, and the ratio set on it lets the drawing below use
    // widget coordinates.
    m_base = QImage((QSizeF(f.w, f.h) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_base.setDevicePixelRatio(ratio);
    m_base.fill(Qt::transparent);
    QPainter painter(&m_base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_paintsGround) {
        QLinearGradient ground(QPointF(0, 0), QPointF(0, f.h));
        ground.setColorAt(0, Theme::surfaceWarm());
        ground.setColorAt(1, Theme::surfaceRecessed());
        painter.fillRect(QRectF(0, 0, f.w, f.h), ground);
    }
    // The target rectangle extends past the widget by the margin, which puts the glows back in
    // place and cuts off the blurred border.
    painter.drawImage(QRectF(-glowMargin, -glowMargin, f.w + 2 * glowMargin, f.h + 2 * glowMargin), glow);
}

void AuthBackdrop::renderClockFace(const Frame& f, qreal ratio)
{
    m_clockFaceSide = f.s;
    const double side = f.s + 2 * clockFaceMargin;
    const int pixels = int(std::ceil(side * ratio));
    m_clockFace = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    m_clockFace.setDevicePixelRatio(ratio);
    m_clockFace.fill(Qt::transparent);
    QPainter painter(&m_clockFace);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2, side / 2);
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        const double width = hour ? 12 : 6;
        const double height = hour ? 44 : 24;
        painter.save();
        painter.rotate(6 * i);
        // Each tick is drawn upright at twelve o'clock and turned into place. Its centre lies at r
        // - 38, so an hour tick ends at r - 16, just short of the track's inner edge at r - 14.
        fillCapsule(painter, QRectF(-width / 2, -(f.r - 38) - height / 2, width, height),
                    primaryAt(hour ? 0.28 : 0.13));
        painter.restore();
    }
    painter.setPen(QPen(primaryAt(0.22), trackWidth, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), f.r, f.r);
}

void AuthBackdrop::paintEvent(QPaintEvent* event)
{
    // Uses the time of the last tick, not the present, so the shapes agree with the areas that
    // tick invalidated.
    const Frame f = frame();
    if (f.w <= 0 || f.h <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const qreal ratio = devicePixelRatioF();
    // The ratio can change when the window moves to another screen.
    if (m_base.isNull() || m_base.devicePixelRatio() != ratio)
        renderBase(f, ratio);
    // With the ground the image is copied without blending; without it the glows must blend with
    // what lies beneath. The mode is reset afterwards for the translucent shapes.
    if (m_paintsGround)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_base);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Shapes wholly outside the area being repainted are not drawn at all.
    const QRegion& dirty = event->region();
    const double ringReach = 0.26 * f.d + 4;
    if (dirty.intersects(QRectF(f.ringCenter() - QPointF(ringReach, ringReach), QSizeF(2, 2) * ringReach)
                             .toAlignedRect())) {
        // The dashed ring: 12 points drawn, 24 blank (a pen's dashes count in line widths).
        QPen ring(primaryAt(0.16), 6, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        ring.setDashPattern({2, 4});
        ring.setMiterLimit(10);
        painter.save();
        painter.translate(f.ringCenter());
        painter.rotate(f.ringAngle());
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(0, 0), 0.26 * f.d, 0.26 * f.d);
        painter.restore();
    }
    const double clockReach = (f.r + clockFaceMargin) * maxPulse + 2;
    // The clock is drawn last, so leaving here skips nothing else.
    if (!dirty.intersects(QRectF(f.clockCenter() - QPointF(clockReach, clockReach), QSizeF(2, 2) * clockReach)
                              .toAlignedRect()))
        return;

    if (m_clockFace.isNull() || m_clockFaceSide != f.s || m_clockFace.devicePixelRatio() != ratio)
        renderClockFace(f, ratio);
    painter.translate(f.clockCenter());
    // Scaling after the translation makes the whole clock pulse about its own centre, and the
    // cached face need not be rendered again for each pulse.
    painter.scale(f.pulse, f.pulse);
    const double side = f.s + 2 * clockFaceMargin;
    painter.drawImage(QRectF(-side / 2, -side / 2, side, side), m_clockFace);

    // The arc: a quarter less one hundredth of the track, from three o'clock clockwise.
    QPainterPath arc;
    const QRectF track(-f.r, -f.r, f.s, f.s);
    // Qt measures arc angles anticlockwise, so the start and the span are negated to run
    // clockwise.
    arc.arcMoveTo(track, -f.arcStartAngle());
    arc.arcTo(track, -f.arcStartAngle(), -0.24 * 360);
    painter.setPen(QPen(primaryAt(0.36), trackWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);

    painter.save();
    // The hand turned by longHandAngle is the slower one, and is drawn shorter and wider: 0.5 r by
    // 26, against 0.78 r by 17 for the other.
    painter.rotate(f.longHandAngle());
    fillCapsule(painter, QRectF(-13, -0.5 * f.r, 26, 0.5 * f.r), primaryAt(0.36));
    painter.restore();
    painter.save();
    painter.rotate(f.shortHandAngle());
    fillCapsule(painter, QRectF(-8.5, -0.78 * f.r, 17, 0.78 * f.r), primaryAt(0.28));
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(primaryAt(0.42));
    // Drawn after the hands, so that the disc lies over the ends where they meet.
    painter.drawEllipse(QPointF(0, 0), 23, 23);
}

// The ground

AuthBG::AuthBG(QWidget* parent) : QWidget(parent), m_backdrop(AuthBackdrop::install(this))
{
    // The backdrop covers the whole ground and paints it with its glows in one image.
    m_backdrop->setPaintsGround(true);
}

#include "moc_AuthBackdrop.cpp"
