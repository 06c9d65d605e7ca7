#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The backend that the application runs for itself when none is configured:
// vornelo-server from beside the application, on a free loopback port, with
// its data in the user's data folder. The server lives as long as this
// object, and never longer than the application's process.
//
// A server that says it is upgrading its data file is waited for as long as
// it runs: stopped half-way, the upgrade would be undone and start again from
// the beginning at the next launch.
//
// A server that ends while it serves is told (setEndedObserver) and can be
// started again on the same data file and port (restart()), so that the
// address and key the application uses stay right.
class EmbeddedServer
{
public:
    // How long a server may take to say anything.
    static constexpr std::chrono::milliseconds defaultStartTimeout{15000};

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
        // "data_file_unwritable", "port_unavailable", or one this application
        // does not know.
        QString reason;
        // The server's own words.
        QString detail;
        // The file or folder concerned; empty when there is none.
        QString path;
    };

    EmbeddedServer();
    ~EmbeddedServer();

    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // When neither the bundle settings nor the environment name a backend:
    // the server found beside `applicationDir`, not yet started. Null when a
    // backend is configured.
    static std::unique_ptr<EmbeddedServer> whenNoBackend(const QString& applicationDir);

    // Starts the server with its data in defaultDataFile() and points this
    // process's backend settings at it. Call before anything reads the backend
    // settings. False with errorString() when it did not start (the reason
    // also goes to standard error, and the application runs without a backend).
    bool startForApplication();

    // The server program beside the application, or in the build tree's
    // layout; empty when there is none.
    static QString findProgram(const QString& applicationDir);

    // "vornelo/server.db" in the user's data folder ($XDG_DATA_HOME).
    static QString defaultDataFile();

    // Starts `program` with `dataFile` and waits for the line with its
    // address: up to the start timeout for its first word, and as long as it
    // runs once it says it upgrades. False with errorString() when it gave none.
    bool start(const QString& program, const QString& dataFile);
    // Starts the server that ended again, with the data file and the port of
    // the last start; false with errorString() (and refusal()) when it did
    // not give its address, or gave another key.
    bool restart();
    // Ends the server (SIGTERM), and kills it when it has not ended 3 s later;
    // a server amid an upgrade is never killed: it is waited for.
    void stop();

    void setStartTimeout(std::chrono::milliseconds timeout) { m_startTimeout = timeout; }

    // Told when the server says it upgrades its data file, and at each of its
    // estimates of the share done, while start() waits.
    void setUpgradeObserver(std::function<void(const Upgrade&)> observer)
    {
        m_upgradeObserver = std::move(observer);
    }
    // Ends the wait of start() (the user quit meanwhile): it returns false
    // and the server is stopped. A server amid an upgrade finishes it first,
    // and start() waits for that with the event loop running.
    void abandonStart();
    // Takes an abandonStart() back while start() still waits (the user asked
    // for the application again): start() returns true once the server serves.
    void resumeStart();
    bool abandoned() const { return m_abandoned; }

    // Told, from the event loop, when the server ends while it serves (it
    // crashed or was killed), not when stop() ends it.
    void setEndedObserver(std::function<void()> observer) { m_endedObserver = std::move(observer); }
    // The server's process id while it runs, else 0.
    qint64 processId() const { return m_process.processId(); }

    bool isRunning() const { return m_process.state() == QProcess::Running && !m_url.isEmpty(); }
    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    QString errorString() const { return m_error; }
    // Set when start() failed because the server refused to serve.
    const std::optional<Refusal>& refusal() const { return m_refusal; }

private:
    bool startOn(const QString& program, const QString& dataFile);
    bool fail(const QString& error);
    // start() was abandoned: the server that gave its address is stopped.
    bool failClosed();
    // Reads the server's lines until its address; false with the reason when none came.
    bool awaitAddress();
    // A line about the upgrade; false when the line is none.
    bool readUpgradeLine(const QByteArray& line);
    bool readAddress(const QByteArray& line);
    // The server's refusal to serve; false when the line is none.
    bool readRefusal(const QByteArray& line);

    QString m_program;
    QString m_dataFile;
    // The port asked for: 0 for any free one.
    quint16 m_port = 0;
    bool m_stopping = false;
    std::function<void()> m_endedObserver;
    std::chrono::milliseconds m_startTimeout = defaultStartTimeout;
    QProcess m_process;
    std::function<void(const Upgrade&)> m_upgradeObserver;
    std::optional<Upgrade> m_upgrade;
    QEventLoop* m_waiting = nullptr;
    bool m_abandoned = false;
    QUrl m_url;
    QString m_anonKey;
    // The key of the first start, which the application keeps.
    QString m_servedKey;
    QString m_error;
    std::optional<Refusal> m_refusal;
};
