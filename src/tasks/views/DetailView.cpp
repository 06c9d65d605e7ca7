/*
 * Keeps the content column's pages in one stacked layout and shows the one that the store's
 * selection asks for. The constructor makes the fixed pages, passes their requests on as the
 * column's own signals and connects the store's selection and data changes to showRoute, which
 * turns the store's state into a route and picks the page. Pages handed in through setPageWidget
 * are kept by route and chosen the same way.
 */
#include "tasks/views/DetailView.h"

#include "store/AppStore.h"
#include "tasks/views/EditTaskSheet.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskDetailView.h"
#include "tasks/views/WelcomeScreen.h"
#include "ui/CompactLayout.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>

DetailView::DetailView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_pages(new QStackedLayout(this))
    , m_welcomeScroll(new QScrollArea)
    , m_welcome(new WelcomeScreen(store))
    , m_project(new ProjectColumn(store, auth, timer))
    , m_inspector(new TaskDetailView(store, auth, timer))
    , m_empty(new QWidget)
{
    m_welcomeScroll->setWidget(m_welcome);
    m_welcomeScroll->setWidgetResizable(true);
    m_welcomeScroll->setFrameShape(QFrame::NoFrame);
    // Neither the viewport nor the welcome widget fills its background, so the gradient from
    // paintEvent shows through.
    m_welcomeScroll->viewport()->setAutoFillBackground(false);
    m_welcome->setAutoFillBackground(false);
    m_pages->addWidget(m_welcomeScroll);
    m_pages->addWidget(m_project);
    m_pages->addWidget(m_inspector);
    m_pages->addWidget(m_empty);
    followAppearance(this);

    connect(m_welcome, &WelcomeScreen::captureRequested, this, &DetailView::captureRequested);
    connect(m_welcome, &WelcomeScreen::projectBriefRequested, this, &DetailView::projectBriefRequested);
    connect(m_welcome, &WelcomeScreen::calendarImportRequested, this, &DetailView::calendarImportRequested);
    connect(m_project, &ProjectColumn::captureRequested, this, &DetailView::captureRequested);
    connect(m_project, &ProjectColumn::editTaskRequested, this, &DetailView::editTaskRequested);
    // The column listens to its own signal: an edit passed on from the project column opens the
    // sheet here, and outside listeners still hear it.
    connect(this, &DetailView::editTaskRequested, this, &DetailView::openTaskEditor);
    connect(m_project, &ProjectColumn::teamsRequested, this, &DetailView::teamsRequested);
    connect(m_project, &ProjectColumn::editProjectRequested, this, &DetailView::editProjectRequested);
    connect(m_project, &ProjectColumn::exportCsvRequested, this, &DetailView::exportCsvRequested);
    connect(m_project, &ProjectColumn::exportJsonRequested, this, &DetailView::exportJsonRequested);

    const ViewState& view = store.view();
    connect(&view, &ViewState::sidebarSelectionChanged, this, &DetailView::showRoute);
    connect(&view, &ViewState::selectedProjectIdChanged, this, &DetailView::showRoute);
    connect(&view, &ViewState::selectedTaskIdChanged, this, &DetailView::showRoute);
    // Loaded or changed records can alter the route while the selection stays the same, so these
    // signals lead to showRoute too.
    connect(&store.account(), &AccountData::projectsChanged, this, &DetailView::showRoute);
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &DetailView::showRoute);
    // The connections report later changes only; this call shows the selection that already
    // stands.
    showRoute();
}

void DetailView::setPageWidget(DetailRoute::Page page, QWidget* widget)
{
    // The hash holds QPointers, so a page already destroyed elsewhere reads as null and is not
    // deleted twice.
    if (QWidget* old = m_hosted.value(page)) {
        m_pages->removeWidget(old);
        delete old;
    }
    m_hosted.insert(page, widget);
    m_pages->addWidget(widget);
    showRoute();
}

QWidget* DetailView::currentPage() const
{
    return m_pages->currentWidget();
}

void DetailView::showRoute()
{
    const DetailRoute route = detailRoute(m_store);
    // Compared before m_route is overwritten in the next step; afterwards the old project would be
    // lost and no change could be seen.
    const bool projectChanged = m_route.project != route.project;
    m_route = route;
    switch (route.page) {
    case DetailRoute::Page::welcome:
        m_pages->setCurrentWidget(m_welcomeScroll);
        return;
    case DetailRoute::Page::projectColumn:
        if (projectChanged)
            m_project->setProject(*route.project);
        m_pages->setCurrentWidget(m_project);
        return;
    case DetailRoute::Page::inspector:
        // The hidden project column is kept up to date as well, so it shows the right project once
        // the task is closed.
        if (projectChanged)
            m_project->setProject(*route.project);
        // Handed over on each run, so a changed task record also reaches an inspector that is
        // already open.
        m_inspector->setTask(*route.task);
        m_pages->setCurrentWidget(m_inspector);
        return;
    case DetailRoute::Page::aiSessions:
    case DetailRoute::Page::earnings:
    case DetailRoute::Page::trips: {
        // A page that nobody has handed in yet gives null and shows the blank widget;
        // setPageWidget runs showRoute again and replaces it.
        QWidget* hosted = m_hosted.value(route.page);
        m_pages->setCurrentWidget(hosted ? hosted : m_empty);
        return;
    }
    }
}

EditTaskSheet* DetailView::taskEditor() const
{
    return m_taskEditor;
}

void DetailView::openTaskEditor(const TaskItem& task)
{
    // Closing the earlier sheet first keeps one editor at a time. Sheets delete themselves on
    // close, and the QPointer then falls back to null.
    if (m_taskEditor)
        m_taskEditor->close();
    m_taskEditor = new EditTaskSheet(m_store, m_auth, task, this);
    m_taskEditor->setAttribute(Qt::WA_DeleteOnClose);
    m_taskEditor->open();
}

void DetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = isCompactWidth(width());
    // Only a change between wide and narrow goes further, so most steps of a drag do no layout
    // work.
    if (compact == m_compact)
        return;
    m_compact = compact;
    setCompactLayout(this, compact);
    m_project->setCompact(compact);
}

void DetailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Theme::surfaceWarm());
    gradient.setColorAt(1, Theme::surfaceRecessed());
    painter.fillRect(rect(), gradient);
}

void DetailView::setCaptureOffered(bool offered)
{
    m_welcome->setCaptureOffered(offered);
    m_project->setCaptureOffered(offered);
}

void DetailView::setCalendarImportOffered(bool offered)
{
    m_welcome->setCalendarImportOffered(offered);
}

void DetailView::setTeamsOffered(bool offered)
{
    m_project->setTeamsOffered(offered);
}

#include "moc_DetailView.cpp"
