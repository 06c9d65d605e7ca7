#pragma once

#include "records/TaskItem.h"
#include "tasks/DetailRoute.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AppStore;
class AuthStore;
class EditTaskSheet;
class ProjectColumn;
class QScrollArea;
class QStackedLayout;
class TaskDetailView;
class TimerStore;
class WelcomeScreen;

// The content column of the main window, beside the sidebar. It shows what
// the store's selection asks for: the selected project's column with its
// task list, the task inspector in its place while a task of that project
// is open, the welcome screen while no loaded project is selected, or one of
// the pages that other parts of the application hand in (trips, earnings, AI
// sessions). Below 880 points of width its content takes the narrow layout.
//
// The main window constructs it with the shared stores and places it. The
// column opens the task editor sheet itself when a task's edit is asked for
// (editTaskRequested); the other sheets it asks for are the main window's,
// requested by signal.
class DetailView : public QWidget
{
    Q_OBJECT

public:
    DetailView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    // The widget of a page that another feature provides; the column takes
    // ownership and shows it while the selection asks for that page.
    void setPageWidget(DetailRoute::Page page, QWidget* widget);

    const DetailRoute& route() const { return m_route; }
    bool isCompact() const { return m_compact; }
    QWidget* currentPage() const;

    // The capture, calendar import and teams actions show only once the
    // window connects their sheets.
    void setCaptureOffered(bool offered);
    void setCalendarImportOffered(bool offered);
    void setTeamsOffered(bool offered);

    WelcomeScreen* welcomeScreen() const { return m_welcome; }
    ProjectColumn* projectColumn() const { return m_project; }
    TaskDetailView* inspector() const { return m_inspector; }
    // The open task editor sheet, if any.
    EditTaskSheet* taskEditor() const;

signals:
    // The add-by-details capture sheet, the project brief and the calendar import.
    void captureRequested();
    void projectBriefRequested();
    void calendarImportRequested();
    // The edit sheet of a task; the column opens it on this signal.
    void editTaskRequested(const TaskItem& task);
    // The project header's actions whose screens the main window shows.
    void teamsRequested();
    void editProjectRequested(const Project& project);
    void exportCsvRequested(const Project& project);
    void exportJsonRequested(const Project& project);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRoute();
    void openTaskEditor(const TaskItem& task);

    AppStore& m_store;
    AuthStore& m_auth;
    QStackedLayout* m_pages;
    QScrollArea* m_welcomeScroll;
    WelcomeScreen* m_welcome;
    ProjectColumn* m_project;
    TaskDetailView* m_inspector;
    QWidget* m_empty;
    QHash<DetailRoute::Page, QPointer<QWidget>> m_hosted;
    QPointer<EditTaskSheet> m_taskEditor;
    DetailRoute m_route;
    bool m_compact = false;
};
