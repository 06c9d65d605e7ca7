#pragma once

#include "app/LoopbackListener.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The backend that the application runs for itself when none is configured:
// vornelo-server from beside the application, on a loopback port of its own,
// with its data in the user's data folder. The server lives as long as this
// object, and never longer than the application's process.
//
// The listening socket is this object's: it is opened at the first start and
// handed to every server started (`--listen-fd`), so its port stays the
// application's while it runs, also between a server that ended and the next.
//
// Starts run with the event loop: start() and restart() return at once, and
// startEnded() tells when the server gave its address or did not.
//
// A server that says it is upgrading its data file is waited for as long as
// it runs: stopped half-way, the upgrade would be undone and start again from
// the beginning at the next launch.
//
// A server that ends while it serves is told (setEndedObserver) and can be
// started again on the same data file and socket (restart()), so that the
// address and key the application uses stay right.
class EmbeddedServer : public QObject
{
    Q_OBJECT

public:
    // How long a server may take to say anything.
    static constexpr std::chrono::milliseconds defaultStartTimeout{15000};
    // How long a server asked to end may take before it is killed.
    static constexpr std::chrono::milliseconds defaultStopTimeout{3000};

    // The upgrade of the data file, as the server tells it.
    struct Upgrade
    {
        int fromVersion = 0;
        int toVersion = 0;
        // The share done, 0 to 1, once the server has estimated it.
        std::optional<double> done;
    };

    // Why the server would not serve, as it told.
    struct Refusal
    {
        // "newer_data_file", "data_file_not_private", "data_file_damaged",
        // "data_file_unwritable", "port_unavailable", "data_file_in_use" (a
        // server that still runs, perhaps stopped, holds the data file),
        // "data_folder_unwritable" (this application could not make the data
        // file's folder, or keep it for the user alone), or one this
        // application does not know.
        QString reason;
        // The server's own words.
        QString detail;
        // The file or folder concerned; empty when there is none.
        QString path;
    };

    EmbeddedServer();
    ~EmbeddedServer() override;

    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // When neither the bundle settings nor the environment name a backend:
    // the server found beside `applicationDir`, not yet started. Null when a
    // backend is configured.
    static std::unique_ptr<EmbeddedServer> whenNoBackend(const QString& applicationDir);

    // Starts the server with its data in defaultDataFile(). Once it gave its
    // address, pointApplicationHere() points this process's backend settings
    // at it; when it did not, the reason went to standard error (and the
    // application runs without a backend).
    void startForApplication();
    // Points this process's backend settings at the running server, in this
    // process alone (the programs it starts do not inherit them). Call before
    // anything reads them.
    void pointApplicationHere() const;

    // The server program beside the application, or in the build tree's
    // layout; empty when there is none.
    static QString findProgram(const QString& applicationDir);

    // "vornelo/server.db" in the user's data folder ($XDG_DATA_HOME).
    static QString defaultDataFile();

    // Starts `program` with `dataFile` on a free port, and reads its lines
    // until its address: up to the start timeout for its first word, and as
    // long as it runs once it says it upgrades. startEnded() follows, at once
    // when it could not be started at all; isRunning() then tells whether it
    // serves, errorString() why not.
    void start(const QString& program, const QString& dataFile);
    // Starts the server that ended again, with the data file and the socket
    // of the first start; as start(). It does not serve when it gave no
    // address (refusal()), or gave another key (keyChanged()).
    void restart();
    // Ends the server (SIGTERM), and kills it when it has not ended within
    // the stop time-out; a server amid an upgrade is never killed: it is
    // waited for. A start under way is given up, untold.
    void stop();
    // Between start() or restart() and startEnded().
    bool isStarting() const { return m_starting; }

    void setStartTimeout(std::chrono::milliseconds timeout) { m_startTimeout = timeout; }
    void setStopTimeout(std::chrono::milliseconds timeout) { m_stopTimeout = timeout; }

    // Told when the server says it upgrades its data file, and at each of its
    // estimates of the share done, while it starts.
    void setUpgradeObserver(std::function<void(const Upgrade&)> observer)
    {
        m_upgradeObserver = std::move(observer);
    }
    // Ends the start under way (the user quit meanwhile): it ends without
    // the server, which is stopped. A server amid an upgrade finishes it
    // first, and the start ends after that.
    void abandonStart();
    // Takes an abandonStart() back while the start is still under way (the
    // user asked for the application again): it ends once the server serves.
    void resumeStart();
    bool abandoned() const { return m_abandoned; }

    // Told, from the event loop, when the server ends while it serves (it
    // crashed or was killed), not when stop() ends it.
    void setEndedObserver(std::function<void()> observer) { m_endedObserver = std::move(observer); }
    // The server's process id while it runs, else 0.
    qint64 processId() const { return m_process.processId(); }

    bool isRunning() const
    {
        return !m_starting && m_process.state() == QProcess::Running && !m_url.isEmpty();
    }
    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    QString errorString() const { return m_error; }
    // Set when the start failed because the server refused to serve.
    const std::optional<Refusal>& refusal() const { return m_refusal; }
    // Whether the restart failed because the server answered with another key
    // than the first start's, which the application keeps.
    bool keyChanged() const { return m_keyChanged; }

signals:
    // A start or restart ended: the server serves (isRunning()), or not.
    void startEnded();

private:
    // Makes the folder, for the user alone; why that failed, if it did.
    static std::optional<QString> prepareFolder(const QString& folder);
    void startOn(const QString& program, const QString& dataFile);
    // The start ends: the server serves.
    void served();
    // The start ends without the server, which is stopped.
    void fail(const QString& error);
    // The start was abandoned: the server that gave its address is stopped.
    void failClosed();
    // Reads the server's lines while it starts.
    void readLines();
    void processEnded();
    void deadlinePassed();
    // A line about the upgrade; false when the line is none.
    bool readUpgradeLine(const QByteArray& line);
    bool readAddress(const QByteArray& line);
    // The server's refusal to serve; false when the line is none.
    bool readRefusal(const QByteArray& line);

    QString m_program;
    QString m_dataFile;
    std::unique_ptr<LoopbackListener> m_listener;
    bool m_starting = false;
    bool m_stopping = false;
    std::function<void()> m_endedObserver;
    std::chrono::milliseconds m_startTimeout = defaultStartTimeout;
    std::chrono::milliseconds m_stopTimeout = defaultStopTimeout;
    QTimer m_deadline;
    QProcess m_process;
    std::function<void(const Upgrade&)> m_upgradeObserver;
    std::optional<Upgrade> m_upgrade;
    bool m_abandoned = false;
    QUrl m_url;
    QString m_anonKey;
    // The key of the first start, which the application keeps.
    QString m_servedKey;
    bool m_keyChanged = false;
    QString m_error;
    std::optional<Refusal> m_refusal;
};
