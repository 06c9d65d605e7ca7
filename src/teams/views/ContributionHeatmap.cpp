/*
 * Lays out and paints a grid of day squares, a details panel and a legend by hand from a few fixed
 * sizes. Painting, pointer and keys each call days() anew, so a square's index is matched to its
 * day at that moment. Pointer and keys both end in setHovered(), which keeps a copy of the day and
 * asks for a new layout and a repaint, since the panel's height depends on it. sizeHint() and
 * paintEvent() must add up the same parts, or the legend falls outside the widget.
 */
#include "teams/views/ContributionHeatmap.h"

#include "store/AppStore.h"
#include "teams/views/TeamViewParts.h"
#include "text/Formats.h"
#include "text/TextFill.h"
#include "ui/PersonColor.h"
#include "ui/ThemeFollower.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using TeamViewParts::text;

namespace {

constexpr qreal lineHeight = 16;
constexpr qreal panelSpacing = 6;
constexpr qreal panelPadding = 10;
constexpr qreal legendHeight = 14;

QColor intensityColor(int level)
{
    // Levels 0 to 4 are the five squares of the legend; the default branch gives level 4 its
    // colour.
    switch (level) {
    case 0:
        return Theme::surfaceRecessed();
    case 1:
        return Theme::primary.withOpacity(0.2);
    case 2:
        return Theme::primary.withOpacity(0.45);
    case 3:
        return Theme::primary.withOpacity(0.72);
    default:
        return Theme::primaryDeep();
    }
}

void paintSquare(QPainter& painter, const QRectF& box, int level)
{
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    painter.fillPath(shape, intensityColor(level));
    // drawPath() also fills with the current brush. The legend's squares are painted after the
    // panel, whose dots leave a person's colour set, and without this line they would be covered
    // by it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::divider.withOpacity(0.6), 0.5));
    painter.drawPath(shape);
}

} // namespace

// A negative `weeks` becomes 0, which leaves no grid and puts the panel at the left edge. The
// store's signals need only a repaint, as the days are computed while painting; a source given to
// setLists() has no signal here, so its owner must call update().
ContributionHeatmap::ContributionHeatmap(AppStore& store, const QString& projectId, int weeks,
                                         std::optional<QString> personFilter, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_projectId(projectId)
    , m_weeks(std::max(weeks, 0))
    , m_personFilter(std::move(personFilter))
{
    // Without tracking, move events come only while a button is held, and plain hovering would
    // show nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Heatmap"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followAppearance(this);
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, qOverload<>(&QWidget::update));
    connect(&store.entries(), &EntryArea::recentEntriesChanged, this, qOverload<>(&QWidget::update));
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, qOverload<>(&QWidget::update));
}

void ContributionHeatmap::setPersonFilter(const std::optional<QString>& personFilter)
{
    m_personFilter = personFilter;
    update();
}

void ContributionHeatmap::setProjectId(const QString& projectId)
{
    m_projectId = projectId;
    setHovered(std::nullopt);
    // setHovered() returns early when nothing was hovered, so the new project needs its own
    // repaint.
    update();
}

QList<HeatmapDays::DayBucketSummary> ContributionHeatmap::days() const
{
    return HeatmapDays::compute(m_lists ? m_lists() : ActivityLists::of(m_store), m_projectId, m_weeks,
                                m_personFilter, ActivityMoment::current());
}

qreal ContributionHeatmap::gridWidth() const
{
    // n squares have n - 1 gaps: 16 weeks give 16 * 14 + 15 * 3 = 269. Without the case for 0 the
    // formula would give -3.
    return m_weeks == 0 ? 0 : m_weeks * square + (m_weeks - 1) * gap;
}

qreal ContributionHeatmap::gridHeight() const
{
    return 7 * square + 6 * gap;
}

// Must match the rows that paintPanel() draws. Two people and the total make 3 rows: 2 * 10 + 16 +
// 3 * 22 = 102. A day without time has one row and is 58 high.
qreal ContributionHeatmap::panelHeight() const
{
    if (!m_hovered)
        return lineHeight;
    // The day's lines and the total row, or the one line saying nothing was logged.
    const qsizetype rows = m_hovered->totalSeconds == 0 ? 1 : m_hovered->lines.size() + 1;
    return 2 * panelPadding + lineHeight + rows * (lineHeight + panelSpacing);
}

QSize ContributionHeatmap::sizeHint() const
{
    // With 16 weeks and nothing hovered the height is 116 + 8 + 14 + 2 = 140. A day with four
    // people makes the panel 146 high, more than the grid's 116, and the widget asks for 170.
    const qreal top = std::max(gridHeight(), panelHeight());
    return QSize(int(gridWidth() + panelGap + panelWidth + 2), int(top + 8 + legendHeight + 2));
}

QRectF ContributionHeatmap::squareRect(int index) const
{
    // The index runs down one column before the next begins: index 9 is column 1, row 2, at (17,
    // 34).
    const int column = index / 7;
    const int row = index % 7;
    return QRectF(column * (square + gap), row * (square + gap), square, square);
}

int ContributionHeatmap::indexAt(const QPointF& position) const
{
    for (int index = 0; index < m_weeks * 7; ++index) {
        if (squareRect(index).contains(position))
            return index;
    }
    // The gaps between squares belong to no day, so crossing one clears the hover in
    // mouseMoveEvent().
    return -1;
}

void ContributionHeatmap::setHovered(std::optional<HeatmapDays::DayBucketSummary> day)
{
    if (day == m_hovered)
        return;
    m_hovered = std::move(day);
    // The layout asks for sizeHint() again only after this call, and a different day may need a
    // taller or lower panel.
    updateGeometry();
    update();
}

void ContributionHeatmap::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position());
    if (index < 0) {
        setHovered(std::nullopt);
        return;
    }
    const QList<HeatmapDays::DayBucketSummary> shown = days();
    if (index < shown.size())
        setHovered(shown.at(index));
}

void ContributionHeatmap::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void ContributionHeatmap::focusOutEvent(QFocusEvent*)
{
    setHovered(std::nullopt);
}

// The arrow keys move through the days as the pointer would: up and down
// within a week's column, left and right across the weeks.
void ContributionHeatmap::keyPressEvent(QKeyEvent* event)
{
    const QList<HeatmapDays::DayBucketSummary> shown = days();
    // There is no day to go to, and std::clamp() below would get an upper bound of -1 under its
    // lower bound of 0. The base class ignores the key, so a parent can still use it.
    if (shown.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The last day is the starting point when nothing is hovered, or when the hovered day's id is
    // no longer in the list.
    int index = int(shown.size()) - 1;
    if (m_hovered) {
        const auto at =
            std::find_if(shown.cbegin(), shown.cend(),
                         [&](const HeatmapDays::DayBucketSummary& day) { return day.id == m_hovered->id; });
        if (at != shown.cend())
            index = int(at - shown.cbegin());
    }
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
        step = -7;
        break;
    case Qt::Key_Right:
        step = 7;
        break;
    case Qt::Key_Escape:
        setHovered(std::nullopt);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The first arrow key only brings up the last day; moving begins with the next one.
    if (!m_hovered)
        step = 0;
    // Clamping stops at the ends: Left from index 5 gives -2 and lands on 0. Inside the list, Up
    // from the top of a column goes on to the bottom of the one before, as 7 becomes 6.
    setHovered(shown.at(std::clamp(index + step, 0, int(shown.size()) - 1)));
}

void ContributionHeatmap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<HeatmapDays::DayBucketSummary> shown = days();
    // Taken from the very list being painted, so the squares' scale and the legend's figure agree.
    const qint64 busiest = HeatmapDays::busiestSeconds(shown);
    for (int index = 0; index < m_weeks * 7; ++index) {
        if (index >= shown.size())
            continue;
        paintSquare(painter, squareRect(index),
                    HeatmapDays::intensityLevel(shown.at(index).totalSeconds, busiest));
        // Matched by id, because m_hovered is a copy and the list has just been computed again.
        // Without focus the panel alone shows which day is meant.
        if (m_hovered && m_hovered->id == shown.at(index).id && hasFocus()) {
            painter.setPen(QPen(Theme::textPrimary(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(squareRect(index).adjusted(-1, -1, 1, 1), 3, 3);
        }
    }
    const qreal panelLeft = m_weeks == 0 ? 0 : gridWidth() + panelGap;
    paintPanel(painter, QRectF(panelLeft, 0, panelWidth, panelHeight()));
    // Stands 8 below the taller of grid and panel, the same sum as in sizeHint().
    paintLegend(painter, std::max(gridHeight(), panelHeight()) + 8, busiest);
}

void ContributionHeatmap::paintPanel(QPainter& painter, const QRectF& area) const
{
    if (!m_hovered) {
        painter.setPen(Theme::textMuted());
        painter.setFont(Theme::systemFont(11));
        painter.drawText(QRectF(area.left(), area.top(), area.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, text("hoverHint"));
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    // The shadow is the same shape 3 lower, painted first so that the surface leaves only its
    // lower rim in view.
    painter.fillPath(shape.translated(0, 3), Theme::warmShadow());
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    // The brush is still NoBrush at this point, so this adds the outline without filling over the
    // surface.
    painter.drawPath(shape);

    const qreal left = area.left() + panelPadding;
    const qreal width = area.width() - 2 * panelPadding;
    qreal y = area.top() + panelPadding;
    painter.setPen(Theme::textPrimary());
    painter.setFont(Theme::systemFont(12, QFont::DemiBold));
    painter.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QLocale().toString(m_hovered->date.date(), u"dddd, MMM d, yyyy"));
    y += lineHeight + panelSpacing;
    if (m_hovered->totalSeconds == 0) {
        painter.setPen(Theme::textMuted());
        painter.setFont(Theme::systemFont(11));
        painter.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         text("noTimeLogged"));
        return;
    }
    QFont mono = Theme::systemFont(11, QFont::DemiBold);
    mono.setFamily(QStringLiteral("monospace"));
    for (const HeatmapDays::PersonLine& line : m_hovered->lines) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PersonColor::color(line.colorKey));
        painter.drawEllipse(QRectF(left, y + 4, 8, 8));
        painter.setPen(Theme::textPrimary());
        painter.setFont(Theme::systemFont(11));
        const QString seconds = formatHM(line.seconds);
        // Made after setFont(), so that the name is measured in the font it is drawn in. Of the
        // 220 inside the padding the name gets 140, starting 14 in, past the dot; 66 remain for
        // the time at the right.
        const QFontMetricsF metrics(painter.font());
        painter.drawText(QRectF(left + 14, y, width - 80, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line.label, Qt::ElideMiddle, width - 80));
        painter.setPen(Theme::textMuted());
        painter.setFont(mono);
        painter.drawText(QRectF(left, y, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter, seconds);
        y += lineHeight + panelSpacing;
    }
    // y already stands at the total's row, so the line falls 3 above it, in the middle of the gap
    // of 6.
    painter.fillRect(QRectF(left, y - panelSpacing / 2, width, 1), Theme::divider());
    painter.setPen(Theme::textMuted());
    painter.setFont(Theme::systemFont(11, QFont::DemiBold));
    painter.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text("total"));
    mono.setWeight(QFont::Bold);
    painter.setFont(mono);
    painter.setPen(Theme::primaryDeep());
    painter.drawText(QRectF(left, y, width, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                     formatHM(m_hovered->totalSeconds));
}

void ContributionHeatmap::paintLegend(QPainter& painter, qreal top, qint64 busiest) const
{
    painter.setFont(Theme::systemFont(10));
    const QFontMetricsF metrics(painter.font());
    qreal x = 0;
    // Draws at x and then moves x past the text and a gap of 6, so the calls must follow the order
    // from left to right.
    const auto word = [&](const QString& shown) {
        painter.setPen(Theme::textMuted());
        painter.drawText(QRectF(x, top, metrics.horizontalAdvance(shown) + 1, legendHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown) + 6;
    };
    word(text("less"));
    for (int level = 0; level <= 4; ++level) {
        // 2 down centres the square of 10 in the legend's height of 14; the step of 16 is its
        // width and a gap of 6.
        paintSquare(painter, QRectF(x, top + 2, 10, 10), level);
        x += 16;
    }
    word(text("more"));
    // With nothing tracked there is no busiest day to name. Otherwise the text takes what is left
    // of the line.
    if (busiest >= 1) {
        painter.setFont(Theme::systemFont(10, QFont::Medium));
        painter.setPen(Theme::textMuted());
        painter.drawText(QRectF(x, top, width() - x, legendHeight), Qt::AlignRight | Qt::AlignVCenter,
                         TextFill::printfStyle(text("busiestDay"), {formatHM(busiest)}));
    }
}

#include "moc_ContributionHeatmap.cpp"
