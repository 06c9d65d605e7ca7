/*
 * Lays out one project's screen as a scrolling page with header, trips, chart, controls and a list
 * area that shows one of three widgets, and lays a bulk action bar over the bottom edge.
 * setProject hands the project to the parts and keeps a copy, which the connected actions read
 * when they fire. Actions leave as signals to the owner or as calls to the store, while changes in
 * the store and the list model lead back to showListArea.
 */
#include "tasks/views/ProjectColumn.h"

#include "projects/views/ProjectHero.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "tasks/TaskListModel.h"
#include "tasks/views/HiddenTasksNote.h"
#include "tasks/views/ProjectEmptyState.h"
#include "tasks/views/QuickAddBar.h"
#include "tasks/views/TaskListControls.h"
#include "tasks/views/TaskListView.h"
#include "tasks/views/ViewKit.h"
#include "teams/views/ProjectChart.h"
#include "trips/views/NewTripSheet.h"
#include "trips/views/TripsSummaryRow.h"
#include "ui/BulkActionBar.h"

#include <QBoxLayout>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

// A stack as tall as the page it shows, not as its tallest page.
class FittingStack : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;
    // QStackedWidget's own hint makes room for its largest page, which would leave a gap under a
    // short note. As this hint changes with the current page, a switch has to be followed by
    // updateGeometry.
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QSize();
    }
};

} // namespace

ProjectColumn::ProjectColumn(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_scroll(new QScrollArea(this))
    , m_hero(new ProjectHero(store))
    , m_trips(new TripsSummaryRow(store))
    , m_chart(new ProjectChart(store))
    , m_controls(new TaskListControls(store))
    , m_quickAdd(new QuickAddBar(store, auth))
    , m_listArea(new FittingStack)
    , m_list(new TaskListView(store, auth, timer))
    , m_empty(new ProjectEmptyState)
    , m_hidden(new HiddenTasksNote(store))
    , m_bulk(new BulkActionBar(this))
{
    auto* page = new QWidget;
    m_content = ViewKit::column(22, page);
    m_content->addWidget(m_hero);
    m_content->addWidget(m_trips);
    m_content->addWidget(m_chart);
    auto* tasks = ViewKit::column(14);
    tasks->addWidget(m_controls);
    tasks->addWidget(m_quickAdd);
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(m_empty);
    m_listArea->addWidget(m_hidden);
    tasks->addWidget(m_listArea);
    m_content->addLayout(tasks);
    m_content->addSpacing(60);
    m_content->addStretch(1);

    m_scroll->setWidget(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    page->setAutoFillBackground(false);
    // Page and viewport stay unfilled, so what the parent paints, such as DetailView's gradient,
    // shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ViewKit::column(0, this)->addWidget(m_scroll);
    // Starts wide, in step with DetailView, which also starts wide and reports only changes.
    setCompact(false);

    connect(m_list->taskModel(), &TaskListModel::listChanged, this, &ProjectColumn::showListArea);
    connect(m_list, &TaskListView::editRequested, this, &ProjectColumn::editTaskRequested);
    connect(m_list, &TaskListView::cursorRectChanged, this, [this](const QRect& rect) {
        // The cursor's rectangle is in the list viewport's coordinates, while the scroll area
        // needs those of its page. Aiming at the row's middle with half its height plus 8 as
        // margin shows the whole row: 40 high at y 200 gives 220 with margin 28, so 192 to 248.
        const QPoint top = m_list->viewport()->mapTo(m_scroll->widget(), rect.topLeft());
        m_scroll->ensureVisible(top.x(), top.y() + rect.height() / 2, 0, rect.height() / 2 + 8);
    });
    connect(m_empty, &ProjectEmptyState::captureRequested, this, &ProjectColumn::captureRequested);
    connectHero();
    connect(m_trips, &TripsSummaryRow::opened, this, [this] {
        // The open task is cleared first, so none is still selected when the sidebar moves to the
        // trips page.
        m_store.view().setSelectedTaskId(std::nullopt);
        m_store.view().setSidebarSelection(ViewState::SidebarSelection::trips(m_project.id));
    });
    connect(m_trips, &TripsSummaryRow::addRequested, this, [this] {
        auto* sheet = new NewTripSheet(m_store, m_auth, m_project.id, std::nullopt, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });

    // The connections below report later changes only, so the bar is given the present selection
    // and projects here.
    m_bulk->setSelectedTaskIds(store.view().selectedTaskIds());
    m_bulk->setProjects(store.account().projects());
    connect(&store.view(), &ViewState::selectedTaskIdsChanged, this, [this] {
        m_bulk->setSelectedTaskIds(m_store.view().selectedTaskIds());
        // Placed after the ids are set, because the bar's height is taken from its size hint at
        // that moment.
        placeBulkBar();
    });
    connect(&store.account(), &AccountData::projectsChanged, this,
            [this] { m_bulk->setProjects(m_store.account().projects()); });
    // A selection changed in the bar goes to the store, which holds the shared copy; the
    // connection above carries the store's set back.
    connect(m_bulk, &BulkActionBar::selectedTaskIdsChanged, this,
            [this](const QSet<QString>& ids) { m_store.view().setSelectedTaskIds(ids); });
    connect(m_bulk, &BulkActionBar::statusRequested, this,
            [this](const QSet<QString>& ids, TaskStatus status) {
                m_store.tasks().bulkUpdateStatus(ids, status, m_auth);
            });
    connect(m_bulk, &BulkActionBar::moveRequested, this,
            [this](const QSet<QString>& ids, const QString& projectId) {
                m_store.tasks().bulkMoveToProject(ids, projectId, m_auth);
            });
    connect(m_bulk, &BulkActionBar::invoiceRequested, this,
            [this](const QStringList& ids) { m_store.billing().openInvoiceComposerForTaskIds(ids); });
    connect(m_bulk, &BulkActionBar::deleteRequested, this,
            [this](const QSet<QString>& ids) { m_store.tasks().bulkDelete(ids, m_auth); });
    // Filter and sort change the list without touching the project's tasks.
    connect(&store.view(), &ViewState::taskFilterChanged, this, &ProjectColumn::showListArea);
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &ProjectColumn::showListArea);
}

void ProjectColumn::connectHero()
{
    connect(m_hero, &ProjectHero::captureRequested, this, &ProjectColumn::captureRequested);
    connect(m_hero, &ProjectHero::shareRequested, this, &ProjectColumn::teamsRequested);
    // The lambdas read m_project when the action fires, so one connection serves whichever project
    // is shown then.
    connect(m_hero, &ProjectHero::editRequested, this, [this] { emit editProjectRequested(m_project); });
    connect(m_hero, &ProjectHero::exportCsvRequested, this, [this] { emit exportCsvRequested(m_project); });
    connect(m_hero, &ProjectHero::exportJsonRequested, this, [this] { emit exportJsonRequested(m_project); });
    connect(m_hero, &ProjectHero::archiveToggleRequested, this, [this] {
        // A completed project is archived too.
        ProjectPatch patch;
        // Any status but archived turns to archived, and archived turns to active. A completed
        // project that is toggled twice therefore ends up active.
        patch.status =
            m_project.status == ProjectStatus::archived ? ProjectStatus::active : ProjectStatus::archived;
        m_store.projects().updateProject(m_project.id, patch, m_auth);
    });
    connect(m_hero, &ProjectHero::deleteRequested, this,
            [this] { m_store.projects().deleteProject(m_project, m_auth); });
    connect(m_hero, &ProjectHero::assignTeamRequested, this, [this](const std::optional<QString>& teamId) {
        m_store.projects().assignProjectToTeam(m_project, teamId, m_auth);
    });
}

void ProjectColumn::setProject(const Project& project)
{
    m_project = project;
    m_hero->setProject(project);
    m_trips->setProjectId(project.id);
    m_chart->setProject(project);
    m_quickAdd->setProjectId(project.id);
    m_empty->setProject(project);
    m_list->taskModel()->setProjectId(project.id);
    // Runs after the model has its project id, since the choice of area rests on the model's
    // counts.
    showListArea();
    // Totals that time written elsewhere left at 0 are counted as the project is shown.
    m_store.entries().countTotalsLeftAtZero(project.id, Clock::now(), m_auth);
}

void ProjectColumn::setCompact(bool compact)
{
    // Only the top and side margins differ between the layouts; the room below the list comes from
    // the spacing added in the constructor.
    m_hero->setCompact(compact);
    if (compact)
        m_content->setContentsMargins(16, 16, 16, 0);
    else
        m_content->setContentsMargins(28, 24, 28, 0);
}

QWidget* ProjectColumn::shownListArea() const
{
    return m_listArea->currentWidget();
}

void ProjectColumn::showListArea()
{
    // The first count is what the filter lets through, the second is the whole project. With 5
    // tasks, 2 rows keep the list and 0 rows bring the note saying 5 are hidden.
    const int shown = m_list->taskModel()->rowCount();
    const int all = m_list->taskModel()->projectTaskCount();
    QWidget* area = m_list;
    // Tested first, because a project without tasks has no rows either and would otherwise get the
    // note about hidden tasks.
    if (all == 0) {
        area = m_empty;
    } else if (shown == 0) {
        // Set even if the note is already showing: going from one filter that hides everything to
        // another changes the sentence but not the area.
        m_hidden->setHiddenCount(all);
        area = m_hidden;
    }
    if (area != m_listArea->currentWidget()) {
        m_listArea->setCurrentWidget(area);
        // The stack's hints depend on the current page, so the layout is told to ask for them
        // again.
        m_listArea->updateGeometry();
    }
}

void ProjectColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar is in no layout, so each resize has to move it by hand.
    placeBulkBar();
}

void ProjectColumn::placeBulkBar()
{
    const int height = m_bulk->sizeHint().height();
    // Full width, flush with the bottom edge: in a column 600 high, a bar of 56 starts at y 544.
    m_bulk->setGeometry(0, this->height() - height, width(), height);
    // The scroll area is a sibling covering the same space, so the bar is kept on top of it.
    m_bulk->raise();
}

void ProjectColumn::setCaptureOffered(bool offered)
{
    m_hero->setCaptureOffered(offered);
    m_empty->setCaptureOffered(offered);
}

void ProjectColumn::setTeamsOffered(bool offered)
{
    // The hero calls this action sharing; its shareRequested signal leaves this class as
    // teamsRequested.
    m_hero->setShareOffered(offered);
}

#include "moc_ProjectColumn.cpp"
