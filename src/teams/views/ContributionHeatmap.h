#pragma once

#include "teams/HeatmapDays.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppStore;

// The heatmap of a project's time: one column per week and one square per
// day, oldest first and today at the bottom of the last column, coloured by
// the day's share of the busiest day; beside it the day under the pointer
// (or under the keyboard cursor) with one line per person and the total;
// below it the legend. The days are worked out afresh at every drawing.
class ContributionHeatmap : public QWidget
{
    Q_OBJECT

public:
    ContributionHeatmap(AppStore& store, const QString& projectId, int weeks,
                        std::optional<QString> personFilter = std::nullopt, QWidget* parent = nullptr);

    void setPersonFilter(const std::optional<QString>& personFilter);
    // Where the days are read from; the store's lists when none is given.
    void setLists(std::function<ActivityLists()> lists) { m_lists = std::move(lists); }
    // Another project, or the same shown afresh: no day is hovered.
    void setProjectId(const QString& projectId);

    // The days as shown at this moment.
    QList<HeatmapDays::DayBucketSummary> days() const;
    const std::optional<HeatmapDays::DayBucketSummary>& hovered() const { return m_hovered; }
    // The square of day `index` in the widget.
    QRectF squareRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal square = 14;
    static constexpr qreal gap = 3;
    static constexpr qreal panelGap = 12;
    static constexpr qreal panelWidth = 240;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qreal gridWidth() const;
    qreal gridHeight() const;
    qreal panelHeight() const;
    int indexAt(const QPointF& position) const;
    void setHovered(std::optional<HeatmapDays::DayBucketSummary> day);
    void paintPanel(QPainter& painter, const QRectF& area) const;
    void paintLegend(QPainter& painter, qreal top, qint64 busiest) const;

    AppStore& m_store;
    std::function<ActivityLists()> m_lists;
    QString m_projectId;
    int m_weeks;
    std::optional<QString> m_personFilter;
    std::optional<HeatmapDays::DayBucketSummary> m_hovered;
};
