#pragma once

#include "records/Project.h"
#include "teams/EarnedByTask.h"
#include "teams/views/DayBarsChart.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppStore;
class ContributionHeatmap;
class PillButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class TeamWorkRows;

// The chart card of the selected project: in its header the two tabs (or,
// collapsed, a caption), the project's tracked time and earned money over
// all time, and a button that collapses or expands every project's card.
// Expanded, it shows the hours of the last 14 days as bars or the
// contribution heatmap of the last 16 weeks, and, when two or more people
// logged time, chips that filter the heatmap by person. Expanded, it reads
// the project's tasks and the entries of those weeks from the backend
// (TeamWorkRows): the store holds 30 days of entries, and of a team's
// project only the tasks the user sees.
class ProjectChart : public QWidget
{
    Q_OBJECT

public:
    enum class ChartTab { bars, heatmap };

    ProjectChart(AppStore& store, QWidget* parent = nullptr);

    void setProject(const Project& project);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    ChartTab tab() const { return m_tab; }
    void setTab(ChartTab tab);
    const std::optional<QString>& personFilter() const { return m_personFilter; }
    void setPersonFilter(const std::optional<QString>& person);

    // The header's "1h 30m · €120.00", counted over the whole project.
    QString totalsText() const;
    // The hours of each bar, oldest day first.
    QList<double> barHours() const;
    // The bars' chart, made when the bars are first shown; null before.
    QWidget* barsWidget() const { return m_bars ? m_bars->widget() : nullptr; }
    ContributionHeatmap* heatmap() const { return m_heatmap; }
    QPushButton* collapseButton() const { return m_collapse; }
    QWidget* personRow() const { return m_personRow; }

private:
    // Follows one task's change alone when the store names it.
    void followTasks();
    void redraw();
    QString totalsText(double earned) const;
    // The earned money, counting again only what changed since the last count.
    double countEarned();
    // Makes the bars' chart, from the charts module, the first time they show.
    void makeBars();
    void redrawBars();
    void redrawPeople();
    void showExpansion();
    // Reads the project's tasks and the entries of the heatmap's weeks from the backend.
    void followProjectWork();

    static constexpr int heatmapWeeks = 16;

    AppStore& m_store;
    TeamWorkRows* m_rows;
    Project m_project;
    ChartTab m_tab = ChartTab::bars;
    std::optional<QString> m_personFilter;
    bool m_expanded = false;
    EarnedByTask m_earned;

    PillButton* m_barsTab = nullptr;
    PillButton* m_heatmapTab = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_collapse = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_barsPage = nullptr;
    std::unique_ptr<DayBarsChart> m_bars;
    ContributionHeatmap* m_heatmap = nullptr;
    QWidget* m_personRow = nullptr;
    QHBoxLayout* m_chips = nullptr;
};
