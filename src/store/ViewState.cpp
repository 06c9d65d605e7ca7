/*
 * Keeps the window's selection, filter and sort choices behind setters that each assign one
 * Published value, and turns a filter or sort choice into its text by looking up a key in Loc.
 */
#include "store/ViewState.h"

#include "text/Loc.h"

ViewState::ViewState(QObject* parent) : QObject(parent) {}

QString ViewState::label(TaskFilter filter)
{
    switch (filter) {
    case TaskFilter::all:
        return Loc::shared().t(QStringLiteral("filter.all"));
    case TaskFilter::active:
        return Loc::shared().t(QStringLiteral("filter.active"));
    case TaskFilter::done:
        return Loc::shared().t(QStringLiteral("filter.done"));
    case TaskFilter::archived:
        return Loc::shared().t(QStringLiteral("filter.archived"));
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler that
    // checks switches can point out a newly added filter that has no text here.
    return QString();
}

QString ViewState::label(TaskSort sort)
{
    switch (sort) {
    case TaskSort::manual:
        return Loc::shared().t(QStringLiteral("sort.manual"));
    case TaskSort::createdDesc:
        return Loc::shared().t(QStringLiteral("sort.newest"));
    case TaskSort::priorityDesc:
        return Loc::shared().t(QStringLiteral("sort.priority"));
    case TaskSort::dueAsc:
        return Loc::shared().t(QStringLiteral("sort.due"));
    case TaskSort::trackedDesc:
        return Loc::shared().t(QStringLiteral("sort.tracked"));
    case TaskSort::alpha:
        return Loc::shared().t(QStringLiteral("sort.alpha"));
    }
    return QString();
}

// Assigns this one value: the open task, the multi-selection and the sidebar page are not adjusted
// here, so a caller that wants them to follow has to set them too.
void ViewState::setSelectedProjectId(std::optional<QString> projectId)
{
    m_selectedProjectId = std::move(projectId);
}

void ViewState::setSelectedTaskId(std::optional<QString> taskId)
{
    m_selectedTaskId = std::move(taskId);
}

void ViewState::setSelectedTaskIds(QSet<QString> taskIds)
{
    m_selectedTaskIds = std::move(taskIds);
}

void ViewState::toggleSelection(const QString& taskId)
{
    m_selectedTaskIds.modify([&](QSet<QString>& ids) {
        // remove() returns true when the id was in the set, so the insert runs only for an absent
        // one: {a, b} toggled with b gives {a}, toggled again {a, b}.
        if (!ids.remove(taskId))
            ids.insert(taskId);
    });
}

void ViewState::setSidebarSelection(SidebarSelection selection)
{
    m_sidebarSelection = std::move(selection);
}

void ViewState::setPendingInvoiceContext(std::optional<InvoiceContext> context)
{
    m_pendingInvoiceContext = std::move(context);
}

void ViewState::setTaskFilter(TaskFilter filter)
{
    m_taskFilter = filter;
}

void ViewState::setTaskSort(TaskSort sort)
{
    m_taskSort = sort;
}

size_t qHash(const ViewState::SidebarSelection& selection, size_t seed)
{
    // Hashes the same two parts that operator== compares, so equal selections hash alike.
    // has_value() goes in separately because value_or() turns no project into the empty string,
    // which equality treats as different.
    return qHashMulti(seed, int(selection.kind()), selection.projectId().has_value(),
                      selection.projectId().value_or(QString()));
}

#include "moc_ViewState.cpp"
