#pragma once

#include <QDBusConnection>
#include <QObject>

// The machine's events that matter to a long-lived connection: the network
// coming and going (the platform's reachability watch) and waking from sleep
// (logind's PrepareForSleep(false) on the given bus). Without a bus, or
// without a reachability watch, that part stays silent.
class SystemEvents : public QObject
{
    Q_OBJECT

public:
    explicit SystemEvents(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    // The process's watcher on the system bus; made at first use on the main thread.
    static SystemEvents& shared();

    // Whether the machine has a network route now (true when unknown).
    bool isNetworkUsable() const;

signals:
    void networkUsableChanged(bool usable);
    void wokeFromSleep();

private slots:
    void prepareForSleep(bool goingToSleep);
};
