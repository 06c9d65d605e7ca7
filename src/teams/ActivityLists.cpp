#include "teams/ActivityLists.h"

#include "records/Clock.h"
#include "store/AppStore.h"

ActivityLists ActivityLists::of(const AppStore& store)
{
    return ActivityLists{store.account().projects(), store.tasks().tasksByProject(),
                         store.entries().entriesByTask(), store.entries().recentEntries(),
                         store.account().membersByTeam()};
}

ActivityMoment ActivityMoment::current()
{
    return ActivityMoment{Clock::now(), QTimeZone::systemTimeZone()};
}

QDateTime ActivityMoment::startOfDay(const QDateTime& moment) const
{
    return moment.toTimeZone(zone).date().startOfDay(zone);
}
