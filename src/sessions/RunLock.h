#pragma once

#include <QCoro/QCoroTask>
#include <QLockFile>
#include <QObject>
#include <QPointer>

#include <utility>

class RunLock;

// Holds a RunLock until it is destroyed; empty when the lock went away first.
class RunLease
{
public:
    RunLease() = default;
    explicit RunLease(RunLock* lock) : m_lock(lock) {}
    RunLease(RunLease&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
    RunLease& operator=(RunLease&& other) noexcept;
    ~RunLease();

    explicit operator bool() const { return !m_lock.isNull(); }

private:
    QPointer<RunLock> m_lock;
};

// One run at a time of the work that reads the logged keys, logs work and
// writes the keys back: within this program and across running instances of
// it, through a lock file. A run that finds the lock taken waits for it.
class RunLock : public QObject
{
    Q_OBJECT

public:
    // The lock file of the user's cache folder unless `lockFilePath` names one.
    explicit RunLock(const QString& lockFilePath = {}, QObject* parent = nullptr);
    ~RunLock() override;

    // Waits until the lock is free, then holds it for the lease's life.
    QCoro::Task<RunLease> acquire();
    bool isHeld() const { return m_held; }

    static QString defaultPath();

private:
    friend class RunLease;
    void release();

    QLockFile m_file;
    bool m_held = false;
};
