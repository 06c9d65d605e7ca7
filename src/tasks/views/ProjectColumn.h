#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"

#include <QScrollArea>

class AppStore;
class AuthStore;
class BulkActionBar;
class HiddenTasksNote;
class ProjectEmptyState;
class ProjectChart;
class ProjectHero;
class QuickAddBar;
class QStackedWidget;
class QVBoxLayout;
class TaskListControls;
class TaskListView;
class TimerStore;
class TripsSummaryRow;

// The selected project's column: the project's header and chart card, then the list
// controls and the quick-add bar over the project's task list (or its empty
// state, or a note that the filter hides every task), scrolling as one, with
// the bar of bulk actions over its bottom edge. The header's archive, delete
// and team actions run here; its other actions are passed on as signals.
class ProjectColumn : public QWidget
{
    Q_OBJECT

public:
    ProjectColumn(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    void setProject(const Project& project);
    // The narrow layout: less space around the content.
    void setCompact(bool compact);

    // Offers the capture and share actions once their sheets are connected.
    void setCaptureOffered(bool offered);
    void setTeamsOffered(bool offered);

    ProjectHero* hero() const { return m_hero; }
    TripsSummaryRow* tripsSummary() const { return m_trips; }
    ProjectChart* chart() const { return m_chart; }
    TaskListControls* controls() const { return m_controls; }
    QuickAddBar* quickAddBar() const { return m_quickAdd; }
    TaskListView* list() const { return m_list; }
    ProjectEmptyState* emptyState() const { return m_empty; }
    HiddenTasksNote* hiddenNote() const { return m_hidden; }
    BulkActionBar* bulkBar() const { return m_bulk; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Which of list, empty state and note is shown.
    QWidget* shownListArea() const;

signals:
    void captureRequested();
    void editTaskRequested(const TaskItem& task);
    // The header's actions whose screens live elsewhere.
    void teamsRequested();
    void editProjectRequested(const Project& project);
    void exportCsvRequested(const Project& project);
    void exportJsonRequested(const Project& project);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showListArea();
    void placeBulkBar();
    void connectHero();

    AppStore& m_store;
    AuthStore& m_auth;
    QScrollArea* m_scroll;
    QVBoxLayout* m_content;
    Project m_project;
    ProjectHero* m_hero;
    TripsSummaryRow* m_trips;
    ProjectChart* m_chart;
    TaskListControls* m_controls;
    QuickAddBar* m_quickAdd;
    QStackedWidget* m_listArea;
    TaskListView* m_list;
    ProjectEmptyState* m_empty;
    HiddenTasksNote* m_hidden;
    BulkActionBar* m_bulk;
};
