#include "backend/LocalBackend.h"

#include "waits/SignalWait.h"

#include <algorithm>
#include <chrono>

namespace {

// A request may be refused before the keeper has heard that the backend
// ended: it is given this long to hear it.
constexpr std::chrono::milliseconds localBackendNoticeTime{2000};

} // namespace

LocalBackend& LocalBackend::shared()
{
    static LocalBackend instance;
    return instance;
}

void LocalBackend::setAddress(const QUrl& address)
{
    m_address = address;
}

bool LocalBackend::serves(const QUrl& url) const
{
    return m_state != State::absent && !m_address.isEmpty() && url.host() == m_address.host() &&
           url.port() == m_address.port();
}

void LocalBackend::setRunning()
{
    ++m_starts;
    m_state = State::running;
    m_problem.clear();
    emit stateChanged();
}

void LocalBackend::setRestarting()
{
    m_state = State::restarting;
    m_problem.clear();
    emit stateChanged();
}

void LocalBackend::setStopped(const QString& problem)
{
    m_state = State::stopped;
    m_problem = problem;
    emit stateChanged();
}

void LocalBackend::reset()
{
    m_state = State::absent;
    m_address.clear();
    m_problem.clear();
    emit stateChanged();
}

QCoro::Task<bool> LocalBackend::awaitRestart(quint64 startsWhenSent, QDeadlineTimer deadline)
{
    LocalBackend& backend = shared();
    const QDeadlineTimer noticed(localBackendNoticeTime);
    // A new server may give its address and end in one turn: each change is looked at once.
    SignalWait changed(&backend, &LocalBackend::stateChanged);
    for (;;) {
        const State state = backend.m_state;
        if (state == State::absent || state == State::stopped || deadline.hasExpired())
            co_return false;
        if (state == State::running && backend.m_starts != startsWhenSent)
            co_return true;
        // Running as when the request was sent: the end may not have been heard yet.
        if (state == State::running && noticed.hasExpired())
            co_return false;
        co_await changed.next(state == State::running ? std::min(noticed, deadline) : deadline);
    }
}

#include "moc_LocalBackend.cpp"
