/*
 * Ties a day of calendar events to the signed-in account and turns the ticked ones into time
 * entries. The importer's dayStarted clears the ticks and each eventsChanged adds those of the
 * newly read files, so the two must arrive in that order. Ticks, destinations and logged marks are
 * held by event id, apart from the events themselves, which stay in the importer. runImport()
 * tests each event again against the clock and the logged ids before it writes. The constructor
 * sets the day but reads nothing; reading starts with reload().
 */
#include "calendar/CalendarImportSession.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "calendar/CalendarImport.h"
#include "calendar/ImportedEvents.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/DoorWrite.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

using namespace Qt::StringLiterals;

namespace {

TaskInsert newTaskRow(const QString& userId, const QString& projectId, const CalendarEventDraft& event)
{
    TaskInsert insert;
    insert.user_id = userId;
    insert.project_id = projectId;
    insert.title = event.title;
    insert.priority = TaskPriority::medium;
    insert.description = event.notes;
    return insert;
}

} // namespace

CalendarImportSession::CalendarImportSession(AppStore& store, AuthStore& auth, CalendarImporter* importer,
                                             QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth), m_importer(importer)
{
    m_importer->setParent(this);
    // today() asks the importer for its zone, so m_importer must be set by now.
    m_day = today();
    m_userId = auth.userId();
    if (m_userId)
        m_loggedIds = ImportedEvents::of(*m_userId);
    connect(&auth, &AuthStore::userIdChanged, this, &CalendarImportSession::followAccount);
    connect(m_importer, &CalendarImporter::authStateChanged, this, &CalendarImportSession::changed);
    connect(m_importer, &CalendarImporter::loadingChanged, this, &CalendarImportSession::changed);
    connect(m_importer, &CalendarImporter::stillBeingReadChanged, this, &CalendarImportSession::changed);
    connect(m_importer, &CalendarImporter::dayStarted, this, &CalendarImportSession::startDay);
    connect(m_importer, &CalendarImporter::eventsChanged, this, &CalendarImportSession::autoselect);
}

QDate CalendarImportSession::today() const
{
    // The date is taken in the importer's zone, the one its days begin in; near midnight the
    // system's date could be a different one.
    return Clock::now().toTimeZone(m_importer->zone()).date();
}

void CalendarImportSession::shift(int days)
{
    const QDate moved = m_day.addDays(days);
    // addDays() gives an invalid date beyond the range of QDate; the day shown then stays and
    // nothing is reloaded.
    if (!moved.isValid())
        return;
    m_day = moved;
    reload();
}

void CalendarImportSession::goToToday()
{
    m_day = today();
    reload();
}

void CalendarImportSession::reload()
{
    m_importer->load(m_day);
}

void CalendarImportSession::followAccount()
{
    // The signal alone does not prove a change: with the same id the user's ticks and destinations
    // are kept.
    if (m_auth.userId() == m_userId)
        return;
    // Ticks, destinations and logged events were the other account's: its
    // projects and tasks are not this one's.
    m_userId = m_auth.userId();
    m_loggedIds = m_userId ? ImportedEvents::of(*m_userId) : QSet<QString>();
    m_selectedIds.clear();
    // Emptied before the reload, because autoselect() makes no new proposal for an event that
    // still has a destination.
    m_destinations.clear();
    m_imported = 0;
    emit changed();
    reload();
}

QSet<QString> CalendarImportSession::finishedNotLogged() const
{
    QSet<QString> ids;
    for (const CalendarEventDraft& event : m_importer->events()) {
        if (isOver(event) && !m_loggedIds.contains(event.id))
            ids.insert(event.id);
    }
    return ids;
}

// Leaves m_destinations alone, so a destination chosen for an event survives a reload or a visit
// to another day. No changed() is needed here: the importer publishes right after dayStarted, and
// autoselect() emits it.
void CalendarImportSession::startDay()
{
    m_selectedIds.clear();
    m_seenIds.clear();
    m_imported = 0;
}

void CalendarImportSession::autoselect()
{
    // Gathered once for the whole pass, since allTasks() builds a new list at each call.
    const QList<TaskItem> tasks = allTasks();
    for (const CalendarEventDraft& event : m_importer->events()) {
        // Each event once a day read: the ticks made meanwhile stay as the other files join.
        if (m_seenIds.contains(event.id))
            continue;
        // Marked before anything is decided, so an event the user unticks is not ticked again when
        // the next file's events arrive.
        m_seenIds.insert(event.id);
        if (isOver(event) && !m_loggedIds.contains(event.id))
            m_selectedIds.insert(event.id);
        // A destination set by the user or proposed earlier wins over a new proposal.
        if (m_destinations.contains(event.id))
            continue;
        if (const std::optional<CalendarDestination> proposal = CalendarImport::defaultDestination(
                event.title, tasks, m_store.account().projects(), m_store.view().selectedProjectId()))
            m_destinations.insert(event.id, *proposal);
    }
    emit changed();
}

bool CalendarImportSession::isOver(const CalendarEventDraft& event) const
{
    return event.end <= Clock::now();
}

void CalendarImportSession::toggle(const QString& eventId)
{
    // remove() returns false when the id was not ticked, and that is the case in which it must be
    // added.
    if (!m_selectedIds.remove(eventId))
        m_selectedIds.insert(eventId);
    emit changed();
}

void CalendarImportSession::selectAll()
{
    // Replaces the ticks instead of adding to them: a tick on an event that is unfinished or
    // already logged is dropped.
    m_selectedIds = finishedNotLogged();
    emit changed();
}

void CalendarImportSession::selectNone()
{
    m_selectedIds.clear();
    emit changed();
}

qint64 CalendarImportSession::totalSelectedSeconds() const
{
    qint64 total = 0;
    // Walks the events shown rather than the ticks, so a ticked id that is not among them adds
    // nothing.
    for (const CalendarEventDraft& event : m_importer->events()) {
        if (m_selectedIds.contains(event.id))
            total += event.durationSeconds;
    }
    return total;
}

std::optional<CalendarDestination> CalendarImportSession::destination(const QString& eventId) const
{
    const auto found = m_destinations.constFind(eventId);
    if (found == m_destinations.cend())
        return std::nullopt;
    return *found;
}

void CalendarImportSession::setDestination(const QString& eventId, const CalendarDestination& destination)
{
    m_destinations.insert(eventId, destination);
    emit changed();
}

// Resolves the ids against the store at each call, so a renamed task or project shows its present
// name. An existing task that is no longer in the store falls through to the same text as no
// destination at all.
QString CalendarImportSession::destinationLabel(const std::optional<CalendarDestination>& destination) const
{
    const QString lang = Loc::currentCode();
    const auto projectName = [this](const QString& projectId) {
        for (const Project& project : m_store.account().projects()) {
            if (project.id == projectId)
                return project.name;
        }
        return QString();
    };
    if (destination && destination->kind == CalendarDestination::Kind::newTask) {
        return TextFill::printfStyle(calendarImportText(u"calNewTaskIn"_s, lang),
                                     {projectName(destination->id)});
    }
    if (destination) {
        for (const TaskItem& task : allTasks()) {
            if (task.id != destination->id)
                continue;
            const QString project = projectName(task.project_id);
            return project.isEmpty() ? task.title : task.title + u" · "_s + project;
        }
    }
    return calendarImportText(u"pickATask"_s, lang);
}

QList<Project> CalendarImportSession::activeProjects() const
{
    QList<Project> open;
    for (const Project& project : m_store.account().projects()) {
        if (project.status != ProjectStatus::archived)
            open.append(project);
    }
    return open;
}

QList<TaskItem> CalendarImportSession::allTasks() const
{
    QList<TaskItem> tasks;
    for (const QList<TaskItem>& list : m_store.tasks().tasksByProject())
        tasks.append(list);
    return tasks;
}

// Handles the events one after another: finds or creates the task, logs the entry, then marks the
// event. After each co_await the session may be gone or another account signed in, so both guards
// are tested before a member is touched again. An event that fails is passed over and the run goes
// on with the next.
QCoro::Task<void> CalendarImportSession::runImport()
{
    const Alive alive(this, &m_auth);
    const SameAccount account(m_auth);
    // A run that ends early, another account signed in meanwhile, leaves the
    // screen usable again.
    const auto stopped = [&]() {
        // The early exits also come here when the session was destroyed, so its members may be
        // used only if it still lives.
        if (alive) {
            m_importing = false;
            emit changed();
        }
    };
    m_importing = true;
    m_imported = 0;
    emit changed();
    // Read once, so an event that ends while the run waits for the server is not taken in halfway.
    const QDateTime now = Clock::now();
    // Tasks made in this run, by project and lower-case title. Two ticked events "Standup" and
    // "standup" bound for project p1 share the key "p1|standup": the first creates the task, the
    // second logs onto it.
    QHash<QString, TaskItem> created;
    // A copy, because the importer may replace its list during a wait. The ticks are read live
    // instead, so an event unticked before its turn is skipped.
    const QList<CalendarEventDraft> events = m_importer->events();

    for (const CalendarEventDraft& event : events) {
        if (!m_selectedIds.contains(event.id) || event.end > now || m_loggedIds.contains(event.id))
            continue;
        const std::optional<CalendarDestination> target = destination(event.id);
        if (!target)
            continue;

        std::optional<TaskItem> task;
        if (target->kind == CalendarDestination::Kind::existingTask) {
            for (const TaskItem& candidate : allTasks()) {
                if (candidate.id == target->id) {
                    task = candidate;
                    break;
                }
            }
        } else {
            const QString key = target->id + u'|' + event.title.toLower();
            if (created.contains(key)) {
                task = created.value(key);
            } else {
                const std::optional<QString> token = co_await m_auth.validToken(30);
                if (!alive || !account) {
                    stopped();
                    co_return;
                }
                const std::optional<QString> userId = m_auth.userId();
                if (!token || !userId)
                    continue;
                const auto send = [token = *token, insert = newTaskRow(*userId, target->id, event)] {
                    return Supabase::shared().insert<TaskItem>(u"tasks"_s, token, insert);
                };
                // The failure is kept as text and reported after the guards below, since m_store
                // may be used only once they have passed.
                QString failure;
                QList<TaskItem> rows;
                try {
                    rows = co_await DoorWrite::tasks(m_store, m_auth, send);
                } catch (...) {
                    failure = StoreTexts::failure(StoreTexts::createTaskFailed());
                }
                if (!alive || !account) {
                    stopped();
                    co_return;
                }
                if (!failure.isEmpty()) {
                    m_store.setLastError(failure);
                    continue;
                }
                if (rows.isEmpty())
                    continue;
                task = rows.first();
                created.insert(key, *task);
            }
        }
        // Reached without a task when the chosen existing task is no longer in the store.
        if (!task)
            continue;

        const bool logged =
            co_await m_store.entries().logCalendarEvent(*task, event.start, event.end, m_auth);
        if (!alive || !account) {
            stopped();
            co_return;
        }
        if (!logged)
            continue;
        ++m_imported;
        // Marked only once the entry is logged, so a failed event can be imported again. The set
        // serves this screen, ImportedEvents the later ones of the same account.
        m_loggedIds.insert(event.id);
        if (const std::optional<QString>& userId = m_auth.userId())
            ImportedEvents::remember(*userId, event.id);
        emit changed();
    }
    // Clears the ticks of skipped and failed events too. No wait lies between the last guard and
    // this line, so the session still lives.
    m_selectedIds.clear();
    stopped();
}

#include "moc_CalendarImportSession.cpp"
