#include "TestServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtCore/qtestsupport_core.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

TestServer::TestServer(QStringList extraArguments) : m_extraArguments(std::move(extraArguments)) {}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::dataFile() const
{
    return m_folder.filePath(QStringLiteral("server.db"));
}

bool TestServer::start()
{
    return startOn(0);
}

bool TestServer::restart()
{
    m_process.waitForFinished(5000);
    return startOn(m_url.port());
}

bool TestServer::startOn(int port)
{
    const QString program = qEnvironmentVariable("VORNELO_SERVER");
    if (program.isEmpty()) {
        m_error = QStringLiteral("VORNELO_SERVER is not set");
        return false;
    }
    QStringList arguments{QStringLiteral("--data"), dataFile(), QStringLiteral("--port"),
                          QString::number(port)};
    arguments += m_extraArguments;
    // Under the sanitizers on a busy machine a large write can outlast the hosted database's
    // 8 s statement time-out; the tests get room, and a test of that deadline sets its own.
    const QString statementTimeout = QStringLiteral("--statement-timeout-seconds");
    if (!m_extraArguments.contains(statementTimeout)) {
        arguments += {statementTimeout, QStringLiteral("300")};
    }
    // No test reaches the internet: the company search's map search is one the
    // test starts, or a port where nothing answers.
    const QString mapSearch = QStringLiteral("--map-search");
    if (!m_extraArguments.contains(mapSearch)) {
        arguments += {mapSearch, QStringLiteral("http://127.0.0.1:9")};
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that aborts must not leave its server running: CTest would wait
    // for the server's inherited output pipe and stall.
    // The server leads a process group of its own, under the test's: a group
    // with no parent outside it in the session (CTest's tests, a CI job's) is
    // orphaned, and when any of its processes ends while one of them is
    // stopped, the kernel sends the whole group SIGHUP and SIGCONT. A server
    // stalled with SIGSTOP in such a group ends (SIGHUP) or goes on (SIGCONT)
    // whenever another test or tool in the group ends.
    m_process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // Only a guard against a server that never answers: a sanitized server on a busy machine
    // can take tens of seconds to start, and ctest's time-out is the real bound.
    const QDeadlineTimer deadline(90000);
    m_upgradeLines.clear();
    QJsonObject started;
    while (!started.contains(QStringLiteral("url"))) {
        while (!m_process.canReadLine()) {
            if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
                m_error = QStringLiteral("server did not start (see its log above)");
                return false;
            }
            m_process.waitForReadyRead(100);
        }
        started = QJsonDocument::fromJson(m_process.readLine()).object();
        if (started.contains(QStringLiteral("upgrading")) ||
            started.contains(QStringLiteral("upgrade_progress")))
            m_upgradeLines.append(started);
        else
            break;
    }
    m_process.closeReadChannel(QProcess::StandardOutput);
    m_url = QUrl(started.value(QStringLiteral("url")).toString());
    m_anonKey = started.value(QStringLiteral("anon_key")).toString();
    if (!m_url.isValid() || m_anonKey.isEmpty()) {
        m_error = QStringLiteral("unexpected start-up line");
        return false;
    }
    return true;
}

bool TestServer::signal(int signal) const
{
    const qint64 running = pid();
    return running > 0 && ::kill(pid_t(running), signal) == 0;
}

QSet<QByteArray> TestServer::connectionsWithUnreadBytes() const
{
    // Lines of "sl local_address rem_address st tx_queue:rx_queue ...", addresses as
    // "0100007F:1F90" and the state in hexadecimal ("0A" for a listening socket).
    // The end of a connection counts as one unread byte, so a connection closed
    // without a request holds one.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray serverPort = QByteArray::number(m_url.port(), 16).toUpper().rightJustified(4, '0');
    const QByteArray listening = "0A";
    QSet<QByteArray> holding;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields.at(1).endsWith(':' + serverPort) || fields.at(3) == listening)
            continue;
        if (fields.at(4).split(':').value(1).toLongLong(nullptr, 16) > 1)
            holding.insert(fields.at(2));
    }
    return holding;
}

bool TestServer::waitForFurtherRequest(int timeoutMs) const
{
    // The system writes the table in parts while connections come and go, so
    // one reading may miss a line: the connections that held bytes before
    // are those of a few readings.
    QSet<QByteArray> before;
    for (int reading = 0; reading < 3; ++reading)
        before.unite(connectionsWithUnreadBytes());
    return QTest::qWaitFor([&] { return !connectionsWithUnreadBytes().subtract(before).isEmpty(); },
                           timeoutMs);
}

int TestServer::exitCode() const
{
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
               ? m_process.exitCode()
               : -1;
}

void TestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
