/*
 * Shows one option at a time between two arrows and steps through the list in a circle. Arrow
 * clicks and the Left and Right keys end in step(), which calls the base class's choose(). That
 * stores the new value and calls back selectionUpdated(), which starts a cross-fade from the old
 * label. While the animation runs, each tick repaints the control, and paintEvent() draws both
 * labels by its progress.
 */
#include "QELCycler.h"

#include "Accessibility.h"
#include "FieldFrame.h"
#include "Theme.h"
#include "ThemeFollower.h"
#include "platform/icons/Symbols.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

using namespace SymbolLiterals;

namespace {

QFont qelCyclerLabelFont()
{
    return Theme::systemFont(13, QFont::DemiBold);
}

} // namespace

QELCycler::QELCycler(QWidget* parent) : QELChoiceControl(parent), m_transition(new QVariantAnimation(this))
{
    Accessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, move events come only while a button is held, and the hand cursor over the
    // arrows needs them at other times too.
    setMouseTracking(true);
    followAppearance(this);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    m_transition->setDuration(animationMilliseconds);
    m_transition->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_transition, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_transition, &QVariantAnimation::finished, this, [this] {
        m_previousLabel.clear();
        update();
    });
}

void QELCycler::step(int delta)
{
    const int count = int(options().size());
    if (count == 0) {
        return;
    }
    const int current = currentIndex();
    // With nothing selected there is no position to step from, so either direction takes the first
    // option, without a fade.
    if (current < 0) {
        choose(options().first().second, false);
        return;
    }
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. With 4 options, stepping by -1 from 0 gives (0 - 1 + 4) % 4 = 3, the last one.
    choose(options().at((current + delta % count + count) % count).second);
}

QRectF QELCycler::leftArrowRect() const
{
    return QRectF(0, (height() - arrowHeight) / 2, arrowWidth, arrowHeight);
}

QRectF QELCycler::rightArrowRect() const
{
    return QRectF(width() - arrowWidth, (height() - arrowHeight) / 2, arrowWidth, arrowHeight);
}

QSize QELCycler::sizeHint() const
{
    const qreal widest = widestLabel(qelCyclerLabelFont());
    // Rounded up so that the widest label fits without being cut short; at smaller widths
    // paintEvent() elides it.
    return QSize(int(std::ceil(2 * arrowWidth + 2 * spacerMinimum + widest)), int(arrowHeight));
}

QSize QELCycler::minimumSizeHint() const
{
    return QSize(int(2 * arrowWidth + 2 * spacerMinimum + 24), int(arrowHeight));
}

void QELCycler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFieldFrame(painter, rect(), cornerRadius, showsFocusRing(), Theme::surfaceWarm());

    const auto arrowSymbol = [](const QRectF& target) {
        const qreal side = symbolSize + 1;
        return QRectF(target.center().x() - side / 2, target.center().y() - side / 2, side, side);
    };
    Symbols::paint(painter, "chevron.left"_sym, arrowSymbol(leftArrowRect()), Theme::primary());
    Symbols::paint(painter, "chevron.right"_sym, arrowSymbol(rightArrowRect()), Theme::primary());

    const QRectF labelBox(arrowWidth + spacerMinimum, 0, width() - 2 * (arrowWidth + spacerMinimum),
                          height());
    painter.setFont(qelCyclerLabelFont());
    const auto drawLabel = [&](const QString& text, qreal opacity) {
        // The opacity stays set on the painter, so the frame and the arrows are painted before any
        // label.
        painter.setOpacity(opacity);
        painter.setPen(Theme::textPrimary());
        painter.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(labelBox.width())));
    };
    if (m_transition->state() == QAbstractAnimation::Running) {
        const qreal progress = m_transition->currentValue().toReal();
        // At a progress of 0.25 the old label is drawn at 0.75 and the new one at 0.25.
        drawLabel(m_previousLabel, 1 - progress);
        drawLabel(currentLabel(), progress);
    } else {
        drawLabel(currentLabel(), 1);
    }
}

int QELCycler::arrowAt(const QPointF& position) const
{
    // The result is also the step for that arrow: -1 back, 1 forward, and 0 for neither.
    if (leftArrowRect().contains(position)) {
        return -1;
    }
    if (rightArrowRect().contains(position)) {
        return 1;
    }
    return 0;
}

void QELCycler::mousePressEvent(QMouseEvent* event)
{
    // A press elsewhere or with another button stores 0, so its release does nothing.
    m_pressedArrow = event->button() == Qt::LeftButton ? arrowAt(event->position()) : 0;
}

void QELCycler::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must be over the arrow that was pressed; dragging off it cancels the step.
    if (m_pressedArrow != 0 && event->button() == Qt::LeftButton &&
        arrowAt(event->position()) == m_pressedArrow) {
        step(m_pressedArrow);
    }
    m_pressedArrow = 0;
}

void QELCycler::mouseMoveEvent(QMouseEvent* event)
{
    if (arrowAt(event->position()) != 0) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void QELCycler::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        step(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    QELChoiceControl::keyPressEvent(event);
}

void QELCycler::selectionUpdated(int previousIndex, bool animated)
{
    // stop() doesn't emit finished(), so the old label is cleared here too. A quick second step
    // thus begins a new fade from the label it replaces.
    m_transition->stop();
    m_previousLabel.clear();
    // The index is used only for animated changes. After setOptions() it belongs to the replaced
    // list, but that call passes false.
    if (animated && previousIndex >= 0 && previousIndex < options().size()) {
        m_previousLabel = options().at(previousIndex).first;
        m_transition->start();
    }
    update();
}

#include "moc_QELCycler.cpp"
