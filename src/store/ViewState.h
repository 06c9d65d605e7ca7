#pragma once

#include "records/RawEnum.h"
#include "store/Published.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the windows show and have chosen: the selected project, task and
// page, the multi-selection, the task lists' filter and sort, and a pending
// request to open the invoice composer. Screens set these directly; each
// value emits its `<value>Changed()` signal after every assignment, also of
// an equal value.
class ViewState : public QObject
{
    Q_OBJECT

public:
    // The page of the main window's content column.
    class SidebarSelection
    {
    public:
        enum class Kind { project, aiSessions, earnings, trips };

        static SidebarSelection project(std::optional<QString> projectId = std::nullopt)
        {
            return {Kind::project, std::move(projectId)};
        }
        static SidebarSelection aiSessions() { return {Kind::aiSessions, std::nullopt}; }
        static SidebarSelection earnings() { return {Kind::earnings, std::nullopt}; }
        static SidebarSelection trips(std::optional<QString> projectId = std::nullopt)
        {
            return {Kind::trips, std::move(projectId)};
        }

        Kind kind() const { return m_kind; }
        // The project of `project` and `trips`; none for the other pages.
        const std::optional<QString>& projectId() const { return m_projectId; }

        friend bool operator==(const SidebarSelection&, const SidebarSelection&) = default;

    private:
        SidebarSelection(Kind kind, std::optional<QString> projectId)
            : m_kind(kind), m_projectId(std::move(projectId))
        {}

        Kind m_kind;
        std::optional<QString> m_projectId;
    };

    // A request to open the invoice composer for given projects or tasks.
    struct InvoiceContext
    {
        QStringList projectIds;
        std::optional<QStringList> taskIds;
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;

        friend bool operator==(const InvoiceContext&, const InvoiceContext&) = default;
    };

    enum class TaskFilter { all, active, done, archived };
    enum class TaskSort { manual, createdDesc, priorityDesc, dueAsc, trackedDesc, alpha };

    // The interface texts of the filter and sort choices, in the current language.
    static QString label(TaskFilter filter);
    static QString label(TaskSort sort);

    explicit ViewState(QObject* parent = nullptr);

    // The project open in the project page.
    const std::optional<QString>& selectedProjectId() const { return m_selectedProjectId(); }
    void setSelectedProjectId(std::optional<QString> projectId);
    // The task open in the task inspector.
    const std::optional<QString>& selectedTaskId() const { return m_selectedTaskId(); }
    void setSelectedTaskId(std::optional<QString> taskId);
    // The multi-selection for bulk actions.
    const QSet<QString>& selectedTaskIds() const { return m_selectedTaskIds(); }
    void setSelectedTaskIds(QSet<QString> taskIds);
    // Adds the task to the multi-selection, or takes it out when it is in.
    void toggleSelection(const QString& taskId);
    const SidebarSelection& sidebarSelection() const { return m_sidebarSelection(); }
    void setSidebarSelection(SidebarSelection selection);
    // Set by the invoice requests; the invoice composer applies it once and sets it back to none.
    const std::optional<InvoiceContext>& pendingInvoiceContext() const { return m_pendingInvoiceContext(); }
    void setPendingInvoiceContext(std::optional<InvoiceContext> context);
    TaskFilter taskFilter() const { return m_taskFilter(); }
    void setTaskFilter(TaskFilter filter);
    TaskSort taskSort() const { return m_taskSort(); }
    void setTaskSort(TaskSort sort);

signals:
    void selectedProjectIdChanged();
    void selectedTaskIdChanged();
    void selectedTaskIdsChanged();
    void sidebarSelectionChanged();
    void pendingInvoiceContextChanged();
    void taskFilterChanged();
    void taskSortChanged();

private:
    template <typename T>
    using Value = Published<ViewState, T>;

    Value<std::optional<QString>> m_selectedProjectId{this, &ViewState::selectedProjectIdChanged};
    Value<std::optional<QString>> m_selectedTaskId{this, &ViewState::selectedTaskIdChanged};
    Value<QSet<QString>> m_selectedTaskIds{this, &ViewState::selectedTaskIdsChanged};
    Value<SidebarSelection> m_sidebarSelection{this, &ViewState::sidebarSelectionChanged,
                                               SidebarSelection::project()};
    Value<std::optional<InvoiceContext>> m_pendingInvoiceContext{this,
                                                                 &ViewState::pendingInvoiceContextChanged};
    Value<TaskFilter> m_taskFilter{this, &ViewState::taskFilterChanged, TaskFilter::all};
    Value<TaskSort> m_taskSort{this, &ViewState::taskSortChanged, TaskSort::manual};
};

size_t qHash(const ViewState::SidebarSelection& selection, size_t seed = 0);

template <>
struct RawValues<ViewState::TaskFilter>
{
    static constexpr std::array table{
        std::pair{ViewState::TaskFilter::all, "all"},
        std::pair{ViewState::TaskFilter::active, "active"},
        std::pair{ViewState::TaskFilter::done, "done"},
        std::pair{ViewState::TaskFilter::archived, "archived"},
    };
};

template <>
struct RawValues<ViewState::TaskSort>
{
    static constexpr std::array table{
        std::pair{ViewState::TaskSort::manual, "manual"},
        std::pair{ViewState::TaskSort::createdDesc, "createdDesc"},
        std::pair{ViewState::TaskSort::priorityDesc, "priorityDesc"},
        std::pair{ViewState::TaskSort::dueAsc, "dueAsc"},
        std::pair{ViewState::TaskSort::trackedDesc, "trackedDesc"},
        std::pair{ViewState::TaskSort::alpha, "alpha"},
    };
};
