#include "app/EmbeddedServer.h"

#include "records/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

EmbeddedServer::EmbeddedServer()
{
    QObject::connect(&m_process, &QProcess::finished, [this] {
        // Only a server that served and that nobody stopped.
        if (!m_stopping && !m_url.isEmpty() && m_endedObserver)
            m_endedObserver();
    });
}

EmbeddedServer::~EmbeddedServer()
{
    stop();
}

std::unique_ptr<EmbeddedServer> EmbeddedServer::whenNoBackend(const QString& applicationDir)
{
    const Config::Backend configured =
        Config::readBackend(Config::bundleSettingsPath(), QProcessEnvironment::systemEnvironment());
    if (!configured.url.isEmpty())
        return nullptr;
    auto server = std::make_unique<EmbeddedServer>();
    server->m_program = findProgram(applicationDir);
    if (server->m_program.isEmpty())
        server->m_error =
            u"vornelo-server is not installed beside %1"_s.arg(QDir::toNativeSeparators(applicationDir));
    return server;
}

bool EmbeddedServer::startForApplication()
{
    if (m_program.isEmpty() || !start(m_program, defaultDataFile())) {
        if (!m_abandoned)
            std::fprintf(stderr, "vornelo: the local backend could not start: %s\n", qPrintable(m_error));
        return false;
    }
    qputenv("SUPABASE_URL", m_url.toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", m_anonKey.toUtf8());
    return true;
}

QString EmbeddedServer::findProgram(const QString& applicationDir)
{
    const QDir folder(applicationDir);
    for (const QString& candidate : {u"vornelo-server"_s, u"../../server/vornelo-server"_s}) {
        const QFileInfo file(folder.filePath(candidate));
        if (file.isFile() && file.isExecutable())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return QString();
}

QString EmbeddedServer::defaultDataFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/vornelo/server.db"_s;
}

bool EmbeddedServer::start(const QString& program, const QString& dataFile)
{
    m_port = 0;
    return startOn(program, dataFile);
}

bool EmbeddedServer::restart()
{
    // After a restart that failed, the port asked for then.
    const quint16 port = m_url.isEmpty() ? m_port : quint16(m_url.port(0));
    if (m_program.isEmpty() || m_dataFile.isEmpty() || port == 0 || m_servedKey.isEmpty())
        return fail(u"the local backend never gave an address to start again on"_s);
    m_port = port;
    if (!startOn(m_program, m_dataFile))
        return false;
    // The application keeps the key it was given; a server of another key would refuse it.
    if (m_anonKey != m_servedKey)
        return fail(u"%1 answers with another key after its restart"_s.arg(m_program));
    return true;
}

bool EmbeddedServer::startOn(const QString& program, const QString& dataFile)
{
    stop();
    m_program = program;
    m_dataFile = dataFile;
    m_url.clear();
    m_anonKey.clear();
    m_error.clear();
    m_refusal.reset();
    m_upgrade.reset();
    m_abandoned = false;
    // The data holds every local account's password hash and sessions: for the user's eyes only.
    const QString folder = QFileInfo(dataFile).absolutePath();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(u"cannot prepare the folder %1"_s.arg(QDir::toNativeSeparators(folder)));

    m_process.setProgram(program);
    m_process.setArguments({u"--data"_s, dataFile, u"--port"_s, QString::number(m_port)});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the application die without stopping it, the server goes too.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(int(m_startTimeout.count())))
        return fail(u"%1 did not start: %2"_s.arg(program, m_process.errorString()));

    return awaitAddress();
}

bool EmbeddedServer::awaitAddress()
{
    QEventLoop waiting;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &waiting, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &waiting, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &waiting, &QEventLoop::quit);
    deadline.start(m_startTimeout);
    m_waiting = &waiting;
    const auto done = qScopeGuard([this] { m_waiting = nullptr; });
    for (;;) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine();
            if (readUpgradeLine(line)) {
                deadline.stop();
                continue;
            }
            if (readRefusal(line))
                return fail(u"%1 refused to start: %2"_s.arg(m_program, m_refusal->detail));
            if (!readAddress(line))
                return fail(u"%1 gave no usable address"_s.arg(m_program));
            if (m_abandoned)
                return failClosed();
            return true;
        }
        // Closed amid an upgrade: it finishes first, while events (a later launch's request) flow.
        if (m_abandoned && !m_upgrade)
            return failClosed();
        if (m_process.state() != QProcess::Running)
            return fail(m_upgrade ? u"%1 ended while it upgraded its data"_s.arg(m_program)
                                  : u"%1 ended before it gave its address"_s.arg(m_program));
        if (!m_upgrade && !deadline.isActive())
            return fail(u"%1 gave no address within %2 ms"_s.arg(m_program).arg(m_startTimeout.count()));
        waiting.exec();
    }
}

bool EmbeddedServer::readUpgradeLine(const QByteArray& line)
{
    const QJsonObject said = QJsonDocument::fromJson(line).object();
    if (said.value(u"upgrading"_s).isObject()) {
        const QJsonObject versions = said.value(u"upgrading"_s).toObject();
        m_upgrade = Upgrade{versions.value(u"from"_s).toInt(), versions.value(u"to"_s).toInt(), std::nullopt};
    } else if (said.value(u"upgrade_progress"_s).isDouble() && m_upgrade) {
        m_upgrade->done = std::clamp(said.value(u"upgrade_progress"_s).toDouble(), 0.0, 1.0);
    } else {
        return false;
    }
    if (m_upgradeObserver)
        m_upgradeObserver(*m_upgrade);
    return true;
}

void EmbeddedServer::abandonStart()
{
    m_abandoned = true;
    if (m_waiting)
        m_waiting->quit();
}

void EmbeddedServer::resumeStart()
{
    if (m_waiting)
        m_abandoned = false;
}

bool EmbeddedServer::failClosed()
{
    // A server that has given its address ends at once when asked.
    stop();
    m_url.clear();
    m_anonKey.clear();
    return fail(u"the application was closed before %1 gave its address"_s.arg(m_program));
}

void EmbeddedServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_stopping = true;
    const auto stopped = qScopeGuard([this] { m_stopping = false; });
    m_process.terminate();
    // It ends once its upgrade is done; ended earlier, the upgrade would be undone.
    if (m_upgrade && m_url.isEmpty()) {
        m_process.waitForFinished(-1);
        return;
    }
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool EmbeddedServer::fail(const QString& error)
{
    stop();
    m_error = error;
    return false;
}

bool EmbeddedServer::readAddress(const QByteArray& line)
{
    const QJsonObject started = QJsonDocument::fromJson(line).object();
    const QUrl url(started.value(u"url"_s).toString(), QUrl::StrictMode);
    const QString anonKey = started.value(u"anon_key"_s).toString();
    if (!url.isValid() || url.scheme() != u"http"_s || url.host().isEmpty() || anonKey.isEmpty())
        return false;
    m_url = url;
    m_anonKey = anonKey;
    if (m_port == 0)
        m_servedKey = anonKey;
    return true;
}

bool EmbeddedServer::readRefusal(const QByteArray& line)
{
    const QJsonValue said = QJsonDocument::fromJson(line).object().value(u"refused"_s);
    if (!said.isObject())
        return false;
    const QJsonObject refused = said.toObject();
    m_refusal = Refusal{refused.value(u"reason"_s).toString(), refused.value(u"detail"_s).toString(),
                        refused.value(u"path"_s).toString()};
    return true;
}
