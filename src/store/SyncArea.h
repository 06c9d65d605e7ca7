#pragma once

#include "backend/QueryItems.h"
#include "backend/RealtimeClient.h"
#include "store/Published.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppStore;
class AuthStore;
class FullReload;
class SafetyPoll;

// Keeps the central store in step with the backend: the full reload of the
// user's data, live sync through the realtime feed, and a safety poll that
// reloads when the data has grown old. Each value emits its
// `<value>Changed()` signal after every assignment, also of an equal value;
// only this area assigns them.
class SyncArea : public QObject
{
    Q_OBJECT

public:
    explicit SyncArea(AppStore& store);
    ~SyncArea() override;

    // True while a full reload runs, also one that an ended session left running.
    bool isLoading() const { return m_isLoading(); }
    // When the last full reload that got its core sets ended.
    const std::optional<QDateTime>& lastRefreshedAt() const { return m_lastRefreshedAt(); }
    // The connection status of live sync.
    bool realtimeConnected() const { return m_realtimeConnected(); }
    // The signed-in user's id as the last full reload saw it.
    const std::optional<QString>& currentUserId() const { return m_currentUserId(); }

    // --- Full reload

    // Replaces the picture of the user's data with a fresh one: profile,
    // projects, visible tasks and the last 30 days of time entries (kept only
    // when all four reads succeed; the first that fails is reported at once),
    // then teams, then invoices, templates, billed work, clients and trips.
    // Failures go to `lastError`.
    QCoro::Task<void> refreshAll(AuthStore& auth);
    // The time-entry read of a reload: entries that ended at or after `since`.
    static QueryItems recentEntriesQuery(const QString& since);
    // Whether a full reload of the current session runs for `userId`. One
    // that an ended session left running puts nothing more into the store
    // and counts for no later session; the store shows loading until it ends.
    bool isReloadingFor(const QString& userId) const;

    // --- Live sync

    // The realtime feed client, made with the area and never replaced.
    RealtimeClient& realtime() { return m_realtime; }
    // The session that started live sync; held weakly.
    AuthStore* syncAuth() const;
    // Follows the user's rows through the realtime feed, with a safety poll
    // that reloads when the data is 20 s old with the feed down, or 120 s
    // old with it up, and reads the teams and memberships at its other
    // passes. Again for the same user keeps connection and poll.
    QCoro::Task<void> startSync(AuthStore& auth);
    void stopSync();
    // Applies a row change from elsewhere to the area that holds the row.
    void applyRealtimeChange(const RealtimeClient::Change& change);
    bool isSafetyPollRunning() const { return m_safetyPoll != nullptr; }
    // The pause between two checks of the safety poll; tests shorten it.
    void setSafetyPollInterval(std::chrono::milliseconds interval) { m_safetyPollInterval = interval; }

signals:
    void isLoadingChanged();
    void lastRefreshedAtChanged();
    void realtimeConnectedChanged();
    void currentUserIdChanged();

private:
    friend class FullReload;
    friend class StoreSeed;

    template <typename T>
    using Value = Published<SyncArea, T>;

    void startSafetyPoll();
    static QCoro::Task<void> runSafetyPoll(QPointer<SyncArea> sync, std::shared_ptr<SafetyPoll> poll);

    AppStore& m_store;
    Value<bool> m_isLoading{this, &SyncArea::isLoadingChanged, false};
    Value<std::optional<QDateTime>> m_lastRefreshedAt{this, &SyncArea::lastRefreshedAtChanged};
    Value<bool> m_realtimeConnected{this, &SyncArea::realtimeConnectedChanged, false};
    Value<std::optional<QString>> m_currentUserId{this, &SyncArea::currentUserIdChanged};
    std::unique_ptr<FullReload> m_reload;
    struct RunningReload
    {
        QString userId;
        quint64 session;
        quint64 refresh;
    };
    QList<RunningReload> m_runningReloads;
    RealtimeClient m_realtime;
    QPointer<AuthStore> m_syncAuth;
    std::shared_ptr<SafetyPoll> m_safetyPoll; // the running poll, none while sync is stopped
    std::chrono::milliseconds m_safetyPollInterval{20000};
};
