#include "app/EmbeddedServer.h"

#include "records/Config.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

EmbeddedServer::EmbeddedServer() = default;

EmbeddedServer::~EmbeddedServer()
{
    stop();
}

std::unique_ptr<EmbeddedServer> EmbeddedServer::startWhenNoBackend(const QString& applicationDir)
{
    const Config::Backend configured =
        Config::readBackend(Config::bundleSettingsPath(), QProcessEnvironment::systemEnvironment());
    if (!configured.url.isEmpty())
        return nullptr;

    auto server = std::make_unique<EmbeddedServer>();
    const QString program = findProgram(applicationDir);
    if (program.isEmpty()) {
        std::fprintf(stderr,
                     "vornelo: no backend is configured and vornelo-server is not installed beside %s\n",
                     qPrintable(QDir::toNativeSeparators(applicationDir)));
        return nullptr;
    }
    if (!server->start(program, defaultDataFile())) {
        std::fprintf(stderr, "vornelo: the local backend could not start: %s\n",
                     qPrintable(server->errorString()));
        return nullptr;
    }
    qputenv("SUPABASE_URL", server->url().toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", server->anonKey().toUtf8());
    return server;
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
    stop();
    m_url.clear();
    m_anonKey.clear();
    m_error.clear();
    // The data holds every local account's password hash and sessions: for the user's eyes only.
    const QString folder = QFileInfo(dataFile).absolutePath();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(u"cannot prepare the folder %1"_s.arg(QDir::toNativeSeparators(folder)));

    m_process.setProgram(program);
    m_process.setArguments({u"--data"_s, dataFile, u"--port"_s, u"0"_s});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the application die without stopping it, the server goes too.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(int(startTimeout.count())))
        return fail(u"%1 did not start: %2"_s.arg(program, m_process.errorString()));

    const QDeadlineTimer deadline(startTimeout);
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running ||
            !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return fail(
                m_process.state() == QProcess::Running
                    ? u"%1 gave no address within %2 s"_s.arg(program).arg(startTimeout.count() / 1000)
                    : u"%1 ended before it gave its address"_s.arg(program));
    }
    if (!readAddress(m_process.readLine()))
        return fail(u"%1 gave no usable address"_s.arg(program));
    return true;
}

void EmbeddedServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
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
    return true;
}
