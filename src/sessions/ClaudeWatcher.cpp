/*
 * Reads the coding sessions' logs, cuts them into bursts of work and logs the settled ones as
 * tasks with their time. A single-shot timer drives scan() in a loop, while calls for one session,
 * such as logSession() and logReviewed(), go the same way through unlogged or reviewed bursts, an
 * intent and BurstLogging. What was logged lives in TrackingSettings for each account, as a moment
 * per session. The run lock is held while those logging records are read and changed, and after a
 * wait the coroutines check that their objects still live. attach() has to come before polling can
 * start.
 */
#include "sessions/ClaudeWatcher.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "records/WorkerPools.h"
#include "sessions/BurstLogging.h"
#include "sessions/RunLock.h"
#include "sessions/SessionFiles.h"
#include "sessions/TrackingSettings.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/CheckedInsert.h"
#include "store/DoorWrite.h"
#include "store/ProjectBodies.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "text/FeatureTexts.h"
#include "text/TextFill.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Task titles and descriptions are the rows' own text, written in English.
QString text(const QString& key)
{
    return sessionText(key, u"en"_s);
}

QString projectDescription(const QString& key, const QString& placeholder, const QString& value)
{
    return TextFill::braces(text(key), {{placeholder, value}});
}

// A burst is settled when no later prompt can still join it: a later burst
// follows it, or more than the idle gap has passed since its last prompt.
bool settled(const SessionSegment& burst, bool isLast, qint64 idleGap, const QDateTime& now)
{
    // With a gap of 900 seconds, a last burst that ended 900 seconds ago is still open and one
    // that ended 901 seconds ago is settled. A clock set back makes the difference negative, which
    // keeps the burst open.
    return !isLast || burst.endedAt.secsTo(now) > idleGap;
}

using TrackingSettings::BurstIntent;
using TrackingSettings::LoggedSpan;

// The signed-in user's id, or none.
QString accountOf(const AuthStore* auth)
{
    // An empty string stands for nobody signed in; the code that logs work tests for it before it
    // sends anything.
    return auth ? auth->userId().value_or(QString()) : QString();
}

QSet<QString> projectIdsOf(const AppStore& app)
{
    QSet<QString> ids;
    for (const Project& project : app.account().projects())
        ids.insert(project.id);
    return ids;
}

// What of the session was logged.
std::optional<LoggedSpan> loggedOf(const ParsedSession& session, const QHash<QString, LoggedSpan>& spans)
{
    const auto found = spans.constFind(session.sessionId);
    return found == spans.cend() ? std::nullopt : std::optional(*found);
}

// The session's bursts as the earlier version cut them, under `idleGap`.
QList<SessionSegment> burstsUnder(const ParsedSession& session, qint64 idleGap)
{
    // Without prompts there is nothing to cut between, so the session counts as one burst.
    // adoptBurstKeys() picks a burst out of this list and needs at least one in it.
    if (session.promptsMs.isEmpty())
        return SessionLog::fallbackSingleSegment(session);
    return SessionLog::segment(session.sessionId, session.promptsMs, {}, session.timestampsMs, idleGap);
}

// Turns the burst keys an earlier version stored for the sessions
// ("<id>:seg<index>") into what they say was logged, once: the session's
// work through the last burst so keyed, the bursts cut under the idle gap
// the keys were written under. Read as keys each time instead, they would
// name other bursts once the gap changes, and logged work would be logged again.
void adoptBurstKeys(const QString& account, const QList<ParsedSession>& sessions)
{
    QSet<QString> keys = TrackingSettings::processedKeys(account);
    if (!TrackingSettings::holdsBurstKeys(keys))
        return;
    // setIdleGap() keeps the old gap when it changes the setting while burst keys remain. With
    // none kept, the gap has not changed since, so the one in force is the right one.
    const qint64 idleGap = TrackingSettings::burstKeysGap().value_or(TrackingSettings::effectiveIdleGap());
    QHash<QString, LoggedSpan> spans = TrackingSettings::loggedSpans(account);
    for (const ParsedSession& session : sessions) {
        const QString prefix = session.sessionId + ":seg"_L1;
        // The last burst keyed; one beyond the bursts found counts as the last.
        qint64 last = -1;
        for (const QString& key : std::as_const(keys)) {
            bool ok = false;
            // For session "abc" the prefix is "abc:seg", so "abc:seg2" gives 2. A key whose rest
            // is not a number leaves ok false and is passed over, as is a key of another session.
            const qint64 index = key.startsWith(prefix) ? key.mid(prefix.size()).toLongLong(&ok) : -1;
            if (ok && index > last)
                last = index;
        }
        if (last < 0)
            continue;
        const QList<SessionSegment> bursts = burstsUnder(session, idleGap);
        // The logs may now give fewer bursts than the keys name: with a last key of 5 and 3
        // bursts, min(5, 2) takes the burst at 2, the final one.
        const SessionSegment& keyed = bursts.at(std::min<qint64>(last, bursts.size() - 1));
        // A span already stored is kept, since it was recorded as a moment and may reach further
        // than the keys. The new span has no project and no count of stamps, so stampedBefore()
        // finds nothing for it until more of the session is logged.
        if (!spans.contains(session.sessionId))
            spans.insert(session.sessionId,
                         LoggedSpan{SessionLog::claimedThrough(keyed), QString(), false, {}});
        // A dismissed session is stored under its bare id, which does not start with this prefix,
        // so dismissals survive.
        keys.removeIf([&prefix](const QString& key) { return key.startsWith(prefix); });
    }
    // The spans are stored before the keys are dropped. A stop between the two leaves keys that
    // are adopted again next time, while the reverse order would lose what they said was logged.
    TrackingSettings::setLoggedSpans(account, spans);
    TrackingSettings::setProcessedKeys(account, keys);
    // Keys can remain for sessions that are not in this list, and they still need their old gap to
    // be read. It is dropped only when no burst keys are left.
    if (!TrackingSettings::anyBurstKeys())
        TrackingSettings::setBurstKeysGap(std::nullopt);
}

// Work stamped before what was logged of the session, yet read only after
// that was logged: the clock was set back meanwhile. It is one part of its
// own, numbered after the bursts, whose time counts the gaps between its
// own timestamps; none when it holds no prompt and no time.
std::optional<SessionSegment> stampedBefore(const ParsedSession& session, qint64 burstCount,
                                            const LoggedSpan& span, qint64 idleGap)
{
    // Both the moment and the count of stamps are needed: the first tells what lies before the
    // logged work, the second what had not been read by then.
    if (!span.through || !span.stampsSeen)
        return std::nullopt;
    const qint64 throughMs = span.through->toMSecsSinceEpoch();
    QList<qint64> moments;
    qint64 prompts = 0;
    const LateStamp* opener = nullptr;
    for (const LateStamp& late : session.lateStamps) {
        // With 40 stamps seen, a stamp of order 39 was known when the work was logged and is
        // skipped, while one of order 40 is new. A stamp later than the logged moment is left to
        // SessionLog::after(), so it is not counted twice.
        if (late.order < *span.stampsSeen || late.atMs > throughMs)
            continue;
        moments.append(late.atMs);
        if (!late.prompt)
            continue;
        ++prompts;
        // The earliest prompt by its stamp gives the part its title, whatever the order of
        // reading. Of two with the same stamp the first in the list stays.
        if (!opener || late.atMs < opener->atMs)
            opener = &late;
    }
    // The stamps come in no guaranteed order, and first() and last() below are taken as the start
    // and the end of the part.
    std::sort(moments.begin(), moments.end());
    const qint64 active = SessionLog::computeActive(moments, idleGap);
    if (prompts == 0 && active == 0)
        return std::nullopt;
    SessionSegment part;
    part.sessionId = session.sessionId;
    // One past the index of the last burst, which is how partCount(), spanAfter() and the settled
    // test tell this part from the bursts. With 3 bursts, at 0 to 2, it gets 3, and its fallback
    // title ends in 4.
    part.index = burstCount;
    part.title = opener && opener->text
                     ? *opener->text
                     : sessionText(u"segmentFallbackTitle"_s, u"en"_s) + QString::number(burstCount + 1);
    part.startedAt = QDateTime::fromMSecsSinceEpoch(moments.first(), Qt::UTC);
    part.endedAt = QDateTime::fromMSecsSinceEpoch(moments.last(), Qt::UTC);
    // A part with a prompt counts for at least a minute: 20 active seconds become 60, and 200 stay
    // 200. Without a prompt the measured time stands as it is.
    part.activeSeconds = prompts > 0 ? std::max<qint64>(60, active) : active;
    part.promptCount = prompts;
    return part;
}

// The session's work not logged yet: work stamped before what was logged
// but read after it (first), whole bursts, and the part of a burst that
// went on after what was logged of it. Measured against a moment, not
// against burst numbers, so a new idle gap never makes logged work new again.
QList<SessionSegment> unlogged(const ParsedSession& session, const QList<SessionSegment>& bursts,
                               const std::optional<LoggedSpan>& span, qint64 idleGap)
{
    // A span can hold a chosen project and no moment yet, because logSession() stores the choice
    // before it logs anything. Such a session still has all its bursts to log.
    if (!span || !span->through)
        return bursts;
    QList<SessionSegment> parts =
        SessionLog::after(session, bursts, span->through->toMSecsSinceEpoch(), idleGap);
    // It has to be logged before the others: logging any part marks all stamps read so far as
    // seen, after which stampedBefore() would no longer find this work.
    if (const std::optional<SessionSegment> late = stampedBefore(session, bursts.size(), *span, idleGap))
        parts.prepend(*late);
    return parts;
}

// The number of parts a description counts: the bursts, and one more for
// work stamped before what was logged.
qint64 partCount(const QList<SessionSegment>& bursts, const QList<SessionSegment>& parts)
{
    // Looks at the first part only, because unlogged() puts the late work there. With 3 bursts and
    // a first part of index 3 the count is 4; with a first part of index 1 it stays 3.
    return bursts.size() + (!parts.isEmpty() && parts.first().index >= bursts.size() ? 1 : 0);
}

// What is logged of the session once `part` is, to the project.
LoggedSpan spanAfter(const ParsedSession& session, const std::optional<LoggedSpan>& span,
                     const SessionSegment& part, qint64 burstCount, const QString& projectId, bool chosen)
{
    // Builds on what was logged before, so the result covers the earlier parts too. Nothing is
    // stored here: the caller puts the span into an intent, which records it on completion, or
    // passes it to storeSpan().
    LoggedSpan marked = span.value_or(LoggedSpan{});
    const QDateTime through = SessionLog::claimedThrough(part);
    // Work stamped before what was logged leaves that moment as it is.
    if (part.index < burstCount && (!marked.through || *marked.through < through))
        marked.through = through;
    marked.projectId = projectId;
    marked.chosen = chosen;
    // Counts every stamp read so far, also those of parts not logged yet. Those lie after the
    // moment and are found by it; only stamps read later can count as work stamped before it.
    marked.stampsSeen = session.timestampsMs.size();
    return marked;
}

// Stores what is logged of the session.
void storeSpan(const QString& account, const QString& sessionId, const LoggedSpan& span)
{
    // Reads all the account's spans, changes one and writes them all back, so the caller must hold
    // the run lock or a change made in between would be lost.
    QHash<QString, LoggedSpan> spans = TrackingSettings::loggedSpans(account);
    spans.insert(sessionId, span);
    TrackingSettings::setLoggedSpans(account, spans);
}

// The intent of logging `part` as a task titled `title`, its time ending now.
BurstIntent intentFor(const ParsedSession& session, const SessionSegment& part, const QString& projectId,
                      const QString& title, const QString& description, const LoggedSpan& logged)
{
    BurstIntent intent;
    intent.sessionId = session.sessionId;
    // Both ids are made once and stored with the intent. A later run sends the same rows again
    // under them, which is what keeps a burst from being stored twice.
    intent.taskId = CheckedInsert::newId();
    intent.entryId = CheckedInsert::newId();
    intent.projectId = projectId;
    intent.title = text(u"taskTitlePrefix"_s) + title;
    intent.description = description;
    // Cut to whole seconds in UTC. With 600 active seconds and a clock at 10:00:00.700, the entry
    // runs from 09:50:00 to 10:00:00.
    intent.entryEnd = QDateTime::fromSecsSinceEpoch(Clock::now().toSecsSinceEpoch(), Qt::UTC);
    // The span has the length of the active time, not of the burst from its first to its last
    // stamp. Zero or less makes start and end equal, and BurstLogging then writes the task without
    // a time entry.
    intent.entryStart = intent.entryEnd.addSecs(-std::max<qint64>(0, part.activeSeconds));
    intent.logged = logged;
    return intent;
}

// The project a session's new work goes to: the one chosen for it by hand,
// else its folder's mapping of the moment, when the store holds it; and
// whether it was chosen.
std::optional<std::pair<QString, bool>> projectFor(const ParsedSession& session,
                                                   const std::optional<LoggedSpan>& span,
                                                   const QHash<QString, QString>& mappings,
                                                   const QSet<QString>& projectIds)
{
    // A choice made by hand wins over the folder's mapping, but only while the store holds that
    // project. Otherwise the mapping decides, as if nothing had been chosen.
    if (span && span->chosen && projectIds.contains(span->projectId))
        return std::pair(span->projectId, true);
    const auto mapped = mappings.constFind(session.cwd);
    if (mapped != mappings.cend() && projectIds.contains(*mapped))
        return std::pair(*mapped, false);
    // scan() lists such a session under its folder as pending.
    return std::nullopt;
}

bool holdsProject(const AppStore& app, const QString& projectId)
{
    const QList<Project>& projects = app.account().projects();
    return std::any_of(projects.begin(), projects.end(),
                       [&projectId](const Project& project) { return project.id == projectId; });
}

// Keeps, or stops keeping, that the session's open burst waits to be logged.
void setAwaited(const QString& account, const QString& sessionId, bool awaited)
{
    QSet<QString> sessionIds = TrackingSettings::awaitedSessions(account);
    // Already as asked, so the settings are not written again.
    if (sessionIds.contains(sessionId) == awaited)
        return;
    if (awaited)
        sessionIds.insert(sessionId);
    else
        sessionIds.remove(sessionId);
    TrackingSettings::setAwaitedSessions(account, sessionIds);
}

// The sessions of the account's unfinished loggings: left to those.
QSet<QString> sessionsBeingLogged(const QString& account)
{
    // Such an intent has its own ids and may have reached the backend without an answer. Logging
    // the session anew would make new ids and could store the same work twice.
    QSet<QString> sessionIds;
    for (const BurstIntent& intent : TrackingSettings::burstIntents(account))
        sessionIds.insert(intent.sessionId);
    return sessionIds;
}

} // namespace

// An empty projectsDir means the default folder. The switch is read from the settings, but no scan
// starts here, because the stores arrive with attach().
ClaudeWatcher::ClaudeWatcher(const QString& projectsDir, const QString& lockFilePath, QObject* parent)
    : QObject(parent)
    , m_projectsDir(projectsDir.isEmpty() ? SessionFiles::projectsDir() : projectsDir)
    , m_runLock(new RunLock(lockFilePath, this))
    , m_enabled(TrackingSettings::enabled())
{
    // Fires once for each start, so pollOnce() decides after each scan whether there is a next
    // one.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { pollOnce(m_pollGeneration); });
}

ClaudeWatcher::~ClaudeWatcher() = default;

void ClaudeWatcher::attach(AppStore& app, AuthStore& auth)
{
    m_app = &app;
    m_auth = &auth;
    // Comes before the calls below, which read the account's records.
    TrackingSettings::adoptMachineRecords(accountOf(&auth), projectIdsOf(app));
    emit changed();
    // This and the next call are not awaited: each runs to its first real wait and then goes on by
    // itself. They and the polling take turns through the run lock.
    finishLeftOver(app, auth);
    logAwaitedSessions(app, auth);
    if (m_enabled)
        resumePolling();
}

void ClaudeWatcher::setEnabled(bool enabled)
{
    m_enabled = enabled;
    TrackingSettings::setEnabled(enabled);
    if (enabled) {
        resumePolling();
    } else {
        // A scan already running is not cut off, but when it ends pollOnce() sees another
        // generation and does not start the timer again.
        ++m_pollGeneration;
        m_pollTimer.stop();
        m_polling = false;
    }
    emit changed();
}

void ClaudeWatcher::resumePolling()
{
    // Switched on before attach(), the setting is stored and nothing else happens; attach() calls
    // this again once the stores are there.
    if (!m_app || !m_auth)
        return;
    // The new number ends any loop still waiting in a scan, so calling this twice leaves one loop
    // and not two.
    ++m_pollGeneration;
    m_pollTimer.stop();
    m_polling = true;
    pollOnce(m_pollGeneration);
}

QCoro::Task<void> ClaudeWatcher::finishLeftOver(AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    // The lease lives to the end of the coroutine, so no other holder of the lock sends the same
    // intents meanwhile.
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    co_await BurstLogging::finishUnfinished(app, auth);
}

QCoro::Task<void> ClaudeWatcher::pollOnce(quint64 generation)
{
    // A timeout or call that belongs to an ended loop stops here, before it scans.
    if (generation != m_pollGeneration || !m_app || !m_auth)
        co_return;
    const Alive alive(this);
    co_await scan(*m_app, *m_auth);
    if (!alive || generation != m_pollGeneration)
        co_return;
    // The wait starts when the scan has ended, so a slow scan delays the next one and the loop
    // never overlaps itself.
    m_pollTimer.start(pollSeconds * 1000);
}

QString ClaudeWatcher::account() const
{
    return accountOf(m_auth);
}

QHash<QString, QString> ClaudeWatcher::pathMappings() const
{
    return TrackingSettings::pathMappings(account());
}

// Changes the mapping and nothing more. Work already logged stays where it is, and the folder's
// pending sessions are logged by the next scan. Without a project the mapping is removed.
void ClaudeWatcher::mapPath(const QString& cwd, const std::optional<QString>& projectId)
{
    QHash<QString, QString> mappings = TrackingSettings::pathMappings(account());
    if (projectId)
        mappings.insert(cwd, *projectId);
    else
        mappings.remove(cwd);
    TrackingSettings::setPathMappings(account(), mappings);
    emit changed();
}

void ClaudeWatcher::setIdleGap(qint64 seconds)
{
    // Burst keys of an earlier version not read yet name bursts under the gap
    // in force until now.
    if (!TrackingSettings::burstKeysGap() && TrackingSettings::anyBurstKeys())
        TrackingSettings::setBurstKeysGap(TrackingSettings::effectiveIdleGap());
    // Has to follow the lines above: once the new gap is set, effectiveIdleGap() no longer tells
    // the one the keys were written under.
    TrackingSettings::setIdleGap(seconds);
    emit changed();
}

QCoro::Task<QList<ParsedSession>> ClaudeWatcher::enumerate(int days)
{
    // Folder, gap and cutoff are read here, on the calling thread, and handed over as values, so
    // the worker thread touches neither this object nor the settings. For 2 days the cutoff lies
    // 172800 seconds back.
    const QString folder = m_projectsDir;
    const qint64 idleGap = TrackingSettings::effectiveIdleGap();
    const QDateTime cutoff = Clock::now().addSecs(-qint64(days) * 86400);
    co_return co_await QtConcurrent::run(WorkerPools::pool(WorkerPools::Work::sessionScan),
                                         &SessionFiles::enumerateSessions, folder, idleGap, cutoff);
}

QCoro::Task<void> ClaudeWatcher::dismissPath(QString cwd)
{
    const Alive alive(this);
    // Taken before the first wait, so the dismissal is stored for the account that asked for it
    // even if another signs in meanwhile.
    const QString owner = account();
    const QList<ParsedSession> sessions = co_await enumerate(scanWindowDays);
    if (!alive)
        co_return;
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    // Read only once the lock is held, so keys stored during the wait are kept. What is dismissed
    // is each session found now, not the folder: a session begun there later is offered again.
    QSet<QString> keys = TrackingSettings::processedKeys(owner);
    for (const ParsedSession& session : sessions) {
        if (session.cwd == cwd)
            keys.insert(session.sessionId);
    }
    TrackingSettings::setProcessedKeys(owner, keys);
    // Takes the folder off the list at once, without waiting for the next scan to rebuild it.
    m_pendingPaths.removeIf([&cwd](const PendingPath& path) { return path.cwd == cwd; });
    emit changed();
}

QCoro::Task<void> ClaudeWatcher::loadLiveSessions()
{
    const Alive alive(this);
    QList<ParsedSession> sessions = co_await enumerate(liveWindowDays);
    if (!alive)
        co_return;
    // Latest end first; sessions that ended at the same moment keep the order of the enumeration.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const ParsedSession& a, const ParsedSession& b) { return a.endedAt > b.endedAt; });
    m_liveSessions = sessions;
    emit changed();
}

QCoro::Task<void> ClaudeWatcher::scan(AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const SameAccount sameAccount(auth);
    // A count and not a flag, because scans may overlap while one waits for the lock: a poll,
    // reimportAll() and createProjectAndMap() can each start one.
    ++m_scansRunning;
    emit changed();
    const QPointer<ClaudeWatcher> self(this);
    // Runs on every way out of the coroutine, also when the watcher was destroyed during a wait.
    // The QPointer is null then, and the count is left alone.
    const auto ended = qScopeGuard([self] {
        if (self) {
            --self->m_scansRunning;
            emit self->changed();
        }
    });
    // Held until the scan ends, so the settings read below cannot be changed in between by another
    // holder of the lock.
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    const qint64 idleGap = TrackingSettings::effectiveIdleGap();
    const QList<ParsedSession> sessions = co_await enumerate(scanWindowDays);
    if (!alive || !sameAccount)
        co_return;
    const QString owner = accountOf(&auth);
    ScanResult result;
    result.foundSessions = sessions.size();
    TrackingSettings::adoptMachineRecords(owner, projectIdsOf(app));
    // Must precede the reading of keys and spans below; otherwise work known only by its old keys
    // would look unlogged.
    adoptBurstKeys(owner, sessions);
    // What a stopped run left half done is finished first, under its own ids.
    const QList<BurstIntent> finished = co_await BurstLogging::finishUnfinished(app, auth);
    if (!alive || !sameAccount)
        co_return;
    for (const BurstIntent& intent : finished) {
        ++result.loggedSessions;
        // Counts the length of the time entry, as an intent does not keep the active seconds on
        // their own.
        result.loggedSeconds += intent.entryStart.secsTo(intent.entryEnd);
    }
    // These are read after the unfinished loggings were completed, since completing one changes
    // what is stored as logged. An intent that is still open puts its session into beingLogged.
    const QHash<QString, QString> mappings = TrackingSettings::pathMappings(owner);
    const QSet<QString> keys = TrackingSettings::processedKeys(owner);
    const QSet<QString> others = TrackingSettings::sessionsOfOthers(owner);
    const QSet<QString> beingLogged = sessionsBeingLogged(owner);
    const QSet<QString> projectIds = projectIdsOf(app);
    QHash<QString, LoggedSpan> spans = TrackingSettings::loggedSpans(owner);
    QList<PendingPath> pending;
    for (const ParsedSession& session : sessions) {
        // Passed by: dismissed, too short, another account's, or being logged.
        if (keys.contains(session.sessionId) || session.activeSeconds < minimumActiveSeconds ||
            others.contains(session.sessionId) || beingLogged.contains(session.sessionId))
            continue;
        const QList<SessionSegment> bursts = burstsOf(session);
        std::optional<LoggedSpan> span = loggedOf(session, spans);
        const QList<SessionSegment> parts = unlogged(session, bursts, span, idleGap);
        if (parts.isEmpty())
            continue;
        const std::optional<std::pair<QString, bool>> project =
            projectFor(session, span, mappings, projectIds);
        if (!project || owner.isEmpty()) {
            ++result.pendingSessions;
            // Sessions of the same folder share one row, which is added when the first of them is
            // met.
            auto folder = std::find_if(pending.begin(), pending.end(), [&session](const PendingPath& path) {
                return path.cwd == session.cwd;
            });
            if (folder == pending.end())
                folder = pending.insert(pending.end(), PendingPath{session.cwd, 0, 0});
            folder->sessionCount += 1;
            // Adds the active time of the whole session, including any part of it already logged.
            folder->totalActiveSeconds += session.activeSeconds;
            continue;
        }
        const auto& [projectId, chosen] = *project;
        const qint64 count = partCount(bursts, parts);
        for (const SessionSegment& part : parts) {
            // A part numbered past the last burst holds late work and must wait out the gap like
            // the last burst. Earlier bursts pass without waiting, because another follows them.
            // Parts after an unsettled one are left for a later scan, to keep the order.
            if (!settled(part, part.index >= bursts.last().index, idleGap, Clock::now()))
                break;
            // Worked out before the send, because the intent carries it: completing the intent
            // records the burst as logged and drops the intent in one store.
            const LoggedSpan logged = spanAfter(session, span, part, bursts.size(), projectId, chosen);
            const BurstIntent intent = intentFor(session, part, projectId, part.title,
                                                 burstDescription(session, part, count), logged);
            const BurstLogging::Outcome outcome = co_await BurstLogging::log(intent, app, auth);
            if (!alive || !sameAccount)
                co_return;
            // Work is logged in order: what failed is tried again by the next
            // scan, together with what follows it.
            if (outcome != BurstLogging::Outcome::logged)
                break;
            // The next part builds on this span, so its moment and count carry on from the part
            // just logged.
            span = logged;
            spans.insert(session.sessionId, logged);
            ++result.loggedSessions;
            result.loggedSeconds += part.activeSeconds;
        }
    }
    // The folders with the most active time come first.
    std::stable_sort(pending.begin(), pending.end(), [](const PendingPath& a, const PendingPath& b) {
        return a.totalActiveSeconds > b.totalActiveSeconds;
    });
    // Reached only by a scan that ran through. One that returned early leaves the former list and
    // result in place.
    m_pendingPaths = pending;
    result.scannedAt = Clock::now();
    m_lastResult = result;
    m_lastScanAt = Clock::now();
}

QCoro::Task<void> ClaudeWatcher::logSession(ParsedSession session, QString projectId, AppStore& app,
                                            AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const SameAccount sameAccount(auth);
    const RunLease lease = co_await m_runLock->acquire();
    // Read after the wait for the lock. Dismissed sessions and those of another account are turned
    // away here, as scan() does.
    const QString owner = accountOf(&auth);
    if (!alive || !lease || owner.isEmpty() ||
        TrackingSettings::processedKeys(owner).contains(session.sessionId) ||
        TrackingSettings::sessionsOfOthers(owner).contains(session.sessionId))
        co_return;
    // The log as it is now: the session may have gone on since it was listed.
    const qint64 idleGap = TrackingSettings::effectiveIdleGap();
    const QList<ParsedSession> sessions = co_await enumerate(scanWindowDays);
    if (!alive || !sameAccount)
        co_return;
    const auto now = std::find_if(sessions.begin(), sessions.end(), [&session](const ParsedSession& found) {
        return found.sessionId == session.sessionId;
    });
    // A session that has left the scan window is logged from the copy passed in, and is added to
    // the list below so that its burst keys are adopted too.
    if (now != sessions.end())
        session = *now;
    adoptBurstKeys(owner, now != sessions.end() ? sessions : sessions + QList<ParsedSession>{session});
    co_await BurstLogging::finishUnfinished(app, auth);
    // An intent still open after the attempt above keeps the session to itself; a later run
    // finishes it under its own ids.
    if (!alive || !sameAccount || sessionsBeingLogged(owner).contains(session.sessionId))
        co_return;
    const QList<SessionSegment> bursts = burstsOf(session);
    std::optional<LoggedSpan> span = loggedOf(session, TrackingSettings::loggedSpans(owner));
    const QList<SessionSegment> parts = unlogged(session, bursts, span, idleGap);
    // The session belongs to the project from now on: what is still going on
    // in it is logged there once it is settled.
    LoggedSpan chosen = span.value_or(LoggedSpan{});
    chosen.projectId = projectId;
    chosen.chosen = true;
    // Stored before any part is sent, so the choice holds even if the logging fails: the next scan
    // then takes this project over the folder's mapping.
    storeSpan(owner, session.sessionId, chosen);
    span = chosen;
    const qint64 count = partCount(bursts, parts);
    for (const SessionSegment& part : parts) {
        if (!settled(part, part.index >= bursts.last().index, idleGap, Clock::now())) {
            // One second more than the gap, because settled() asks for more than the gap. A burst
            // that ended at 10:00:00 under a gap of 900 seconds is tried at 10:15:01; at 10:15:00
            // it would still be open.
            logWhenSettled(session, part.endedAt.addSecs(idleGap + 1), app, auth);
            co_return;
        }
        const LoggedSpan logged = spanAfter(session, span, part, bursts.size(), projectId, true);
        const BurstLogging::Outcome outcome = co_await BurstLogging::log(
            intentFor(session, part, projectId, part.title, burstDescription(session, part, count), logged),
            app, auth);
        // What failed stays waiting, when it was: the next start tries it again.
        if (!alive || !sameAccount || outcome != BurstLogging::Outcome::logged)
            co_return;
        span = logged;
    }
    // Reached when no part is left open or failed, so nothing of the session waits any longer.
    setAwaited(owner, session.sessionId, false);
}

// Picks up after a restart the sessions whose settle timers went with the former run. The settings
// keep which sessions wait, and their spans keep the project.
QCoro::Task<void> ClaudeWatcher::logAwaitedSessions(AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const SameAccount sameAccount(auth);
    const QString owner = accountOf(&auth);
    if (TrackingSettings::awaitedSessions(owner).isEmpty())
        co_return;
    const QList<ParsedSession> sessions = co_await enumerate(scanWindowDays);
    if (!alive || !sameAccount)
        co_return;
    QList<std::pair<ParsedSession, QString>> due;
    {
        // The lease ends with this block, because logSession() below acquires the lock for itself.
        const RunLease lease = co_await m_runLock->acquire();
        if (!alive || !lease || !sameAccount)
            co_return;
        const QSet<QString> awaited = TrackingSettings::awaitedSessions(owner);
        const QSet<QString> passedBy = TrackingSettings::processedKeys(owner);
        const QHash<QString, LoggedSpan> spans = TrackingSettings::loggedSpans(owner);
        QSet<QString> kept;
        for (const ParsedSession& session : sessions) {
            const std::optional<LoggedSpan> span = loggedOf(session, spans);
            if (!awaited.contains(session.sessionId) || !span || span->projectId.isEmpty() ||
                passedBy.contains(session.sessionId))
                continue;
            // Kept waiting even when the store does not hold the project now. Only sessions whose
            // project is there are logged in this run.
            kept.insert(session.sessionId);
            if (holdsProject(app, span->projectId))
                due.append({session, span->projectId});
        }
        // Sessions forgotten, passed by or gone from the log wait no more.
        TrackingSettings::setAwaitedSessions(owner, kept);
    }
    for (const auto& [session, projectId] : std::as_const(due)) {
        // One after the other. A session whose last burst is still open gets a new settle timer
        // from logSession().
        co_await logSession(session, projectId, app, auth);
        if (!alive || !sameAccount)
            co_return;
    }
}

void ClaudeWatcher::logWhenSettled(const ParsedSession& session, const QDateTime& settlesAt, AppStore& app,
                                   AuthStore& auth)
{
    // Stored first, so that a quit before the timer fires leaves the session to
    // logAwaitedSessions() at the next start.
    setAwaited(accountOf(&auth), session.sessionId, true);
    // One timer for each session: a new wait replaces the old one. With no old timer take() gives
    // a null pointer, and deleting that does nothing.
    delete m_settleTimers.take(session.sessionId);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    m_settleTimers.insert(session.sessionId, timer);
    const QPointer<AppStore> appRef(&app);
    const QPointer<AuthStore> authRef(&auth);
    connect(timer, &QTimer::timeout, this, [this, timer, session, appRef, authRef] {
        // Removed from the table before logSession() runs, since that may enter a new timer for
        // the same session.
        m_settleTimers.remove(session.sessionId);
        timer->deleteLater();
        if (!appRef || !authRef)
            return;
        // A session forgotten since, or whose project the store no longer
        // holds (another account signed in), is left alone.
        const std::optional<LoggedSpan> span =
            loggedOf(session, TrackingSettings::loggedSpans(accountOf(authRef)));
        if (!span || !holdsProject(*appRef, span->projectId))
            return;
        // Not awaited. The coroutine takes session and project id by value, so it does not depend
        // on this lambda's variables, which end here.
        logSession(session, span->projectId, *appRef, *authRef);
    });
    constexpr qint64 leastWaitMs = 1000;
    // A moment already past gives 1000 ms. A wait beyond what int holds, about 24.8 days in
    // milliseconds, is cut to that; logSession() then finds the burst still open and sets the
    // timer again.
    const qint64 waitMs =
        std::clamp(Clock::now().msecsTo(settlesAt), leastWaitMs, qint64(std::numeric_limits<int>::max()));
    timer->start(int(waitMs));
}

QCoro::Task<void> ClaudeWatcher::logReviewed(ParsedSession session, QString projectId, ReviewChoice choice,
                                             AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const SameAccount sameAccount(auth);
    const RunLease lease = co_await m_runLock->acquire();
    const QString owner = accountOf(&auth);
    if (!alive || !lease || owner.isEmpty())
        co_return;
    // Works on the session as it was reviewed and does not read the log anew, so the bursts stay
    // the ones the choices were made for.
    adoptBurstKeys(owner, {session});
    co_await BurstLogging::finishUnfinished(app, auth);
    if (!alive || !sameAccount)
        co_return;
    const QList<SessionSegment> bursts = burstsOf(session);
    std::optional<LoggedSpan> span = loggedOf(session, TrackingSettings::loggedSpans(owner));
    for (const SessionSegment& burst : bursts) {
        // Needed on both ways below: a declined burst stores this span directly, a logged one
        // carries it in its intent.
        const LoggedSpan logged = spanAfter(session, span, burst, bursts.size(), projectId, true);
        // Asked once for each burst, in order. A text is the task's title; none means the burst is
        // not wanted.
        const std::optional<QString> title = choice(burst);
        if (!title) {
            // A burst switched off is declined for good.
            storeSpan(owner, session.sessionId, logged);
            span = logged;
            continue;
        }
        const BurstLogging::Outcome outcome =
            co_await BurstLogging::log(intentFor(session, burst, projectId, *title,
                                                 reviewDescription(session, burst, bursts.size()), logged),
                                       app, auth);
        if (!alive || !sameAccount)
            co_return;
        if (outcome == BurstLogging::Outcome::logged)
            span = logged;
    }
}

QCoro::Task<void> ClaudeWatcher::reimportAll()
{
    const Alive alive(this);
    {
        // The lease ends with this block, as scan() acquires the lock for itself.
        const RunLease lease = co_await m_runLock->acquire();
        if (!alive || !lease)
            co_return;
        TrackingSettings::forgetLogged(account());
        // With the burst keys gone, the gap kept for reading them has no more use. Keys of another
        // account would still need it.
        if (!TrackingSettings::anyBurstKeys())
            TrackingSettings::setBurstKeysGap(std::nullopt);
    }
    if (m_app && m_auth)
        co_await scan(*m_app, *m_auth);
}

QCoro::Task<void> ClaudeWatcher::forgetSession(ParsedSession session)
{
    const Alive alive(this);
    const QString owner = account();
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    QSet<QString> keys = TrackingSettings::processedKeys(owner);
    const QString prefix = session.sessionId + ":seg"_L1;
    // Drops the dismissal, stored under the bare id, and any burst keys of an earlier version,
    // such as "abc:seg0" for session "abc".
    keys.removeIf([&session, &prefix](const QString& key) {
        return key == session.sessionId || key.startsWith(prefix);
    });
    TrackingSettings::setProcessedKeys(owner, keys);
    QHash<QString, LoggedSpan> spans = TrackingSettings::loggedSpans(owner);
    // Without a span the whole session counts as unlogged, so the next scan may log it again. A
    // settle timer still running finds no span when it fires and does nothing.
    spans.remove(session.sessionId);
    TrackingSettings::setLoggedSpans(owner, spans);
    setAwaited(owner, session.sessionId, false);
}

// Inserts an active project named after the folder, selects it in the view and returns the stored
// row. The result is none when nobody is signed in, the insert fails or no row comes back; a
// failed insert also sets the store's last error.
QCoro::Task<std::optional<Project>> ClaudeWatcher::createProject(QString cwd, QString description,
                                                                 AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !user)
        co_return std::nullopt;
    ProjectInsert insert;
    insert.user_id = user->userId;
    insert.name = folderName(cwd);
    insert.description = description;
    insert.status = ProjectStatus::active;
    // Token and row are captured by value, so the send does not refer to this coroutine's
    // variables.
    const auto send = [token = user->token, insert] {
        return Supabase::shared().insert<Project>(u"projects"_s, token, insert);
    };
    QList<Project> rows;
    try {
        rows = co_await DoorWrite::newProjects(app, auth, send);
    } catch (...) {
        if (alive)
            app.setLastError(StoreTexts::failure(StoreTexts::createProjectFailed()));
        co_return std::nullopt;
    }
    if (!alive || rows.isEmpty())
        co_return std::nullopt;
    app.view().setSelectedProjectId(rows.first().id);
    co_return rows.first();
}

QCoro::Task<void> ClaudeWatcher::createProjectAndMap(QString cwd, AppStore& app, AuthStore& auth)
{
    const Alive alive(this);
    const QString description = projectDescription(u"projectForFolder"_s, u"path"_s, cwd);
    const std::optional<Project> project = co_await createProject(cwd, description, app, auth);
    if (!alive || !project)
        co_return;
    // Mapped before the scan, which then finds a project for the folder's pending sessions and
    // logs what is settled of them.
    mapPath(cwd, project->id);
    if (m_app && m_auth)
        co_await scan(*m_app, *m_auth);
}

QCoro::Task<void> ClaudeWatcher::createProjectAndLogSession(ParsedSession session, AppStore& app,
                                                            AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const QString description = projectDescription(u"projectForSession"_s, u"id"_s, session.sessionId);
    const std::optional<Project> project = co_await createProject(session.cwd, description, app, auth);
    if (!alive || !project)
        co_return;
    // The project is chosen for this one session. The folder gets no mapping, so its other
    // sessions stay as they were.
    co_await logSession(session, project->id, app, auth);
}

QList<SessionSegment> ClaudeWatcher::burstsOf(const ParsedSession& session)
{
    // The fallback keeps the list from being empty for a session without segments; the callers
    // rely on that when they take bursts.last().
    return session.segments.isEmpty() ? SessionLog::fallbackSingleSegment(session) : session.segments;
}

QString ClaudeWatcher::burstDescription(const ParsedSession& session, const SessionSegment& burst,
                                        qint64 burstCount)
{
    // Takes the first two lines of the review text, session and folder, and puts its own prompt
    // and time lines after them. This relies on each of those two being a single line.
    return reviewDescription(session, burst, burstCount).section(u'\n', 0, 1) + u'\n' +
           TextFill::braces(text(u"burstPrompts"_s), {{u"n"_s, QString::number(burst.promptCount)}}) + u'\n' +
           TextFill::braces(text(u"burstWindow"_s),
                            {{u"range"_s, SessionLog::formatDateRange(burst.startedAt, burst.endedAt)}});
}

QString ClaudeWatcher::reviewDescription(const ParsedSession& session, const SessionSegment& burst,
                                         qint64 burstCount)
{
    // Indexes count from 0 and the text from 1: the first of 3 bursts has n 1 and count 3. Late
    // work after 3 bursts has index 3, and with partCount() as the count it reads 4 and 4.
    return TextFill::braces(text(u"burstSession"_s), {{u"id"_s, session.sessionId},
                                                      {u"n"_s, QString::number(burst.index + 1)},
                                                      {u"count"_s, QString::number(burstCount)}}) +
           u'\n' + TextFill::braces(text(u"burstFolder"_s), {{u"path"_s, session.cwd}}) + u'\n' +
           TextFill::braces(text(u"reviewPrompts"_s), {{u"n"_s, QString::number(burst.promptCount)}});
}

QString ClaudeWatcher::folderName(const QString& cwd)
{
    QString trimmed = cwd;
    // Slashes at the end would leave nothing after the last one: "/home/me/app/" is trimmed to
    // "/home/me/app" and gives "app". The size test stops at a single character, and a path
    // without a slash is returned whole.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

#include "moc_ClaudeWatcher.cpp"
