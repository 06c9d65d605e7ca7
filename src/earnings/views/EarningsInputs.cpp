/*
 * Collects what the earnings figures are computed from out of the store's areas into one Inputs
 * value. Entries read separately, from before the store's own, are merged in per task.
 */
#include "earnings/views/EarningsInputs.h"

#include "store/AppStore.h"

namespace {

void addEarlier(QHash<QString, QList<TimeEntry>>& entriesByTask,
                const QHash<QString, QList<TimeEntry>>& earlier)
{
    for (auto task = earlier.cbegin(); task != earlier.cend(); ++task) {
        // The lookup adds an empty list for a task the store holds no entries of; such a task
        // takes the earlier list whole.
        QList<TimeEntry>& held = entriesByTask[task.key()];
        if (held.isEmpty()) {
            held = *task;
            continue;
        }
        QSet<QString> heldIds;
        for (const TimeEntry& entry : std::as_const(held))
            heldIds.insert(entry.id);
        // With a and b held and b and c earlier, only c is appended: b would otherwise count
        // twice.
        for (const TimeEntry& entry : *task) {
            if (!heldIds.contains(entry.id))
                held.append(entry);
        }
    }
}

} // namespace

EarningsFigures::Inputs earningsInputs(const AppStore& store, const QHash<QString, QList<TimeEntry>>& earlier)
{
    EarningsFigures::Inputs inputs;
    inputs.projects = store.account().projects();
    inputs.tasksByProject = store.tasks().tasksByProject();
    inputs.entriesByTask = store.entries().entriesByTask();
    addEarlier(inputs.entriesByTask, earlier);
    inputs.billedEntryIds = store.billing().billedEntryIds();
    inputs.priorBilledTasks = store.billing().priorBilling().tasks;
    inputs.priorBilledPools = store.billing().priorBilling().poolProjects;
    inputs.profile = store.profile();
    const BillingArea& billing = store.billing();
    // Both parts must be loaded without error; otherwise the field stays as Inputs initialises it.
    if (billing.unbilledReady() && billing.priorBillingReady() && !billing.unbilledError() &&
        !billing.priorBillingError())
        inputs.unbilledEntries = billing.unbilledEntries();
    return inputs;
}
