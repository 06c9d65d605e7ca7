#include "QELSegmentedPicker.h"

#include "Accessibility.h"
#include "FieldFrame.h"
#include "Painting.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

QFont segmentFont()
{
    return Theme::systemFont(12, QFont::DemiBold);
}

QColor mixed(const QColor& from, const QColor& to, qreal amount)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

} // namespace

QELSegmentedPicker::QELSegmentedPicker(QWidget* parent)
    : QELChoiceControl(parent), m_fade(new QVariantAnimation(this))
{
    Accessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_fadingFrom = -1;
        update();
    });
}

QRectF QELSegmentedPicker::segmentRect(int index) const
{
    const int count = int(options().size());
    if (index < 0 || index >= count) {
        return {};
    }
    const QRectF row = QRectF(rect()).adjusted(rowInset, rowInset, -rowInset, -rowInset);
    const qreal width = (row.width() - segmentSpacing * (count - 1)) / count;
    return QRectF(row.left() + index * (width + segmentSpacing), row.top(), width, row.height());
}

QSize QELSegmentedPicker::sizeHint() const
{
    const qreal height = 2 * rowInset + 2 * segmentVerticalInset + QFontMetricsF(segmentFont()).height();
    return QSize(int(std::ceil(rowWidth(24))), int(std::ceil(height)));
}

QSize QELSegmentedPicker::minimumSizeHint() const
{
    return QSize(int(std::ceil(rowWidth(8))), sizeHint().height());
}

qreal QELSegmentedPicker::rowWidth(qreal labelPadding) const
{
    const qsizetype count = options().size();
    return 2 * rowInset + count * (widestLabel(segmentFont()) + labelPadding) +
           std::max<qsizetype>(0, count - 1) * segmentSpacing;
}

void QELSegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    painter.fillPath(Painting::roundedRect(whole, rowRadius), Theme::surfaceRecessed());

    const int current = currentIndex();
    const qreal progress = m_fadingFrom >= 0 ? m_fade->currentValue().toReal() : 1.0;
    painter.setFont(segmentFont());
    for (int i = 0; i < options().size(); ++i) {
        qreal chosen = 0;
        if (i == current) {
            chosen = progress;
        }
        if (i == m_fadingFrom && i != current) {
            chosen = 1 - progress;
        }
        const QRectF segment = segmentRect(i);
        if (chosen > 0) {
            QLinearGradient gradient(segment.topLeft(), segment.bottomLeft());
            gradient.setColorAt(0, Theme::primary());
            gradient.setColorAt(1, Theme::primaryDeep());
            painter.setOpacity(chosen);
            painter.fillPath(Painting::continuousRoundedRect(segment, segmentRadius), gradient);
            painter.setOpacity(1);
        }
        painter.setPen(mixed(Theme::textPrimary(), Qt::white, chosen));
        const QString label = QFontMetricsF(painter.font())
                                  .elidedText(options().at(i).first, Qt::ElideRight, segment.width() - 4);
        painter.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, label);
    }

    paintFieldFrame(painter, whole, rowRadius, showsFocusRing(), Qt::transparent);
}

int QELSegmentedPicker::segmentAt(const QPointF& position) const
{
    // The gaps between segments belong to the nearer segment, so no click is lost.
    const int count = int(options().size());
    if (count == 0 || !rect().contains(position.toPoint())) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const QRectF segment = segmentRect(i);
        if (position.x() < segment.right() + segmentSpacing / 2) {
            return i;
        }
    }
    return count - 1;
}

void QELSegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
}

void QELSegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    if (released >= 0 && released == m_pressed) {
        choose(options().at(released).second);
    }
    m_pressed = -1;
}

void QELSegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    const int count = int(options().size());
    const int current = currentIndex();
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case Qt::Key_Right:
        target = current < 0 ? 0 : std::min(count - 1, current + 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        QELChoiceControl::keyPressEvent(event);
        return;
    }
    if (count > 0 && target != current) {
        choose(options().at(target).second);
    }
    event->accept();
}

void QELSegmentedPicker::selectionUpdated(int previousIndex, bool animated)
{
    m_fade->stop();
    m_fadingFrom = -1;
    if (animated && previousIndex != currentIndex()) {
        m_fadingFrom = previousIndex;
        m_fade->start();
    }
    update();
}

#include "moc_QELSegmentedPicker.cpp"
