#pragma once

#include "records/TimeEntry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// The time entries of the earnings page's period that the store does not
// hold: the store keeps the last 30 days, a longer period reads what lies
// before them, beside the page (which shows what the store holds until they
// arrive). What was read reaches a day into the store's window and is read
// again when the store's window has moved past it. It belongs to the account
// it was read for: a reload of that account keeps it (the store announces the
// user id at every reload, also when it stays the same); when the store shows
// another account, it is dropped and the period shown is read again for that
// account. A read that failed is tried again at the next reload.
class PeriodHistory : public QObject
{
    Q_OBJECT

public:
    PeriodHistory(AppStore& store, AuthStore& auth, QObject* parent = nullptr);

    // Reads the entries that a period from `from` (none: all time) needs
    // before the store's, unless they are read or being read already.
    void need(const std::optional<QDateTime>& from);
    // Drops what was read and the period asked for; a read under way is not taken.
    void forget();

    // Whether the time before the store's window that the period asked for
    // has arrived; true for a period within the window.
    bool holdsPeriod() const;

    // The entries read, per task, newest end first.
    const QHash<QString, QList<TimeEntry>>& entriesByTask() const { return m_entriesByTask; }

signals:
    // New entries were read, or what was read is gone.
    void changed();

private:
    QCoro::Task<void> read(std::optional<QDateTime> from, QDateTime before, quint64 generation);
    // Reads again what is held when the store's window has moved past it, and
    // what could not be read before.
    void followStoreWindow();
    // Drops the time of another account than the store now shows, and reads
    // the period shown for the one it shows.
    void followAccount();
    void drop();

    AppStore& m_store;
    AuthStore& m_auth;
    // The period the page shows, as last asked for (none for all time).
    std::optional<std::optional<QDateTime>> m_wanted;
    // The account whose time is held or being read.
    std::optional<QString> m_account;
    // What is read or being read: from its start (none for all time) to
    // before `m_before`.
    std::optional<std::optional<QDateTime>> m_coveredFrom;
    QDateTime m_before;
    QHash<QString, QList<TimeEntry>> m_entriesByTask;
    // The read of what is covered has arrived.
    bool m_landed = false;
    quint64 m_generation = 0;
};
