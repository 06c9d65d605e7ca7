#include "sessions/RunLock.h"

#include "store/Alive.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

RunLease& RunLease::operator=(RunLease&& other) noexcept
{
    if (this != &other) {
        if (m_lock)
            m_lock->release();
        m_lock = std::exchange(other.m_lock, nullptr);
    }
    return *this;
}

RunLease::~RunLease()
{
    if (m_lock)
        m_lock->release();
}

RunLock::RunLock(const QString& lockFilePath, QObject* parent)
    : QObject(parent), m_file(lockFilePath.isEmpty() ? defaultPath() : lockFilePath)
{
    // A lock is stale only when the program that took it is gone, never by age:
    // a run that waits on the network may hold it for minutes.
    m_file.setStaleLockTime(0);
    QDir().mkpath(QFileInfo(lockFilePath.isEmpty() ? defaultPath() : lockFilePath).absolutePath());
}

RunLock::~RunLock()
{
    release();
}

QString RunLock::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           "/vornelo/claude-sessions.lock"_L1;
}

QCoro::Task<RunLease> RunLock::acquire()
{
    const Alive alive(this);
    while (m_held || !m_file.tryLock(0)) {
        co_await QCoro::sleepFor(100ms);
        if (!alive)
            co_return RunLease();
    }
    m_held = true;
    co_return RunLease(this);
}

void RunLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_file.unlock();
}

#include "moc_RunLock.cpp"
