#pragma once

#include "backend/QueryItems.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

class AppStore;
class AuthStore;
class SyncArea;

// The full reload of the sync area: the four core reads side by side, the
// lists derived from them, then teams, then the secondary loaders.
class FullReload
{
public:
    FullReload(AppStore& store, SyncArea& sync);

    QCoro::Task<void> run(AuthStore& auth);
    // The start of the time entries a reload at `now` reads: 30 calendar
    // days back in the local calendar. Entries that end later are held.
    static QDateTime entryWindowStart(const QDateTime& now);
    // The time-entry read: entries that ended at or after `since`.
    static QueryItems recentEntriesQuery(const QString& since);

private:
    class Running;

    AppStore& m_store;
    SyncArea& m_sync;
};
