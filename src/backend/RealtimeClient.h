#pragma once

#include "backend/BackendAddress.h"
#include "backend/RealtimeChange.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;
class SystemEvents;

// Keeps the owner current with row changes made elsewhere: one websocket to
// the backend's realtime service, speaking the Phoenix channel protocol
// (message version "1.0.0"), with one channel per followed table. It sends
// a heartbeat every 25 s, checks the access token every 60 s and renews it
// on the joined channels, and reconnects after a loss with a growing delay
// (1, 2, 5, 10, 20, then 30 s), at once when the machine wakes or the
// network comes back. It never connects to the application's own backend
// while that does not run (LocalBackend): it connects once it runs again.
//
// Everything runs on the main thread. Every connect takes a new generation
// number; nothing of an older connection (its socket, its token wait) acts
// once a newer one has started.
class RealtimeClient : public QObject
{
    Q_OBJECT

public:
    using Change = RealtimeChange;

    // One followed channel.
    struct Topic
    {
        QString topic;
        QString table;
        // Whether only the signed-in user's own rows are followed.
        bool filterByUser;
    };

    // Gives an access token valid for a while yet, or none when the session
    // is gone. The client keeps a copy of the function while it waits.
    using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

    // The client's intervals; tests shorten them.
    struct Timing
    {
        std::chrono::milliseconds heartbeat{25000};
        std::chrono::milliseconds tokenCheck{60000};
        QList<std::chrono::milliseconds> backoff{std::chrono::seconds(1),  std::chrono::seconds(2),
                                                 std::chrono::seconds(5),  std::chrono::seconds(10),
                                                 std::chrono::seconds(20), std::chrono::seconds(30)};
    };

    // On the backend from Config, with the process's system events.
    explicit RealtimeClient(QObject* parent = nullptr);
    // `events` tells of network changes and wake-ups; it must outlive the client.
    RealtimeClient(BackendAddress address, SystemEvents& events, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // Called on the main thread from inside the client's own processing.
    std::function<void(const Change&)> onChange;
    // True when all channels are joined, false when a live feed is lost or stopped.
    std::function<void(bool)> onStatus;
    // The feed is live again after having been live since start(): reload everything.
    std::function<void()> onResync;

    // The four channels, in the order they are joined.
    static const QList<Topic>& topics();

    // Starts following the rows of `userId`. A second call for the running
    // user only replaces the provider; for another user it reconnects.
    void start(const QString& userId, TokenProvider tokenProvider);
    void stop();
    // Drops the connection and connects again at once (when running).
    void reconnectNow(const QString& reason);

    bool isConnected() const { return m_isConnected; }
    void setTiming(const Timing& timing) { m_timing = timing; }

    // The change in the payload of a "postgres_changes" message, if any.
    static std::optional<Change> change(const QJsonObject& payload) { return Change::fromPayload(payload); }
    // The socket address on the backend: ws(s)://host[:port]/realtime/v1/websocket?apikey=..&vsn=1.0.0.
    static std::optional<QUrl> socketURL(const BackendAddress& address);
    static QJsonObject joinMessage(const Topic& topic, const QString& userId, const QString& token,
                                   const QString& ref);

private:
    QCoro::Task<void> connectSocket();
    // Whether the feed is on the application's own backend, which does not
    // run: it then waits for it to run again, and connects.
    bool heldBackByLocalBackend();
    QCoro::Task<void> renewToken();
    void send(const QJsonObject& message);
    void flushOutbox();
    void handle(const QByteArray& frame);
    void handleReply(const QString& ref, const QJsonObject& payload);
    void didJoinAll();
    void heartbeat();
    void connectionLost(qint64 gen, const QString& reason);
    void scheduleReconnect();
    void teardown();
    void installObservers();
    void removeObservers();
    void networkChanged(bool usable);
    QString nextRef();
    void reportStatus(bool live);

    BackendAddress m_address;
    SystemEvents& m_events;
    Timing m_timing;

    QPointer<QWebSocket> m_socket;
    QStringList m_outbox; // messages sent before the socket opened
    std::optional<QString> m_userId;
    TokenProvider m_tokenProvider;
    std::optional<QString> m_currentToken;
    qint64 m_generation = 0;
    qint64 m_refCounter = 0;
    QHash<QString, QString> m_joinRefs; // reference -> topic of joins not yet answered
    QSet<QString> m_joinedTopics;
    std::optional<QString> m_pendingHeartbeatRef;
    QTimer m_heartbeatTimer;
    QTimer m_tokenTimer;
    QTimer m_reconnectTimer;
    qint64 m_attempt = 0;
    bool m_isConnected = false;
    bool m_everJoined = false;
    bool m_running = false;
    bool m_networkUp = true;
    bool m_awaitsLocalBackend = false;
    QList<QMetaObject::Connection> m_observers;
};
