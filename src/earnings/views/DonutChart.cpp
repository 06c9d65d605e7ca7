/*
 * Draws earnings as a ring of filled, outlined paths with a count in the middle. setRows turns the
 * rows into slices and looks up one colour per row; paintEvent then pairs slice and colour by
 * index, lets segment build the paths in clockwise degrees, and centres the count and its word
 * inside the ring.
 */
#include "earnings/views/DonutChart.h"

#include "text/Loc.h"
#include "ui/PersonColor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace {

constexpr qreal innerRatio = 0.62;
constexpr qreal gap = 1.5;  // between segments, in points along the ring
constexpr qreal corner = 3; // rounding of a segment's corners

// A ring segment between two radii; degrees clockwise from twelve o'clock.
QPainterPath segment(const QPointF& centre, qreal outer, qreal inner, double start, double span)
{
    // Half the gap on either side, plus the room the rounding stroke takes.
    auto inset = [](qreal radius) { return (gap / 2 + corner / 2) / radius * 180 / std::numbers::pi; };
    // The inset is a length turned into degrees, so it is larger on the shorter inner arc. With
    // gap 1.5 and corner 3 it is 2.25 points: about 1.31 degrees at radius 98.5 and 2.01 at 64.07,
    // so at the chart's size a span below about 4.02 degrees gives an empty path.
    const qreal outerStart = start + inset(outer);
    const qreal outerSpan = span - 2 * inset(outer);
    const qreal innerStart = start + inset(inner);
    const qreal innerSpan = span - 2 * inset(inner);
    QPainterPath path;
    if (outerSpan <= 0 || innerSpan <= 0)
        return path;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    // Qt counts degrees counter-clockwise from three o'clock.
    path.arcMoveTo(outerBox, 90 - outerStart);
    // Clockwise is a negative sweep for Qt. The inner arc then starts at the segment's end and
    // sweeps back, arcTo joining the two with a straight line: without insets, a segment from 0 to
    // 90 runs from 90 to 0 outside and from 0 to 90 inside.
    path.arcTo(outerBox, 90 - outerStart, -outerSpan);
    path.arcTo(innerBox, 90 - innerStart - innerSpan, innerSpan);
    path.closeSubpath();
    return path;
}

} // namespace

DonutChart::DonutChart(QWidget* parent) : QWidget(parent)
{
    setFixedSize(200, 200);
    setAccessibleName(Loc::shared().t(QStringLiteral("earn.byProject")));
    followAppearance(this);
}

void DonutChart::setRows(const QList<EarningsFigures::ProjectEarn>& rows)
{
    m_slices = EarningsCharts::donutSlices(rows);
    // Same order and length as the slices, since paintEvent uses one index for both.
    m_colors.clear();
    for (const auto& row : rows)
        m_colors.append(PersonColor::color(row.id));
    setAccessibleDescription(QString::number(projectCount()) + QLatin1Char(' ') +
                             Loc::shared().t(QStringLiteral("earn.projects")));
    update();
}

void DonutChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QPointF centre = box.center();
    // The corners are rounded by a stroke as wide as the rounding around a
    // segment shrunk by half of it.
    const qreal outer = std::min(box.width(), box.height()) / 2 - corner / 2;
    const qreal inner = outer * innerRatio + corner;
    for (qsizetype i = 0; i < m_slices.size(); ++i) {
        const QPainterPath path = segment(centre, outer, inner, m_slices[i].start, m_slices[i].span);
        if (path.isEmpty())
            continue;
        painter.setPen(QPen(m_colors[i], corner, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(m_colors[i]);
        painter.drawPath(path);
    }

    painter.setPen(Theme::textPrimary());
    painter.setFont(Theme::systemFont(22, QFont::Bold));
    const QFontMetricsF count(painter.font());
    const QFont wordFont = Theme::systemFont(10);
    const QFontMetricsF word(wordFont);
    // Both lines of text are centred as one block.
    const qreal top = centre.y() - (count.height() + word.height()) / 2;
    painter.drawText(QRectF(box.left(), top, box.width(), count.height()), Qt::AlignCenter,
                     QString::number(projectCount()));
    painter.setPen(Theme::textMuted());
    painter.setFont(wordFont);
    painter.drawText(QRectF(box.left(), top + count.height(), box.width(), word.height()), Qt::AlignCenter,
                     Loc::shared().t(QStringLiteral("earn.projects")));
}

#include "moc_DonutChart.cpp"
