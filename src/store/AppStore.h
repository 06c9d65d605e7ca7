#pragma once

#include "backend/QueryItems.h"
#include "backend/RealtimeClient.h"
#include "records/Client.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/JSONValue.h"
#include "records/Profile.h"
#include "records/Project.h"
#include "records/RawEnum.h"
#include "records/TaskItem.h"
#include "records/Team.h"
#include "records/TimeEntry.h"
#include "records/Trip.h"
#include "store/Published.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AuthStore;
class TimerStore;

// The one in-memory model of the signed-in user's data and of the
// presentation state that the windows share. Everything lives on the main
// thread. The operations are spread over the AppStore*.cpp files by area.
class AppStore : public QObject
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

    // Tasks and pool projects already billed on invoices that are not void.
    struct PriorBilling
    {
        QSet<QString> tasks;
        QSet<QString> poolProjects;

        friend bool operator==(const PriorBilling&, const PriorBilling&) = default;
    };

    enum class TaskFilter { all, active, done, archived };
    enum class TaskSort { manual, createdDesc, priorityDesc, dueAsc, trackedDesc, alpha };

    explicit AppStore(QObject* parent = nullptr);
    ~AppStore() override;

    template <typename T>
    using Value = Published<AppStore, T>;

    // Each published value below emits its `<value>Changed()` signal after
    // every assignment, also of an equal value.

    Value<QList<Project>> projects{this, &AppStore::projectsChanged};
    Value<QHash<QString, QList<TaskItem>>> tasksByProject{this, &AppStore::announceTaskLists};
    Value<QHash<QString, QList<TimeEntry>>> entriesByTask{this, &AppStore::entriesByTaskChanged};
    Value<QList<Team>> teams{this, &AppStore::teamsChanged};
    Value<QHash<QString, QList<TeamMember>>> membersByTeam{this, &AppStore::membersByTeamChanged};
    Value<QList<TimeEntry>> recentEntries{this, &AppStore::recentEntriesChanged};
    Value<QList<InvoiceTemplate>> invoiceTemplates{this, &AppStore::invoiceTemplatesChanged};
    Value<QList<Invoice>> invoices{this, &AppStore::invoicesChanged};
    Value<QList<Client>> clients{this, &AppStore::clientsChanged};
    Value<QList<Client>> allClients{this, &AppStore::allClientsChanged};
    Value<QList<Trip>> trips{this, &AppStore::tripsChanged};
    Value<bool> tripsReady{this, &AppStore::tripsReadyChanged, false};
    Value<std::optional<QString>> tripsError{this, &AppStore::tripsErrorChanged};
    Value<QSet<QString>> billedTripIds{this, &AppStore::billedTripIdsChanged};
    Value<bool> billedTripsReady{this, &AppStore::billedTripsReadyChanged, false};
    Value<std::optional<QString>> billedTripsError{this, &AppStore::billedTripsErrorChanged};
    Value<QHash<QString, QString>> tripRoutes{this, &AppStore::tripRoutesChanged};
    Value<QSet<QString>> billedEntryIds{this, &AppStore::billedEntryIdsChanged};
    Value<PriorBilling> priorBilling{this, &AppStore::priorBillingChanged};
    Value<bool> priorBillingReady{this, &AppStore::priorBillingReadyChanged, false};
    Value<std::optional<QString>> priorBillingError{this, &AppStore::priorBillingErrorChanged};
    Value<QList<TimeEntry>> unbilledEntries{this, &AppStore::unbilledEntriesChanged};
    Value<bool> unbilledReady{this, &AppStore::unbilledReadyChanged, false};
    Value<std::optional<QString>> unbilledError{this, &AppStore::unbilledErrorChanged};
    Value<std::optional<Profile>> profile{this, &AppStore::profileChanged};
    Value<std::optional<QString>> currentUserId{this, &AppStore::currentUserIdChanged};
    Value<std::optional<QString>> selectedProjectId{this, &AppStore::selectedProjectIdChanged};
    Value<std::optional<QString>> selectedTaskId{this, &AppStore::selectedTaskIdChanged};
    Value<std::optional<QString>> lastError{this, &AppStore::lastErrorChanged};
    Value<bool> isLoading{this, &AppStore::isLoadingChanged, false};
    Value<std::optional<QDateTime>> lastRefreshedAt{this, &AppStore::lastRefreshedAtChanged};
    Value<QSet<QString>> savingTaskIds{this, &AppStore::savingTaskIdsChanged};
    Value<bool> realtimeConnected{this, &AppStore::realtimeConnectedChanged, false};
    Value<QSet<QString>> selectedTaskIds{this, &AppStore::selectedTaskIdsChanged};
    Value<SidebarSelection> sidebarSelection{this, &AppStore::sidebarSelectionChanged,
                                             SidebarSelection::project()};
    Value<std::optional<InvoiceContext>> pendingInvoiceContext{this, &AppStore::pendingInvoiceContextChanged};
    Value<TaskFilter> taskFilter{this, &AppStore::taskFilterChanged, TaskFilter::all};
    Value<TaskSort> taskSort{this, &AppStore::taskSortChanged, TaskSort::manual};
    Value<std::optional<QString>> aiProgress{this, &AppStore::aiProgressChanged};

    // The store's realtime feed client, made with the store and never replaced.
    RealtimeClient& realtime() { return m_realtime; }

    // The running timer's view model; held weakly, handed over by the application.
    QPointer<TimerStore> timerStore;
    // The session that started live sync; held weakly.
    QPointer<AuthStore> syncAuth;

    // --- Task lists, task writes and the running timer

    // A new row of "time_entries": a stopped timer or time logged by hand.
    struct TimeEntryInsert
    {
        QString user_id;
        QString task_id;
        QString project_id;
        QString started_at;
        QString ended_at;
        qint64 duration_seconds = 0;
        QString logged_by_user_id;
        std::optional<QString> logged_by_email; // left out when absent

        QJsonObject toJson() const;
    };

    // A new row of "tasks"; absent values are left out.
    struct TaskInsert
    {
        QString user_id;
        QString project_id;
        QString title;
        TaskPriority priority = TaskPriority::medium;
        std::optional<QString> description;
        std::optional<double> hourly_rate;
        std::optional<double> total_price;
        std::optional<Billing> billing;
        std::optional<QString> due_date;

        QJsonObject toJson() const;
    };

    // A change of a task's texts; only the present fields are sent.
    struct TaskPatch
    {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<TaskPriority> priority;
        std::optional<QString> due_date;

        QJsonObject toJson() const;
    };

    struct TaskStatusPatch
    {
        TaskStatus status = TaskStatus::notStarted;

        QJsonObject toJson() const;
    };

    // Replaces the whole "attachments" column.
    struct TaskAttachmentsPatch
    {
        TaskAttachments attachments;

        QJsonObject toJson() const;
    };

    struct TaskMovePatch
    {
        QString project_id;

        QJsonObject toJson() const;
    };

    // Starts a timer: the start time and "in_progress".
    struct StartTimerPatch
    {
        QString started_at;

        QJsonObject toJson() const;
    };

    // Ends a timer: clears the start time (sent as null) and writes the new total.
    struct StopTimerPatch
    {
        TaskStatus status = TaskStatus::notStarted;
        qint64 time_spent_seconds = 0;

        QJsonObject toJson() const;
    };

    // Puts a stopped timer back with its start time and its earlier total.
    struct TimerRestorePatch
    {
        QString started_at;
        qint64 time_spent_seconds = 0;

        QJsonObject toJson() const;
    };

    // The interface texts of the filter and sort choices, in the current language.
    static QString label(TaskFilter filter);
    static QString label(TaskSort sort);

    // A time as the store writes it: UTC, whole seconds, "Z" ("2026-12-13T06:49:19Z").
    static QString timestampText(const QDateTime& time);

    // The task whose timer runs, of any owner; of several, the latest started.
    std::optional<TaskItem> runningTask() const;
    void toggleSelection(const QString& taskId);
    // The visible list of a project under taskFilter and taskSort; with the
    // filter "all", completed tasks come last.
    QList<TaskItem> filteredSortedTasks(const QString& projectId) const;
    // The open task before (-1) or after (+1) `task` in its project's visible
    // list, wrapping around; the first open task when `task` is not among them.
    std::optional<TaskItem> neighborTask(const TaskItem& task, int direction) const;
    // The one way a row returned by the backend re-enters the lists: replaces
    // the task of the same id in its project's list, else puts it first there.
    // Callers that move a task between projects remove the old copy themselves.
    void replaceTask(const TaskItem& task);
    // Binds timerStore, when there is one, to runningTask(). Every assignment
    // of tasksByProject does this before it tells of the change.
    void rebindTimer();

    // Writes each listed task's place in the manual order (its index) into its
    // attachments, one request per task; failures leave that task as it was.
    QCoro::Task<void> reorderTasks(QString projectId, QStringList orderedIds, AuthStore& auth);

    QCoro::Task<void> setTaskStatus(TaskItem task, TaskStatus status, AuthStore& auth);
    QCoro::Task<void> updateTaskCategory(TaskItem task, TaskCategory category, AuthStore& auth);
    QCoro::Task<void> updateTaskSubtasks(TaskItem task, QList<Subtask> subtasks, AuthStore& auth);
    QCoro::Task<void> updateTaskAssignees(TaskItem task, QList<TaskAssignee> assignees, AuthStore& auth);
    QCoro::Task<void> deleteTask(TaskItem task, AuthStore& auth);

    QCoro::Task<void> bulkUpdateStatus(QSet<QString> taskIds, TaskStatus status, AuthStore& auth);
    QCoro::Task<void> bulkDelete(QSet<QString> taskIds, AuthStore& auth);
    QCoro::Task<void> bulkMoveToProject(QSet<QString> taskIds, QString projectId, AuthStore& auth);

    // The task's row with its timer running, or none when nothing was started.
    QCoro::Task<std::optional<TaskItem>> startTimer(TaskItem task, AuthStore& auth);
    // The task's row after the stop, or none when no stop took place.
    QCoro::Task<std::optional<TaskItem>> stopTimer(TaskItem task, AuthStore& auth);
    // The row of one task, or none; throws what the backend client throws.
    QCoro::Task<std::optional<TaskItem>> fetchTask(QString taskId, QString token);
    // Matches the task's row only while it runs with that start time.
    static QueryItems claimQuery(const QString& taskId, const QString& startedAt);
    // The start time to compare with "eq.", or none when it cannot be compared exactly.
    static std::optional<QString> timestampFilterValue(const QString& startedAt);

    // ---- Time entries, logged time, trips, onboarding, invoice composer and helpers

    // Puts a new or changed time entry into `entriesByTask` and `recentEntries`
    // (at most 50): replaced in place when its id is there, else put in front;
    // an entry moved to another task leaves its old task's list.
    void appendEntryLocally(const TimeEntry& entry);

    // Inserts or replaces a trip, keeping `trips` newest start first (then
    // larger id first), and caches or drops its route.
    void upsertTripLocally(const Trip& trip);
    // Drops the trip from `trips`, `tripRoutes` and `billedTripIds`.
    void removeTripLocally(const QString& tripId);
    // Every trip of the user without its route; failures go to `tripsError`.
    QCoro::Task<void> loadTrips(AuthStore& auth);
    // The ids of the trips linked to an invoice; failures go to `billedTripsError`.
    QCoro::Task<void> reloadBilledTrips(AuthStore& auth);

    // Whether the signed-in user administers the project: its owner, a
    // personal project, or the owner of its team.
    bool isProjectAdmin(const Project& project) const;

    // A task's time entries, newest end first, at most 200.
    QCoro::Task<void> fetchEntries(QString taskId, AuthStore& auth);
    // Changes an entry's start and end, then sets its task's total to the
    // sum of the task's entries on the backend.
    QCoro::Task<void> updateEntry(TimeEntry entry, QDateTime startedAt, QDateTime endedAt, AuthStore& auth);
    QCoro::Task<void> deleteEntry(TimeEntry entry, AuthStore& auth);
    // Logs `minutes` that end now and adds them to the task's total. Minutes
    // that are not finite, not above 0 or above a year are refused in `lastError`.
    QCoro::Task<void> logManualMinutes(TaskItem task, double minutes, AuthStore& auth);
    // Logs the span of a calendar event; true when the entry was stored.
    QCoro::Task<bool> logCalendarEvent(TaskItem task, QDateTime start, QDateTime end, AuthStore& auth);
    // Why `minutes` cannot be logged by hand, or none when they can.
    static std::optional<QString> loggableMinutesProblem(double minutes);

    // The whole row of one trip, route included; none when it is gone.
    QCoro::Task<std::optional<Trip>> fetchTrip(QString tripId, AuthStore& auth);
    // The open trip that changed in the last 30 minutes and started last.
    std::optional<Trip> tripInProgress() const;
    static constexpr int tripActivityWindowSeconds = 1800;
    // Inserts one after the other; the trips created, or none when no trip
    // was created. A failed insert ends the run.
    QCoro::Task<std::optional<QList<Trip>>> createTrips(QList<TripInsert> inserts, AuthStore& auth);
    // The changed trip, or none (an empty patch sends nothing).
    QCoro::Task<std::optional<Trip>> updateTrip(QString tripId, TripPatch patch, AuthStore& auth);
    QCoro::Task<bool> deleteTrip(QString tripId, AuthStore& auth);
    // Re-checks whether one trip is linked to an invoice; failures change nothing.
    QCoro::Task<void> refreshTripBilled(QString tripId, AuthStore& auth);

    // The body of the onboarding write of the profile row.
    struct OnboardingPatch
    {
        std::optional<QString> display_name; // left out when absent or empty
        QString language;
        std::optional<double> default_hourly_rate;
        QString currency;
        std::optional<JSONValue::Object> onboarding;
        bool onboarding_complete = true;
        std::optional<QString> timezone;

        QJsonObject toJson() const;
    };
    // A profile change from the settings or the sign-in screen; absent fields are left out.
    struct ProfilePatch
    {
        std::optional<QString> display_name;
        std::optional<double> default_hourly_rate;
        std::optional<QString> currency;
        std::optional<QString> language;

        QJsonObject toJson() const;
    };
    // Writes the answers kept from a sign-up that needed confirmation, then
    // reloads; the kept answers are forgotten only after a successful write.
    QCoro::Task<void> applyPendingOnboarding(AuthStore& auth);
    // Gives a profile without a display name one and marks it onboarded.
    QCoro::Task<void> ensureOnboarded(AuthStore& auth);
    // The stored onboarding record with every answer written over it as a text.
    static JSONValue::Object onboardingObject(const JSONValue::Object& stored,
                                              const QMap<QString, QString>& answers);
    // The name for a profile without one: the browser sign-in's guess, else
    // the e-mail address before the "@", else "Vornelo".
    static QString onboardingDisplayName(const std::optional<QString>& nameGuess,
                                         const std::optional<QString>& email);

    // Asks the main window to open the invoice composer, proposing the
    // oldest unbilled time of the projects as the start of the period.
    void openInvoiceComposerForProjectIds(const QStringList& projectIds);
    // The same for some tasks: their projects, limited to those tasks.
    void openInvoiceComposerForTaskIds(const QStringList& taskIds);
    // The moment of the project's oldest unbilled time, or none.
    std::optional<QDateTime> smartInvoiceStartDate(const QString& projectId) const;

    // Vocabulary for speech recognition: project names (newest first), active
    // client names, then open task titles (newest first); at most 100, cleaned.
    QStringList transcriptionNameHints() const;
    static QStringList transcriptionNameHints(const QList<Project>& projects, const QList<Client>& clients,
                                              const QList<TaskItem>& tasks);
    // The meaningful words of a title: lower case, at least three
    // characters, no common English filler words.
    static QSet<QString> tokens(const QString& text);
    // The tasks whose title resembles `wantedTitle` (similarity 0.6 or more), in list order.
    static QList<TaskItem> titleCandidates(const QString& wantedTitle, const QList<TaskItem>& tasks);
    struct Estimate
    {
        // "30m" under an hour, else "2.5h".
        static QString formatHours(double hours);
    };

    // ---- Full reload, teams, invoices, templates, clients, billed work and live sync

    // Replaces the picture of the user's data with a fresh one: profile,
    // projects, visible tasks and the last 30 days of time entries (kept only
    // when all four reads succeed), then teams, then invoices, templates,
    // billed work, clients and trips. Failures go to `lastError`.
    QCoro::Task<void> refreshAll(AuthStore& auth);
    // The time-entry read of a reload: entries that ended at or after `since`.
    static QueryItems recentEntriesQuery(const QString& since);

    QCoro::Task<void> loadTeams(AuthStore& auth);
    // Whether the signed-in user may see the task, looked up in `projects`
    // when given, else in the store's projects.
    bool canSeeTask(const TaskItem& task, const QList<Project>* projects = nullptr) const;
    // Also reloads the billed work after a successful read.
    QCoro::Task<void> loadInvoices(AuthStore& auth);
    QCoro::Task<void> loadInvoiceTemplates(AuthStore& auth);
    static const QueryItems& invoiceTemplatesQuery();
    QCoro::Task<void> loadClients(AuthStore& auth);

    // What was billed before, as the backend's embedded rows give it.
    struct BilledInvoiceStub
    {
        static constexpr const char* recordName = "BilledInvoiceStub";
        QString status;
        static BilledInvoiceStub fromJson(const QJsonValue& json);
    };
    struct BilledTaskStub
    {
        static constexpr const char* recordName = "BilledTaskStub";
        std::optional<QString> project_id;
        std::optional<JSONValue> billing; // raw: only its "model" is looked at
        static BilledTaskStub fromJson(const QJsonValue& json);
    };
    // A row of "invoice_entries": a time entry on an invoice.
    struct BilledEntryRow
    {
        struct Entry
        {
            static constexpr const char* recordName = "BilledEntryRow.Entry";
            std::optional<QString> task_id;
            std::optional<BilledTaskStub> task;
            static Entry fromJson(const QJsonValue& json);
        };
        static constexpr const char* recordName = "BilledEntryRow";
        QString time_entry_id;
        std::optional<BilledInvoiceStub> invoice;
        std::optional<Entry> entry;
        static BilledEntryRow fromJson(const QJsonValue& json);
    };
    // A row of "invoice_lines" that bills a task or a project's pool.
    struct BilledLineRow
    {
        static constexpr const char* recordName = "BilledLineRow";
        std::optional<QString> task_id;
        std::optional<QString> pool_project_id;
        std::optional<BilledTaskStub> task;
        std::optional<BilledInvoiceStub> invoice;
        static BilledLineRow fromJson(const QJsonValue& json);
    };
    struct BillingState
    {
        QSet<QString> reserved; // every billed time entry, void invoices included
        PriorBilling prior;     // only what non-void invoices bill
    };
    static BillingState billingState(const QList<BilledEntryRow>& entries, const QList<BilledLineRow>& lines);
    // The backend has no "invoice_lines.pool_project_id" column.
    static bool isMissingPoolColumn(const std::exception_ptr& error);

    // Replaces `billedEntryIds` and `priorBilling`, and reloads the unbilled
    // entries and the billed trips beside them.
    QCoro::Task<void> reloadBilledEntrySet(AuthStore& auth);
    QCoro::Task<void> loadUnbilledEntries(AuthStore& auth);
    // Billed task and pool lines; read again without the pool column on an
    // older backend. Throws what the backend client throws.
    QCoro::Task<QList<BilledLineRow>> loadBilledLines(QString token);

    // Follows the user's rows through the realtime feed, with a safety poll
    // that reloads when the data is 20 s old with the feed down, or 120 s
    // old with it up. Again for the same user keeps connection and poll.
    QCoro::Task<void> startSync(AuthStore& auth);
    void stopSync();
    void applyRealtimeChange(const RealtimeClient::Change& change);
    bool isSafetyPollRunning() const { return m_safetyPoll != nullptr; }
    // The pause between two checks of the safety poll; tests shorten it.
    void setSafetyPollInterval(std::chrono::milliseconds interval) { m_safetyPollInterval = interval; }

signals:
    void projectsChanged();
    void tasksByProjectChanged();
    void entriesByTaskChanged();
    void teamsChanged();
    void membersByTeamChanged();
    void recentEntriesChanged();
    void invoiceTemplatesChanged();
    void invoicesChanged();
    void clientsChanged();
    void allClientsChanged();
    void tripsChanged();
    void tripsReadyChanged();
    void tripsErrorChanged();
    void billedTripIdsChanged();
    void billedTripsReadyChanged();
    void billedTripsErrorChanged();
    void tripRoutesChanged();
    void billedEntryIdsChanged();
    void priorBillingChanged();
    void priorBillingReadyChanged();
    void priorBillingErrorChanged();
    void unbilledEntriesChanged();
    void unbilledReadyChanged();
    void unbilledErrorChanged();
    void profileChanged();
    void currentUserIdChanged();
    void selectedProjectIdChanged();
    void selectedTaskIdChanged();
    void lastErrorChanged();
    void isLoadingChanged();
    void lastRefreshedAtChanged();
    void savingTaskIdsChanged();
    void realtimeConnectedChanged();
    void selectedTaskIdsChanged();
    void sidebarSelectionChanged();
    void pendingInvoiceContextChanged();
    void taskFilterChanged();
    void taskSortChanged();
    void aiProgressChanged();

private:
    // Re-binds the timer, then tells of the new lists.
    void announceTaskLists();

    // --- Task writes and the running timer
    enum class StatusWrite { written, blocked, failed };
    // Writes the status only where no timer runs on the row.
    QCoro::Task<StatusWrite> writeStatus(TaskItem task, TaskStatus status, AuthStore& auth);
    QCoro::Task<void> writeAttachments(TaskItem task, TaskAttachments attachments, QString failurePrefix,
                                       AuthStore& auth);
    // Drops every task with the id from the project's list and assigns the lists.
    void removeTaskLocally(const QString& projectId, const QString& taskId);
    // The stop after its task was marked as saving.
    QCoro::Task<std::optional<TaskItem>> stopMarkedTimer(TaskItem task, QString token, QString userId,
                                                         std::optional<QString> email);
    // Puts a stopped timer back after its entry could not be written.
    QCoro::Task<void> restoreTimer(QString taskId, QString startedAt, qint64 totalBefore, QString token);
    // Moves one task to the project and applies the row that comes back.
    QCoro::Task<void> moveTask(QString taskId, QString projectId, QString token);
    // Sends the task's whole attachments and applies the row that comes back; throws on failure.
    QCoro::Task<void> sendAttachments(QString taskId, TaskAttachments attachments, QString token);
    // One write of the manual order; a failure leaves the task where it was.
    QCoro::Task<void> writePosition(QString taskId, TaskAttachments attachments, QString token);

    // --- Live sync
    class SafetyPoll;
    void startSafetyPoll();
    static QCoro::Task<void> runSafetyPoll(QPointer<AppStore> store, std::shared_ptr<SafetyPoll> poll);
    std::shared_ptr<SafetyPoll> m_safetyPoll; // the running poll, none while sync is stopped
    std::chrono::milliseconds m_safetyPollInterval{20000};

    // --- Time entries, onboarding and the invoice composer
    QCoro::Task<void> recomputeTaskTotal(QString taskId, AuthStore& auth);
    // The onboarding write shared by both onboarding steps; true once written and reloaded.
    QCoro::Task<bool> writeOnboarding(std::optional<QString> displayName, QString language,
                                      std::optional<double> rate, QString currency,
                                      QMap<QString, QString> answers, AuthStore& auth);
    QStringList projectIdsForTaskIds(const QStringList& taskIds) const;
    std::optional<QDateTime> earliestInvoiceStart(const QStringList& projectIds) const;

    RealtimeClient m_realtime;
};

size_t qHash(const AppStore::SidebarSelection& selection, size_t seed = 0);

template <>
struct RawValues<AppStore::TaskFilter>
{
    static constexpr std::array table{
        std::pair{AppStore::TaskFilter::all, "all"},
        std::pair{AppStore::TaskFilter::active, "active"},
        std::pair{AppStore::TaskFilter::done, "done"},
        std::pair{AppStore::TaskFilter::archived, "archived"},
    };
};

template <>
struct RawValues<AppStore::TaskSort>
{
    static constexpr std::array table{
        std::pair{AppStore::TaskSort::manual, "manual"},
        std::pair{AppStore::TaskSort::createdDesc, "createdDesc"},
        std::pair{AppStore::TaskSort::priorityDesc, "priorityDesc"},
        std::pair{AppStore::TaskSort::dueAsc, "dueAsc"},
        std::pair{AppStore::TaskSort::trackedDesc, "trackedDesc"},
        std::pair{AppStore::TaskSort::alpha, "alpha"},
    };
};
