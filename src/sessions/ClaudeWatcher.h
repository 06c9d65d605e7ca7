#pragma once

#include "accounts/AuthStore.h"
#include "records/Project.h"
#include "sessions/SessionLog.h"
#include "store/AppStore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class RunLock;

// The one object of coding-session tracking. It keeps the tracking switch and
// the folder mappings (in the preferences), the folders waiting for a
// mapping, the outcome of the last scan and the recent sessions for the
// sessions page. Attached to the store and the session, it scans once a
// minute while tracking is on: every settled work burst of a mapped folder
// becomes a task with its time, once.
//
// A burst is logged once it is settled (a later burst follows it, or the
// idle gap has passed since its last prompt). What was logged of a session
// is remembered as the moment its logged work reaches and the project it
// went to (TrackingSettings::loggedSpans), not by burst numbers, which shift
// when the idle gap changes: only work after that moment is logged later
// (and work read later yet stamped before it, when the clock went back), so
// no second is logged twice whatever the settings. A session that goes on
// has the rest of its work logged to its folder's mapping of the moment, or
// to the project chosen for it by hand. Mappings and what was logged are the
// signed-in account's; another account's sessions are left to it. Each burst
// is logged through BurstLogging, which a stop at any step leaves for the
// next run to finish. Scans, single-session loggings, reviews and the
// forgetting of what was logged run one at a time, also across running
// instances of the program (RunLock), and each logging is stored at once.
//
// Changes are announced by changed(). Main thread only; the session logs are
// read on the thread pool.
class ClaudeWatcher : public QObject
{
    Q_OBJECT

public:
    struct PendingPath
    {
        QString cwd;
        qint64 sessionCount = 0;
        qint64 totalActiveSeconds = 0;
        bool operator==(const PendingPath&) const = default;
    };

    struct ScanResult
    {
        qint64 foundSessions = 0;
        qint64 loggedSessions = 0;
        qint64 loggedSeconds = 0;
        qint64 pendingSessions = 0;
        QDateTime scannedAt;
        bool operator==(const ScanResult&) const = default;
    };

    // The sheet's choice for a burst when its turn comes: the task title, or
    // none when the burst is switched off.
    using ReviewChoice = std::function<std::optional<QString>(const SessionSegment&)>;

    // `projectsDir` and `lockFilePath` default to the user's; tests name their own.
    explicit ClaudeWatcher(const QString& projectsDir = {}, const QString& lockFilePath = {},
                           QObject* parent = nullptr);
    ~ClaudeWatcher() override;

    static constexpr int pollSeconds = 60;
    static constexpr int scanWindowDays = 60;
    static constexpr int liveWindowDays = 30;
    static constexpr qint64 minimumActiveSeconds = 30;

    bool enabled() const { return m_enabled; }
    const std::optional<QDateTime>& lastScanAt() const { return m_lastScanAt; }
    const std::optional<ScanResult>& lastResult() const { return m_lastResult; }
    const QList<PendingPath>& pendingPaths() const { return m_pendingPaths; }
    const QList<ParsedSession>& liveSessions() const { return m_liveSessions; }
    const QString& projectsDir() const { return m_projectsDir; }
    AppStore* app() const { return m_app; }
    AuthStore* auth() const { return m_auth; }
    bool isPolling() const { return m_polling; }
    bool isScanning() const { return m_scansRunning > 0; }

    // Holds the store and the session, finishes the loggings a stop left
    // unfinished, logs what waits to settle, then polls when tracking is on.
    void attach(AppStore& app, AuthStore& auth);
    // Saves the switch; on, it (re)starts polling when attached; off, it stops polling.
    void setEnabled(bool enabled);
    // (Re)starts the poll loop with a scan at once; nothing before attach().
    void resumePolling();

    QHash<QString, QString> pathMappings() const;
    // Maps the folder to the project, or removes its mapping without one.
    void mapPath(const QString& cwd, const std::optional<QString>& projectId);
    // Stores the idle gap and announces it.
    void setIdleGap(qint64 seconds);

    // Marks the folder's sessions of the scan window as processed and drops
    // it from the pending folders.
    QCoro::Task<void> dismissPath(QString cwd);
    // The sessions of the last 30 days, latest end first.
    QCoro::Task<void> loadLiveSessions();

    // Logs the settled work not logged yet of sessions in mapped folders, or
    // logged to a project before, and publishes the pending folders and the result.
    QCoro::Task<void> scan(AppStore& app, AuthStore& auth);
    // Logs the settled work of the session not logged yet to the project; the
    // burst still going on is logged there once it settles, whether tracking
    // is on or not.
    QCoro::Task<void> logSession(ParsedSession session, QString projectId, AppStore& app, AuthStore& auth);
    // Logs, once settled, the open bursts that loggings by hand left waiting,
    // also those of an earlier run of the program; attach() starts it.
    QCoro::Task<void> logAwaitedSessions(AppStore& app, AuthStore& auth);
    // Logs the bursts the review keeps, under the titles it gives, to the
    // project; what it logs or switches off counts as logged.
    QCoro::Task<void> logReviewed(ParsedSession session, QString projectId, ReviewChoice choice,
                                  AppStore& app, AuthStore& auth);
    // Forgets what was logged and passed by, then scans when attached.
    QCoro::Task<void> reimportAll();
    // Forgets what was logged of the session so that it can be logged again.
    QCoro::Task<void> forgetSession(ParsedSession session);

    // Creates a project named after the folder and maps the folder to it,
    // then scans when attached.
    QCoro::Task<void> createProjectAndMap(QString cwd, AppStore& app, AuthStore& auth);
    // Creates a project named after the session's folder and logs the session to it.
    QCoro::Task<void> createProjectAndLogSession(ParsedSession session, AppStore& app, AuthStore& auth);

    // The bursts of a session, or the one burst of the whole session without any.
    static QList<SessionSegment> burstsOf(const ParsedSession& session);
    // The four-line description of a logged burst.
    static QString burstDescription(const ParsedSession& session, const SessionSegment& burst,
                                    qint64 burstCount);
    // The three-line description of a reviewed burst.
    static QString reviewDescription(const ParsedSession& session, const SessionSegment& burst,
                                     qint64 burstCount);
    // The folder's last path component.
    static QString folderName(const QString& cwd);

signals:
    void changed();

private:
    // The signed-in user's id through the attached session; none before.
    QString account() const;
    QCoro::Task<void> pollOnce(quint64 generation);
    QCoro::Task<void> finishLeftOver(AppStore& app, AuthStore& auth);
    QCoro::Task<QList<ParsedSession>> enumerate(int days);
    // Logs the session again at `settlesAt`, when its open burst has settled
    // unless the work went on, to the project it was logged to. The session
    // is kept as awaited until then, so that a restart logs it too.
    void logWhenSettled(const ParsedSession& session, const QDateTime& settlesAt, AppStore& app,
                        AuthStore& auth);
    QCoro::Task<std::optional<Project>> createProject(QString cwd, QString description, AppStore& app,
                                                      AuthStore& auth);

    QString m_projectsDir;
    RunLock* m_runLock;
    bool m_enabled;
    std::optional<QDateTime> m_lastScanAt;
    std::optional<ScanResult> m_lastResult;
    QList<PendingPath> m_pendingPaths;
    QList<ParsedSession> m_liveSessions;
    QPointer<AppStore> m_app;
    QPointer<AuthStore> m_auth;
    QTimer m_pollTimer;
    quint64 m_pollGeneration = 0;
    bool m_polling = false;
    int m_scansRunning = 0;
    // Session id to the one-shot that logs its open burst.
    QHash<QString, QTimer*> m_settleTimers;
};
