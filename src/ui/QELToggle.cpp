#include "QELToggle.h"

#include "Accessibility.h"
#include "Painting.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

QELToggle::QELToggle(QWidget* parent) : QAbstractButton(parent), m_slide(new QVariantAnimation(this))
{
    Accessibility::install();
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
    m_slide->setDuration(slideMilliseconds);
    // A spring that settles quickly with a slight overshoot.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.9);
    m_slide->setEasingCurve(spring);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

QSize QELToggle::sizeHint() const
{
    return QSize(int(trackWidth), int(trackHeight));
}

QRectF QELToggle::trackRect() const
{
    return QRectF((width() - trackWidth) / 2, (height() - trackHeight) / 2, trackWidth, trackHeight);
}

QRectF QELToggle::knobRect() const
{
    const QRectF track = trackRect();
    const qreal travel = track.width() - 2 * knobInset - knobDiameter;
    return QRectF(track.left() + knobInset + travel * m_position, track.top() + knobInset, knobDiameter,
                  knobDiameter);
}

void QELToggle::nextCheckState()
{
    const qreal from = m_position;
    QAbstractButton::nextCheckState();
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(isChecked() ? 1.0 : 0.0);
    m_slide->start();
}

void QELToggle::checkStateSet()
{
    // A change from outside: the knob follows at once.
    m_slide->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

bool QELToggle::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void QELToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const QRectF track = trackRect();
    const QPainterPath capsule = Painting::continuousRoundedRect(track, track.height() / 2);
    painter.fillPath(capsule, Theme::surfaceRecessed());
    if (isChecked()) {
        QLinearGradient gradient(track.topLeft(), track.bottomRight());
        gradient.setColorAt(0, Theme::splashTop());
        gradient.setColorAt(1, Theme::splashBottom());
        painter.fillPath(capsule, gradient);
    } else {
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(
            Painting::continuousRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2));
    }
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(Theme::primarySoft(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Painting::continuousRoundedRect(track.adjusted(1, 1, -1, -1), track.height() / 2));
    }
    const QRectF knob = knobRect();
    QPainterPath knobShape;
    knobShape.addEllipse(knob);
    Painting::paintShadow(painter, knobShape, QColor(0, 0, 0, 56), 2, {0, 1});
    painter.fillPath(knobShape, Qt::white);
}

#include "moc_QELToggle.cpp"
