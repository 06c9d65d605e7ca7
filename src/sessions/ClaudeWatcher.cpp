#include "sessions/ClaudeWatcher.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "sessions/RunLock.h"
#include "sessions/SessionFiles.h"
#include "sessions/TrackingSettings.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/ProjectBodies.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"
#include "text/FeatureTexts.h"
#include "text/TextFill.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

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
    return !isLast || burst.endedAt.secsTo(now) > idleGap;
}

// Creates the burst's task and logs its minutes; true when the task was
// created. Time is not logged for minutes that are not above 0 when `skipZero`.
QCoro::Task<bool> logBurst(QString projectId, QString title, QString description, qint64 activeSeconds,
                           bool skipZero, AppStore& app, AuthStore& auth)
{
    const Alive alive(&app, &auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !user)
        co_return false;
    TaskInsert insert;
    insert.user_id = user->userId;
    insert.project_id = projectId;
    insert.title = text(u"taskTitlePrefix"_s) + title;
    insert.priority = TaskPriority::medium;
    insert.description = description;
    QList<TaskItem> rows;
    try {
        rows = co_await Supabase::shared().insert<TaskItem>(u"tasks"_s, user->token, insert);
    } catch (...) {
        if (alive)
            app.setLastError(StoreTexts::failure(StoreTexts::createTaskFailed()));
        co_return false;
    }
    if (!alive || rows.isEmpty())
        co_return false;
    const TaskItem task = rows.first();
    app.tasks().replaceTask(task);
    const double minutes = double(activeSeconds) / 60.0;
    if (!skipZero || minutes > 0) {
        co_await app.entries().logManualMinutes(task, minutes, auth);
    }
    co_return true;
}

} // namespace

ClaudeWatcher::ClaudeWatcher(const QString& projectsDir, const QString& lockFilePath, QObject* parent)
    : QObject(parent)
    , m_projectsDir(projectsDir.isEmpty() ? SessionFiles::projectsDir() : projectsDir)
    , m_runLock(new RunLock(lockFilePath, this))
    , m_enabled(TrackingSettings::enabled())
{
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { pollOnce(m_pollGeneration); });
}

ClaudeWatcher::~ClaudeWatcher() = default;

void ClaudeWatcher::attach(AppStore& app, AuthStore& auth)
{
    m_app = &app;
    m_auth = &auth;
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
        ++m_pollGeneration;
        m_pollTimer.stop();
        m_polling = false;
    }
    emit changed();
}

void ClaudeWatcher::resumePolling()
{
    if (!m_app || !m_auth)
        return;
    ++m_pollGeneration;
    m_pollTimer.stop();
    m_polling = true;
    pollOnce(m_pollGeneration);
}

QCoro::Task<void> ClaudeWatcher::pollOnce(quint64 generation)
{
    if (generation != m_pollGeneration || !m_app || !m_auth)
        co_return;
    const Alive alive(this);
    co_await scan(*m_app, *m_auth);
    if (!alive || generation != m_pollGeneration)
        co_return;
    m_pollTimer.start(pollSeconds * 1000);
}

QHash<QString, QString> ClaudeWatcher::pathMappings() const
{
    return TrackingSettings::pathMappings();
}

void ClaudeWatcher::mapPath(const QString& cwd, const std::optional<QString>& projectId)
{
    QHash<QString, QString> mappings = TrackingSettings::pathMappings();
    if (projectId)
        mappings.insert(cwd, *projectId);
    else
        mappings.remove(cwd);
    TrackingSettings::setPathMappings(mappings);
    emit changed();
}

void ClaudeWatcher::setIdleGap(qint64 seconds)
{
    TrackingSettings::setIdleGap(seconds);
    emit changed();
}

QCoro::Task<QList<ParsedSession>> ClaudeWatcher::enumerate(int days)
{
    const QString folder = m_projectsDir;
    const qint64 idleGap = TrackingSettings::effectiveIdleGap();
    const QDateTime cutoff = Clock::now().addSecs(-qint64(days) * 86400);
    co_return co_await QtConcurrent::run(&SessionFiles::enumerateSessions, folder, idleGap, cutoff);
}

QCoro::Task<void> ClaudeWatcher::dismissPath(QString cwd)
{
    const Alive alive(this);
    const QList<ParsedSession> sessions = co_await enumerate(scanWindowDays);
    if (!alive)
        co_return;
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    QSet<QString> keys = TrackingSettings::processedKeys();
    for (const ParsedSession& session : sessions) {
        if (session.cwd == cwd)
            keys.insert(session.sessionId);
    }
    TrackingSettings::setProcessedKeys(keys);
    m_pendingPaths.removeIf([&cwd](const PendingPath& path) { return path.cwd == cwd; });
    emit changed();
}

QCoro::Task<void> ClaudeWatcher::loadLiveSessions()
{
    const Alive alive(this);
    QList<ParsedSession> sessions = co_await enumerate(liveWindowDays);
    if (!alive)
        co_return;
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const ParsedSession& a, const ParsedSession& b) { return a.endedAt > b.endedAt; });
    m_liveSessions = sessions;
    emit changed();
}

QCoro::Task<void> ClaudeWatcher::scan(AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    ++m_scansRunning;
    emit changed();
    const QPointer<ClaudeWatcher> self(this);
    const auto ended = qScopeGuard([self] {
        if (self) {
            --self->m_scansRunning;
            emit self->changed();
        }
    });
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    const qint64 idleGap = TrackingSettings::effectiveIdleGap();
    const QList<ParsedSession> sessions = co_await enumerate(scanWindowDays);
    if (!alive)
        co_return;
    const QHash<QString, QString> mappings = TrackingSettings::pathMappings();
    QSet<QString> keys = TrackingSettings::processedKeys();
    QList<PendingPath> pending;
    ScanResult result;
    result.foundSessions = sessions.size();
    for (const ParsedSession& session : sessions) {
        if (keys.contains(session.sessionId) || session.activeSeconds < minimumActiveSeconds)
            continue;
        const QString projectId = mappings.value(session.cwd);
        const QList<Project>& projects = app.account().projects();
        const bool known =
            std::any_of(projects.begin(), projects.end(),
                        [&projectId](const Project& project) { return project.id == projectId; });
        if (!known) {
            ++result.pendingSessions;
            auto folder = std::find_if(pending.begin(), pending.end(), [&session](const PendingPath& path) {
                return path.cwd == session.cwd;
            });
            if (folder == pending.end())
                folder = pending.insert(pending.end(), PendingPath{session.cwd, 0, 0});
            folder->sessionCount += 1;
            folder->totalActiveSeconds += session.activeSeconds;
            continue;
        }
        const QList<SessionSegment> bursts = burstsOf(session);
        for (qsizetype i = 0; i < bursts.size(); ++i) {
            const SessionSegment& burst = bursts[i];
            if (keys.contains(burst.id()) || !settled(burst, i + 1 == bursts.size(), idleGap, Clock::now()))
                continue;
            const bool logged =
                co_await logBurst(projectId, burst.title, burstDescription(session, burst, bursts.size()),
                                  burst.activeSeconds, false, app, auth);
            if (!alive)
                co_return;
            if (!logged)
                continue;
            keys = TrackingSettings::processedKeys();
            keys.insert(burst.id());
            TrackingSettings::setProcessedKeys(keys);
            ++result.loggedSessions;
            result.loggedSeconds += burst.activeSeconds;
        }
    }
    std::stable_sort(pending.begin(), pending.end(), [](const PendingPath& a, const PendingPath& b) {
        return a.totalActiveSeconds > b.totalActiveSeconds;
    });
    m_pendingPaths = pending;
    result.scannedAt = Clock::now();
    m_lastResult = result;
    m_lastScanAt = Clock::now();
}

QCoro::Task<void> ClaudeWatcher::logSession(ParsedSession session, QString projectId, AppStore& app,
                                            AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease || TrackingSettings::processedKeys().contains(session.sessionId))
        co_return;
    const QList<SessionSegment> bursts = burstsOf(session);
    for (const SessionSegment& burst : bursts) {
        if (TrackingSettings::processedKeys().contains(burst.id()))
            continue;
        const bool logged =
            co_await logBurst(projectId, burst.title, burstDescription(session, burst, bursts.size()),
                              burst.activeSeconds, true, app, auth);
        if (!alive)
            co_return;
        if (!logged)
            continue;
        QSet<QString> keys = TrackingSettings::processedKeys();
        keys.insert(burst.id());
        TrackingSettings::setProcessedKeys(keys);
    }
}

QCoro::Task<void> ClaudeWatcher::logReviewed(ParsedSession session, QString projectId, ReviewChoice choice,
                                             AppStore& app, AuthStore& auth)
{
    const Alive alive(this, &app, &auth);
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    const QList<SessionSegment> bursts = burstsOf(session);
    for (const SessionSegment& burst : bursts) {
        const std::optional<QString> title = choice(burst);
        bool done = !title; // a burst switched off is declined for good
        if (title) {
            done = co_await logBurst(projectId, *title, reviewDescription(session, burst, bursts.size()),
                                     burst.activeSeconds, true, app, auth);
            if (!alive)
                co_return;
        }
        if (!done)
            continue;
        QSet<QString> keys = TrackingSettings::processedKeys();
        keys.insert(burst.id());
        TrackingSettings::setProcessedKeys(keys);
    }
}

QCoro::Task<void> ClaudeWatcher::reimportAll()
{
    const Alive alive(this);
    {
        const RunLease lease = co_await m_runLock->acquire();
        if (!alive || !lease)
            co_return;
        TrackingSettings::setProcessedKeys({});
    }
    if (m_app && m_auth)
        co_await scan(*m_app, *m_auth);
}

QCoro::Task<void> ClaudeWatcher::forgetSession(ParsedSession session)
{
    const Alive alive(this);
    const RunLease lease = co_await m_runLock->acquire();
    if (!alive || !lease)
        co_return;
    QSet<QString> keys = TrackingSettings::processedKeys();
    keys.remove(session.sessionId);
    for (const SessionSegment& burst : burstsOf(session))
        keys.remove(burst.id());
    TrackingSettings::setProcessedKeys(keys);
}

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
    QList<Project> rows;
    try {
        rows = co_await Supabase::shared().insert<Project>(u"projects"_s, user->token, insert);
    } catch (...) {
        if (alive)
            app.setLastError(StoreTexts::failure(StoreTexts::createProjectFailed()));
        co_return std::nullopt;
    }
    if (!alive || rows.isEmpty())
        co_return std::nullopt;
    app.account().putProjectFirst(rows.first());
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
    co_await logSession(session, project->id, app, auth);
}

QList<SessionSegment> ClaudeWatcher::burstsOf(const ParsedSession& session)
{
    return session.segments.isEmpty() ? SessionLog::fallbackSingleSegment(session) : session.segments;
}

QString ClaudeWatcher::burstDescription(const ParsedSession& session, const SessionSegment& burst,
                                        qint64 burstCount)
{
    return reviewDescription(session, burst, burstCount).section(u'\n', 0, 1) + u'\n' +
           TextFill::braces(text(u"burstPrompts"_s), {{u"n"_s, QString::number(burst.promptCount)}}) + u'\n' +
           TextFill::braces(text(u"burstWindow"_s),
                            {{u"range"_s, SessionLog::formatDateRange(burst.startedAt, burst.endedAt)}});
}

QString ClaudeWatcher::reviewDescription(const ParsedSession& session, const SessionSegment& burst,
                                         qint64 burstCount)
{
    return TextFill::braces(text(u"burstSession"_s), {{u"id"_s, session.sessionId},
                                                      {u"n"_s, QString::number(burst.index + 1)},
                                                      {u"count"_s, QString::number(burstCount)}}) +
           u'\n' + TextFill::braces(text(u"burstFolder"_s), {{u"path"_s, session.cwd}}) + u'\n' +
           TextFill::braces(text(u"reviewPrompts"_s), {{u"n"_s, QString::number(burst.promptCount)}});
}

QString ClaudeWatcher::folderName(const QString& cwd)
{
    QString trimmed = cwd;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}
