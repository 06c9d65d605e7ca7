/*
 * Shows a running installation as step dots, a gliding bar and two lines of text, with a restart
 * button at the end. follow() is the one place that reads the updater's phase and hands each part
 * its state. It runs once at the end of the constructor, when all the parts exist, and again on
 * every Updater::changed. The dots and the bar keep what they were given and paint from it, and
 * the public readers at the bottom answer from the widgets, not from the updater.
 */
#include "updater/views/UpdateProgressBlock.h"

#include "text/Loc.h"
#include "text/UpdaterTexts.h"
#include "ui/SheetChrome.h"
#include "ui/ThemeFollower.h"
#include "updater/ProgressFigures.h"
#include "updater/views/UpdateButton.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace UpdateProgressParts {

// One step: done (a check on green), active (a dot on the highlight) or ahead.
class StepDot : public QWidget
{
public:
    StepDot() { setFixedSize(14, 14); }

    // Both flags can be true at once: follow() marks a completed step as active and done, and
    // paintEvent() tests done first, so such a step gets the check.
    void setState(bool active, bool done)
    {
        // Updates that leave this step as it was cause no repaint.
        if (m_active == active && m_done == done)
            return;
        m_active = active;
        m_done = done;
        update();
    }
    bool isDone() const { return m_done; }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(rect());
        QPainterPath shape;
        shape.addEllipse(circle);
        if (m_done) {
            QLinearGradient fill(circle.topLeft(), circle.bottomRight());
            fill.setColorAt(0, Theme::success());
            fill.setColorAt(1, Theme::success.withOpacity(0.8));
            painter.fillPath(shape, fill);
            // The inset of 3.5 on each side leaves a 7 by 7 square for the check inside the 14 by
            // 14 dot.
            Symbols::paint(painter, "checkmark"_sym, circle.adjusted(3.5, 3.5, -3.5, -3.5), Qt::white);
        } else if (m_active) {
            painter.fillPath(shape, Theme::highlight());
            QPainterPath dot;
            dot.addEllipse(circle.center(), 2, 2);
            painter.fillPath(dot, Theme::primary());
        } else {
            painter.fillPath(shape, Theme::surfaceRecessed());
        }
    }

private:
    bool m_active = false;
    bool m_done = false;
};

// The overall bar: a recessed track with a gradient fill that glides to its
// new width.
class Bar : public QWidget
{
public:
    Bar()
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_glide.setDuration(350);
        m_glide.setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(&m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_shown = value.toDouble();
            update();
        });
    }

    // Starts each glide from the value now on screen, so a new target in mid-glide causes no jump:
    // with 0.3 showing on the way from 0.2 to 0.4, a call with 0.6 glides from 0.3 to 0.6.
    void setFraction(double fraction)
    {
        // The same target again leaves a running glide alone; restarting it on every update would
        // keep stretching its 350 ms.
        if (fraction == m_target)
            return;
        m_target = fraction;
        m_glide.stop();
        // With nothing on screen to animate, as in the first follow() from the constructor, the
        // bar takes the value at once and is right when it appears.
        if (!isVisible()) {
            m_shown = fraction;
            update();
            return;
        }
        m_glide.setStartValue(m_shown);
        m_glide.setEndValue(fraction);
        m_glide.start();
    }
    // The target, which is ahead of the painted width while the bar glides.
    double fraction() const { return m_target; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        QPainterPath trackShape;
        trackShape.addRoundedRect(track, radius, radius);
        painter.fillPath(trackShape, Theme::surfaceRecessed());
        // On a track 200 wide, 0 gives the minimum of 4, so the start of the bar is still seen,
        // 0.25 gives 50, and 1.2 is cut to 200.
        const qreal width = std::max(4.0, std::min(track.width(), track.width() * m_shown));
        const QRectF fill(track.left(), track.top(), width, track.height());
        QPainterPath fillShape;
        fillShape.addRoundedRect(fill, radius, radius);
        QLinearGradient gradient(fill.topLeft(), fill.topRight());
        gradient.setColorAt(0, Theme::primary());
        gradient.setColorAt(1, Theme::primaryDeep());
        painter.fillPath(fillShape, gradient);
    }

private:
    QVariantAnimation m_glide;
    double m_target = 0;
    double m_shown = 0;
};

// The small dot that fades and shrinks and grows back while work goes on; it
// moves only while it is on screen.
class PulsingDot : public QWidget
{
public:
    PulsingDot()
    {
        setFixedSize(7, 7);
        m_pulse.setStartValue(0.0);
        m_pulse.setEndValue(1.0);
        m_pulse.setDuration(1400);
        // -1 repeats the loop until stop() is called.
        m_pulse.setLoopCount(-1);
        // The loop is at its faintest halfway and back at 0 at its end, so one round runs into the
        // next without a jump.
        m_pulse.setKeyValueAt(0.5, 1.0);
        m_pulse.setKeyValueAt(1.0, 0.0);
        m_pulse.setEasingCurve(QEasingCurve::InOutQuad);
        QObject::connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_on = value.toDouble();
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_pulse.start(); }
    void hideEvent(QHideEvent*) override
    {
        m_pulse.stop();
        // Back to the full dot, so the next showing does not begin half faded.
        m_on = 0;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With m_on at 1 the opacity is 0.35 and the diameter 7 * 0.85 = 5.95; with m_on at 0 the
        // dot is opaque and full size.
        painter.setOpacity(1.0 - 0.65 * m_on);
        const qreal scale = 1.0 - 0.15 * m_on;
        const QRectF circle(rect());
        QPainterPath dot;
        dot.addEllipse(circle.center(), circle.width() / 2 * scale, circle.height() / 2 * scale);
        painter.fillPath(dot, Theme::primary());
    }

private:
    QVariantAnimation m_pulse;
    double m_on = 0;
};

} // namespace UpdateProgressParts

using namespace UpdateProgressParts;

// The parts are created without a parent and become children of this block through its layouts.
// The updater is not owned: the QPointer turns null if it goes first, which is why the click
// handler and follow() test it.
UpdateProgressBlock::UpdateProgressBlock(Updater& updater, const QString& toVersion, QWidget* parent)
    : QWidget(parent), m_updater(&updater), m_toVersion(toVersion)
{
    const QString lang = Loc::currentCode();
    setAccessibleName(updaterText(u"progressName"_s, lang));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(8);

    auto* dots = new QHBoxLayout;
    dots->setSpacing(6);
    for (int step = 0; step < 4; ++step) {
        m_dots.append(new StepDot);
        dots->addWidget(m_dots.last(), 0, Qt::AlignVCenter);
    }
    dots->addStretch(1);
    m_pulse = new PulsingDot;
    dots->addWidget(m_pulse, 0, Qt::AlignVCenter);
    column->addLayout(dots);

    m_bar = new Bar;
    column->addWidget(m_bar);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    QFont primaryFont = Theme::systemFont(11, QFont::Black);
    primaryFont.setStyleHint(QFont::SansSerif);
    m_primary = SheetChrome::text({}, primaryFont, Theme::textPrimary);
    m_secondary = SheetChrome::text({}, Theme::systemFont(10), Theme::textMuted, true);
    labels->addWidget(m_primary);
    labels->addWidget(m_secondary);
    column->addLayout(labels);

    m_restart = new UpdateButton("arrow.clockwise"_sym, updaterText(u"restartNow"_s, lang), {8, 6, 8, 6});
    m_restart->setFont(Theme::systemFont(11, QFont::Black));
    column->addWidget(m_restart);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        if (m_updater)
            m_updater->restartNow();
    });

    connect(&updater, &Updater::changed, this, &UpdateProgressBlock::follow);
    followAppearance(this);
    // Has to come after all the parts are made, since it sets every one of them without a null
    // test.
    follow();
}

void UpdateProgressBlock::follow()
{
    if (!m_updater)
        return;
    const Updater::Phase phase = m_updater->phase();
    const int level = ProgressFigures::stepLevel(phase);
    // Steps count from 1 here, the list from 0. Level 3 makes dots 1 and 2 done, dot 3 active and
    // dot 4 ahead; all four are done only from level 5 on.
    for (int step = 1; step <= m_dots.size(); ++step)
        m_dots[step - 1]->setState(level >= step, level >= step + 1);
    const bool finished = phase.kind == Updater::Phase::Kind::finished;
    // The pulse and the restart button hang on the same test, so exactly one of them is shown.
    m_pulse->setVisible(!finished);
    m_restart->setVisible(finished);
    m_bar->setFraction(ProgressFigures::barFraction(phase));
    m_primary->setText(ProgressFigures::primaryLabel(phase));
    m_secondary->setText(
        ProgressFigures::secondaryLabel(phase, m_toVersion, m_updater->restartSecondsLeft()));
}

QString UpdateProgressBlock::primaryText() const
{
    return m_primary->text();
}

QString UpdateProgressBlock::secondaryText() const
{
    return m_secondary->text();
}

// Tests isHidden() because isVisible() would also be false while the window itself is not on
// screen.
bool UpdateProgressBlock::showsPulse() const
{
    return !m_pulse->isHidden();
}

// The active dot does not count: at level 3 the result is 2.
int UpdateProgressBlock::doneSteps() const
{
    return int(std::count_if(m_dots.begin(), m_dots.end(), [](const StepDot* dot) { return dot->isDone(); }));
}

double UpdateProgressBlock::barFraction() const
{
    return m_bar->fraction();
}

#include "moc_UpdateProgressBlock.cpp"
