#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

class QTimer;

// The moving background of the account screens and of many screens of the
// main window: two soft glowing discs that drift and breathe, a turning conic
// glow, a dashed ring turning the other way near the top-left corner and, in
// the bottom-right corner, a translucent clock face whose arc and hands
// circle while it pulses. Every value is a function of the size and of the
// absolute time (Clock::now()), so two backdrops drawn at one moment agree.
//
// It never takes a click: mouse events pass to what lies beneath. It covers
// its host widget whole (see install()) and paints over the host's own
// background. It only animates while its window is shown and exposed.
class AuthBackdrop : public QWidget
{
    Q_OBJECT

public:
    // Everything drawn in one frame, for a size w × h and a time t.
    struct Frame
    {
        double t = 0; // seconds since 2001-01-01 00:00:00 UTC
        double w = 0;
        double h = 0;
        double d = 0;     // glow size: 1.15 × max(w, h)
        double s = 0;     // clock side: 0.66 × min(w, h)
        double r = 0;     // clock radius
        double k1 = 0;    // first disc's intensity
        double k2 = 0;    // second disc's intensity
        double pulse = 1; // clock scale
        double p6 = 0;
        double p64 = 0;
        double p768 = 0;
        double q90 = 0;

        QPointF firstDiscCenter() const;
        QPointF secondDiscCenter() const;
        double conicAngle() const;
        QPointF ringCenter() const;
        double ringAngle() const;
        QPointF clockCenter() const;
        // Clockwise from twelve o'clock, in degrees.
        double shortHandAngle() const { return 360 * p64; }
        double longHandAngle() const { return 360 * p768; }
        // The arc's start, clockwise from three o'clock, in degrees.
        double arcStartAngle() const { return 360 * p6; }

        static Frame at(QSizeF size, double t);
    };

    explicit AuthBackdrop(QWidget* parent = nullptr);

    // A backdrop that covers `host` and follows its size, below the host's
    // other children.
    static AuthBackdrop* install(QWidget* host);

    // Seconds since 2001-01-01 00:00:00 UTC of a moment.
    static double referenceSeconds(const QDateTime& moment);

    Frame frame() const;
    bool isAnimating() const;

    // Paints the account screens' ground (the vertical gradient from the
    // warm to the recessed surface) under the glows itself, so that the host
    // need not paint anything beneath it.
    void setPaintsGround(bool paintsGround);
    bool paintsGround() const { return m_paintsGround; }

    // What is redrawn how often: the clock's arc, the fastest motion, at every
    // frame; the ring, the hands and the pulse every third frame; the glows,
    // which drift over tens of seconds, once a second with everything else.
    static constexpr int framesPerSecond = 30;
    static constexpr int ringAndClockEvery = 3;
    static constexpr int everythingEvery = framesPerSecond;

    // The areas each kind of frame repaints, in widget coordinates.
    QRect arcBounds(const Frame& frame) const;
    QRegion ringAndClockBounds(const Frame& frame) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void renderBase(const Frame& frame, qreal ratio);
    void renderClockFace(const Frame& frame, qreal ratio);

    QTimer* m_timer;
    double m_time = 0;
    int m_tick = 0;
    bool m_paintsGround = false;
    QRect m_lastArc;
    QImage m_base;      // the ground (when painted here) and the glows, at full resolution
    QImage m_clockFace; // ticks and track at the clock's side
    double m_clockFaceSide = 0;
};

// The still ground of the account screens: a vertical gradient from the warm
// surface to the recessed surface (painted by the moving backdrop over it,
// in one image with the glows). The
// screens put their content on it.
class AuthBG : public QWidget
{
    Q_OBJECT

public:
    explicit AuthBG(QWidget* parent = nullptr);

    AuthBackdrop* backdrop() const { return m_backdrop; }

private:
    AuthBackdrop* m_backdrop;
};
