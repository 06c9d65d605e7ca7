#pragma once

#include "platform/icons/Symbols.h"
#include "records/Project.h"
#include "store/ViewState.h"

#include <QMap>
#include <QWidget>

class AppStore;
class AuthStore;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class SidebarPageButton;
class SidebarProjectList;
class SidebarProjectModel;
class SidebarRailList;
class VersionRow;

// The first column of the main window. In full it lists the user's projects
// (personal first, then one section per team), filters them by typed text
// once there are four or more, offers new projects, and switches the content
// column to the earnings, trips and AI-sessions pages. While a task is open
// it shrinks to a rail of project avatars with a way back to the list.
// Everything it shows comes from the store, and every choice is written into
// the store's selection, which the content column follows.
//
// The sheets it asks for (a new project, the capture sheet, a project's
// editor) are the main window's: each is a signal, and the sidebar offers
// the entry only while something is connected to it.
class SidebarView : public QWidget
{
    Q_OBJECT

public:
    using Page = ViewState::SidebarSelection::Kind;

    SidebarView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    // The rail form, taken while a task is open in the inspector.
    bool isCompact() const { return m_compact; }

    // Whether the page row of `page` (earnings, trips or AI sessions) is
    // offered; the earnings row is from the start, the other two once the
    // main window hosts their pages.
    void setPageRowShown(Page page, bool shown);

    // While a session starts (before its first load has ended) the empty
    // list says it is loading, also before the load itself has begun.
    void setSessionStarting(bool starting);

    SidebarProjectList* projectList() const { return m_list; }
    SidebarProjectModel* projectModel() const { return m_model; }
    SidebarRailList* rail() const { return m_rail; }
    SidebarProjectModel* railModel() const { return m_railModel; }
    QLineEdit* searchField() const { return m_search; }
    QWidget* searchBox() const { return m_searchBox; }
    QToolButton* clearSearchButton() const { return m_clearSearch; }
    QToolButton* newProjectButton() const { return m_newButton; }
    QMenu* newProjectMenu() const { return m_newMenu; }
    QToolButton* backButton() const { return m_back; }
    QWidget* emptyState() const;
    QString emptyStateText() const;
    SidebarPageButton* pageButton(Page page) const { return m_pages.value(page); }
    // The running version with the update check, below the page rows.
    VersionRow* versionRow() const { return m_versionRow; }

    // Fills the context menu of a project line.
    void fillProjectMenu(QMenu& menu, const Project& project);

    QSize sizeHint() const override;

signals:
    // The new-project sheet (typed details).
    void newProjectRequested();
    // The capture sheet (new by voice or prompt).
    void captureRequested();
    // The editor sheet of the project.
    void editProjectRequested(const QString& projectId);
    // The invoice composer for the project.
    void invoiceProjectRequested(const QString& projectId);
    void compactChanged(bool compact);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildFull();
    QWidget* buildRail();
    QWidget* buildHeader();
    QWidget* buildSearch();
    QWidget* buildEmptyState();
    SidebarPageButton* addPageRow(Page page, const QString& title, const QString& subtitle,
                                  SymbolName symbol);
    void fillNewMenu();
    void followProjects();
    void followLoading();
    void followPage();
    void followSelectedProject();
    void followTask();
    void chooseListSelection();
    void archive(const Project& project);
    bool offers(const QMetaMethod& signal) const;
    void updateNewButton();

    AppStore& m_store;
    AuthStore& m_auth;
    bool m_compact = false;
    bool m_sessionStarting = false;
    bool m_syncing = false;
    QStackedLayout* m_forms = nullptr;
    SidebarProjectModel* m_model = nullptr;
    SidebarProjectModel* m_railModel = nullptr;
    SidebarProjectList* m_list = nullptr;
    SidebarRailList* m_rail = nullptr;
    QStackedWidget* m_listOrEmpty = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clearSearch = nullptr;
    QToolButton* m_newButton = nullptr;
    QMenu* m_newMenu = nullptr;
    QToolButton* m_back = nullptr;
    QMap<Page, SidebarPageButton*> m_pages;
    VersionRow* m_versionRow = nullptr;
};
