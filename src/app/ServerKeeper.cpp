/*
 * Restarts a server that has ended and publishes each stage through LocalBackend. The observer
 * calls ended(), which sets a timer for restart(); the server's startEnded then leads to
 * restartEnded(). A stop reason is kept as a function of the language, so that a language change
 * can word it anew.
 */
#include "app/ServerKeeper.h"

#include "app/BackendProblem.h"
#include "app/EmbeddedServer.h"
#include "backend/LocalBackend.h"
#include "text/Loc.h"

#include <QTimer>

namespace {

constexpr std::chrono::minutes serverKeeperWindow{1};
// The first restart comes at once; each further one within the minute a little later.
constexpr std::chrono::milliseconds serverKeeperStep{500};

} // namespace

ServerKeeper::ServerKeeper(EmbeddedServer& server, QObject* parent) : QObject(parent), m_server(server)
{
    LocalBackend::shared().setAddress(m_server.url());
    LocalBackend::shared().setRunning();
    m_server.setEndedObserver([this] { ended(); });
    connect(&m_server, &EmbeddedServer::startEnded, this, &ServerKeeper::restartEnded);
    connect(&Loc::shared(), &Loc::langChanged, this, [this](const QString& lang) {
        if (m_problem && LocalBackend::shared().state() == LocalBackend::State::stopped)
            LocalBackend::shared().setStopped(m_problem(lang));
    });
}

ServerKeeper::~ServerKeeper()
{
    // The server outlives this object and its observer captures `this`, so it has to be cleared
    // here.
    m_server.setEndedObserver({});
    LocalBackend::shared().reset();
}

void ServerKeeper::ended()
{
    const auto now = std::chrono::steady_clock::now();
    // Ends are appended in time order, so the oldest stand at the front and the loop can stop at
    // the first recent one.
    while (!m_ends.empty() && now - m_ends.front() > serverKeeperWindow)
        m_ends.pop_front();
    m_ends.push_back(now);
    const int times = int(m_ends.size());
    // With a limit of 3, the first three ends within a minute restart after 0, 500 and 1000 ms;
    // the fourth gives up.
    if (times > restartsPerMinute) {
        tellStopped([times](const QString& lang) { return BackendProblem::endedRepeatedly(times, lang); });
        return;
    }
    LocalBackend::shared().setRestarting();
    // Not from within the signal of the process that ended.
    QTimer::singleShot(serverKeeperStep * (times - 1), this, &ServerKeeper::restart);
}

void ServerKeeper::restart()
{
    ++m_restarts;
    m_server.restart();
}

void ServerKeeper::restartEnded()
{
    if (m_server.isRunning()) {
        m_problem = {};
        LocalBackend::shared().setRunning();
        return;
    }
    EmbeddedServer& server = m_server;
    tellStopped([&server](const QString& lang) { return BackendProblem::notRestarted(server, lang); });
}

void ServerKeeper::tellStopped(std::function<QString(const QString& lang)> problem)
{
    m_problem = std::move(problem);
    LocalBackend::shared().setStopped(m_problem(Loc::currentCode()));
}

#include "moc_ServerKeeper.cpp"
