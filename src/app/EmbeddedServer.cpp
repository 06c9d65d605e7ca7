/*
 * Runs the backend as a child process and follows it through the lines it prints. startOn() clears
 * the last start's results, passes on the listening socket and launches the program; readLines()
 * then takes each line as upgrade news, a refusal or the address, and ends the start through
 * served() or fail(). m_starting marks a start as open, and stop() clears it, so that late output
 * or an exit is no longer taken as part of it. After serving, processEnded() reports an end nobody
 * asked for, and restart() reuses the data file, socket and key.
 */
#include "app/EmbeddedServer.h"

#include "projects/NominatimLookup.h"
#include "records/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

EmbeddedServer::EmbeddedServer()
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &EmbeddedServer::deadlinePassed);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EmbeddedServer::readLines);
    connect(&m_process, &QProcess::finished, this, &EmbeddedServer::processEnded);
}

// May block: stop() waits for the process, and for as long as it takes when an upgrade is under
// way.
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
    // A missing program still yields an object, with the error already set; startForApplication()
    // reports it through the same signal as any other failed start.
    server->m_program = findProgram(applicationDir);
    if (server->m_program.isEmpty())
        server->m_error =
            u"vornelo-server is not installed beside %1"_s.arg(QDir::toNativeSeparators(applicationDir));
    return server;
}

void EmbeddedServer::startForApplication()
{
    // Connected before the start, because startEnded() can be emitted from within start() itself
    // when the folder, port or program fails.
    connect(
        this, &EmbeddedServer::startEnded, this,
        [this] {
            if (!isRunning() && !m_abandoned)
                std::fprintf(stderr, "vornelo: the local backend could not start: %s\n", qPrintable(m_error));
        },
        Qt::SingleShotConnection);
    if (!m_program.isEmpty())
        return start(m_program, defaultDataFile());
    // fail() emits startEnded() only while a start is open, so one is opened just to be ended.
    m_starting = true;
    fail(m_error);
}

void EmbeddedServer::pointApplicationHere() const
{
    // Never through the environment: the programs this one starts would inherit
    // an address that outlives it.
    Config::useOwnBackend({m_url.toString(), m_anonKey});
}

QString EmbeddedServer::findProgram(const QString& applicationDir)
{
    const QDir folder(applicationDir);
    // The second candidate climbs two folders: from /b/app/bin it gives /b/server/vornelo-server.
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

std::optional<QString> EmbeddedServer::prepareFolder(const QString& folder)
{
    // mkpath() also succeeds for a folder that already exists, so its permissions are narrowed to
    // the owner at every start.
    if (!QDir().mkpath(folder))
        return u"it cannot be made"_s;
    // The data holds every local account's password hash and sessions: for the user's eyes only.
    QFile made(folder);
    if (!made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return made.errorString();
    return std::nullopt;
}

void EmbeddedServer::start(const QString& program, const QString& dataFile)
{
    stop();
    // A port of its own, which no earlier server of this object had.
    m_listener.reset();
    // With no key remembered, readLines() accepts whichever key the new server gives.
    m_servedKey.clear();
    startOn(program, dataFile);
}

void EmbeddedServer::restart()
{
    stop();
    // m_servedKey is set only when a server is accepted as serving, so a restart needs an earlier
    // start that got that far.
    if (m_program.isEmpty() || m_dataFile.isEmpty() || !m_listener || m_servedKey.isEmpty()) {
        m_starting = true;
        fail(u"the local backend never gave an address to start again on"_s);
        return;
    }
    startOn(m_program, m_dataFile);
}

void EmbeddedServer::startOn(const QString& program, const QString& dataFile)
{
    m_program = program;
    m_dataFile = dataFile;
    // Besides hiding old results from readers, the empty address matters to stop(), which takes an
    // upgrade without an address as still running.
    m_url.clear();
    m_anonKey.clear();
    m_error.clear();
    m_refusal.reset();
    m_upgrade.reset();
    m_keyChanged = false;
    m_abandoned = false;
    m_starting = true;
    const QString folder = QFileInfo(dataFile).absolutePath();
    if (const std::optional<QString> problem = prepareFolder(folder)) {
        m_refusal = Refusal{u"data_folder_unwritable"_s, *problem, folder};
        return fail(u"cannot prepare the folder %1: %2"_s.arg(QDir::toNativeSeparators(folder), *problem));
    }
    if (!m_listener)
        m_listener = std::make_unique<LoopbackListener>();
    if (!m_listener->isOpen()) {
        const QString detail = m_listener->errorString();
        // The listener that did not open is dropped, so a later start() tries a new one, while
        // restart() gives up for want of it.
        m_listener.reset();
        m_refusal = Refusal{u"port_unavailable"_s, detail, QString()};
        return fail(u"%1 cannot be given a port: %2"_s.arg(program, detail));
    }

    const int descriptor = m_listener->descriptor();
    m_process.setProgram(program);
    QStringList arguments{u"--data"_s, dataFile, u"--listen-fd"_s, QString::number(descriptor)};
    // The company and address search asks the map search the user's settings name, as the
    // program's own lookups do; a setting that names no web address leaves the server's own.
    const QUrl mapSearch(NominatimLookup::serviceUrl(), QUrl::StrictMode);
    if (mapSearch.isValid() && (mapSearch.scheme() == u"http"_s || mapSearch.scheme() == u"https"_s) &&
        !mapSearch.host().isEmpty())
        arguments += {u"--map-search"_s, mapSearch.toString()};
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec, so it must stay limited to plain system calls. The
    // descriptor is captured by value, and the death signal setting survives the exec. Linux ties
    // that signal to the thread that forked, so start from one that lives as long as the
    // application.
    m_process.setChildProcessModifier([descriptor] {
        // Should the application die without stopping it, the server goes too.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        LoopbackListener::handOnInChild(descriptor);
    });
    m_process.start();
    // Only the system's start of the program: its answer comes through the event loop.
    if (!m_process.waitForStarted(int(m_startTimeout.count())))
        return fail(u"%1 did not start: %2"_s.arg(program, m_process.errorString()));
    // Counted anew after the launch: with the default of 15 s, a silent program can take up to 15
    // s to launch and 15 s more before the start fails.
    m_deadline.start(m_startTimeout);
}

void EmbeddedServer::readLines()
{
    // Only whole lines are taken; a partial one waits for the next signal. served() and fail()
    // clear m_starting, which ends the loop.
    while (m_starting && m_process.canReadLine()) {
        const QByteArray line = m_process.readLine();
        if (readUpgradeLine(line)) {
            // Not armed again during this start, so the upgrade and the wait for the address after
            // it have no time limit.
            m_deadline.stop();
            continue;
        }
        if (readRefusal(line))
            return fail(u"%1 refused to start: %2"_s.arg(m_program, m_refusal->detail));
        if (!readAddress(line))
            return fail(u"%1 gave no usable address"_s.arg(m_program));
        // readAddress() has just stored the address, so stop() no longer sees an upgrade and the
        // usual stop time-out applies.
        if (m_abandoned)
            return failClosed();
        // The application keeps the key it was given; a server of another key would refuse it.
        if (!m_servedKey.isEmpty() && m_anonKey != m_servedKey) {
            m_keyChanged = true;
            return fail(u"%1 answers with another key after its restart"_s.arg(m_program));
        }
        m_servedKey = m_anonKey;
        return served();
    }
}

void EmbeddedServer::processEnded()
{
    if (m_starting) {
        // Its last lines first: a refusal comes just before the end.
        readLines();
        if (m_starting)
            fail(m_upgrade ? u"%1 ended while it upgraded its data"_s.arg(m_program)
                           : u"%1 ended before it gave its address"_s.arg(m_program));
        return;
    }
    // Only a server that served and that nobody stopped.
    if (!m_stopping && !m_url.isEmpty() && m_endedObserver)
        m_endedObserver();
}

void EmbeddedServer::deadlinePassed()
{
    if (m_starting && !m_upgrade)
        fail(u"%1 gave no address within %2 ms"_s.arg(m_program).arg(m_startTimeout.count()));
}

// An "upgrading" object with from 3 and to 5 gives versions 3 and 5 with no share yet; a later
// "upgrade_progress" of 1.2 is stored as 1. Progress without a preceding "upgrading" counts as no
// upgrade line, and as it holds no address either, it fails the start.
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
    // Stays set after the failure, which keeps startForApplication() from printing an error for a
    // start the user gave up. During an upgrade the flag alone is set, and readLines() acts on it
    // when the address comes, so resumeStart() can still take it back.
    m_abandoned = true;
    // Closed amid an upgrade: it finishes first, while events (a later launch's request) flow.
    if (m_starting && !m_upgrade)
        failClosed();
}

void EmbeddedServer::resumeStart()
{
    if (m_starting)
        m_abandoned = false;
}

void EmbeddedServer::failClosed()
{
    // A server that has given its address ends at once when asked.
    fail(u"the application was closed before %1 gave its address"_s.arg(m_program));
}

void EmbeddedServer::stop()
{
    m_deadline.stop();
    // Amid its upgrade until it gives its address.
    const bool upgrading = m_upgrade && m_url.isEmpty();
    // Cleared before the wait, so the start is given up without startEnded(); fail() remembers the
    // old value to emit it itself.
    m_starting = false;
    if (m_process.state() == QProcess::NotRunning)
        return;
    // finished() can be emitted inside the waits below, and this flag keeps processEnded() from
    // reporting the requested end to the observer.
    m_stopping = true;
    const auto stopped = qScopeGuard([this] { m_stopping = false; });
    m_process.terminate();
    // It ends once its upgrade is done; ended earlier, the upgrade would be undone.
    if (upgrading) {
        m_process.waitForFinished(-1);
        return;
    }
    // With the defaults this blocks for at most about 6 s: 3 s for the server to end by itself and
    // 3 s after the kill.
    if (!m_process.waitForFinished(int(m_stopTimeout.count()))) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void EmbeddedServer::served()
{
    m_deadline.stop();
    // Cleared before the signal, since isRunning() is false while a start is open and the
    // receivers ask it.
    m_starting = false;
    emit startEnded();
}

void EmbeddedServer::fail(const QString& error)
{
    const bool starting = m_starting;
    // Must come before the address is cleared: with an upgrade recorded and no address, stop()
    // would wait without limit for a server that has already finished upgrading.
    stop();
    m_url.clear();
    m_anonKey.clear();
    m_error = error;
    if (starting)
        emit startEnded();
}

// Both fields are stored only after every check has passed, so an unusable line leaves the address
// and key as they were.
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

bool EmbeddedServer::readRefusal(const QByteArray& line)
{
    const QJsonValue said = QJsonDocument::fromJson(line).object().value(u"refused"_s);
    if (!said.isObject())
        return false;
    const QJsonObject refused = said.toObject();
    // Missing or non-text fields become empty strings; the refusal still counts, and its text then
    // falls back on the error string.
    m_refusal = Refusal{refused.value(u"reason"_s).toString(), refused.value(u"detail"_s).toString(),
                        refused.value(u"path"_s).toString()};
    return true;
}

#include "moc_EmbeddedServer.cpp"
