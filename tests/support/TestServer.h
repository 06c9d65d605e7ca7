#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Starts vornelo-server (the path in the VORNELO_SERVER environment variable)
// on a free loopback port with a fresh database in a temporary folder, and
// stops it when destroyed. The server's log goes to the test's stderr. Its
// map search leads nowhere unless the arguments name one ("--map-search").
class TestServer
{
public:
    explicit TestServer(QStringList extraArguments = {});
    ~TestServer();

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Starts the server and waits for the line with its address (after the
    // lines of an upgrade of its data file); false with errorString() set
    // when it could not be started.
    bool start();
    // Starts the server again on the port and data file of the last start,
    // once that run has ended (after a SIGKILL); as start().
    bool restart();
    // Ends the server as the application does (SIGTERM) and waits for it.
    void stop();
    // The running server's process id; 0 when none runs.
    qint64 pid() const { return m_process.processId(); }
    // Sends `signal` to the running server (SIGSTOP to stall it, SIGCONT,
    // SIGKILL to end it); false, sending nothing, when none runs. Never
    // ::kill(pid()): with no server that is kill(0), which signals every
    // process of the caller's group, under a parallel ctest run the other
    // tests and their servers.
    bool signal(int signal) const;
    // Waits until a further request reaches the server while it is stalled
    // (SIGSTOP): until a connection to it that held no bytes it has not read
    // holds some. False when none came within `timeoutMs`.
    bool waitForFurtherRequest(int timeoutMs) const;
    // The lines the last start() read before the address: {"upgrading": ...}
    // and {"upgrade_progress": ...} while it upgraded the data file.
    const QList<QJsonObject>& upgradeLines() const { return m_upgradeLines; }
    // How the last run ended: its exit code, -1 while it runs or after a crash or kill.
    int exitCode() const;

    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    QString dataFile() const;
    QString folder() const { return m_folder.path(); }
    QString errorString() const { return m_error; }

private:
    bool startOn(int port);
    // The client ends of the connections to the server that hold bytes it
    // has not read, taken by it or still waiting to be, as the system's
    // table of connections names them ("0100007F:D431").
    QSet<QByteArray> connectionsWithUnreadBytes() const;

    QStringList m_extraArguments;
    QTemporaryDir m_folder;
    QProcess m_process;
    QUrl m_url;
    QString m_anonKey;
    QString m_error;
    QList<QJsonObject> m_upgradeLines;
};
