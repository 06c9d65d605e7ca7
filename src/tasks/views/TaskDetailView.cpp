/*
 * Builds the task inspector as a scroll area over one page of parts and hands them each new row of
 * the shown task. The constructor makes the parts from one shared context and stacks them. After
 * that, setTask pushes rows into them, comparing ids so that the header, fields and price parts
 * learn whether a task was opened or the same one changed.
 */
#include "tasks/views/TaskDetailView.h"

#include "store/AppStore.h"
#include "tasks/views/AIRecapCard.h"
#include "tasks/views/AssigneesCard.h"
#include "tasks/views/ConcurrentTimelineCard.h"
#include "tasks/views/DangerZone.h"
#include "tasks/views/LongEntryCard.h"
#include "tasks/views/SubtasksCard.h"
#include "tasks/views/TaskFieldsCard.h"
#include "tasks/views/TaskHeader.h"
#include "tasks/views/TaskPriceCard.h"
#include "tasks/views/TaskSummary.h"
#include "tasks/views/TimeEntriesCard.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"

#include <QBoxLayout>
#include <QScrollBar>

namespace {

QString taskDetailViewUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

TaskDetailView::TaskDetailView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QScrollArea(parent), m_store(store), m_auth(auth)
{
    const InspectorContext context{store, auth, timer};
    auto* page = new QWidget;
    auto* column = ViewKit::column(14, page);
    column->setContentsMargins(18, 18, 18, 18);
    m_header = new TaskHeader(context, page);
    m_summary = new TaskSummary(context, page);
    m_fields = new TaskFieldsCard(context, page);
    m_price = new TaskPriceCard(context, page);
    m_subtasks = new SubtasksCard(context, page);
    m_assignees = new AssigneesCard(context, page);
    m_timeline = new ConcurrentTimelineCard(context, page);
    m_longEntries = new LongEntryCard(context, page);
    m_entries = new TimeEntriesCard(context, page);
    m_recap = new AIRecapCard(context, page);
    m_danger = new DangerZone(context, page);
    // The list order is the order on screen. The casts give the braced list a single element type,
    // which the loop needs.
    for (QWidget* part :
         {static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_summary), static_cast<QWidget*>(m_fields),
          static_cast<QWidget*>(m_price), static_cast<QWidget*>(m_subtasks),
          static_cast<QWidget*>(m_assignees), static_cast<QWidget*>(m_timeline),
          static_cast<QWidget*>(m_longEntries), static_cast<QWidget*>(m_entries),
          static_cast<QWidget*>(m_recap), static_cast<QWidget*>(m_danger)})
        column->addWidget(part);
    column->addStretch(1);

    setWidget(page);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This has to follow setWidget, which turns the page's background filling on.
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(taskDetailViewUiText("taskDetails"));
}

TaskDetailView::~TaskDetailView() = default;

void TaskDetailView::setTask(const TaskItem& task)
{
    // Compared before m_task is overwritten; afterwards the ids would always match and no task
    // would count as opened. The first task counts as opened because m_task is still empty.
    const bool opened = !m_task || m_task->id != task.id;
    m_task = task;
    if (opened) {
        m_header->openTask(task);
        m_fields->openTask(task);
        m_price->openTask(task);
        verticalScrollBar()->setValue(0);
        // Fetched on opening only, so a changed row of the same task does not load its entries
        // again.
        m_store.entries().fetchEntries(task.id, m_auth);
    } else {
        m_header->showTask(task);
        m_fields->showTask(task);
        m_price->showTask(task);
    }
    m_summary->showTask(task);
    m_subtasks->showTask(task);
    m_assignees->showTask(task);
    m_timeline->setTaskId(task.id);
    m_longEntries->setTaskId(task.id);
    m_entries->showTask(task);
    m_danger->showTask(task);
}

#include "moc_TaskDetailView.cpp"
