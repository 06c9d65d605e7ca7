#include "earnings/views/EarningsInputs.h"

#include "store/AppStore.h"

EarningsFigures::Inputs earningsInputs(const AppStore& store)
{
    EarningsFigures::Inputs inputs;
    inputs.projects = store.account().projects();
    inputs.tasksByProject = store.tasks().tasksByProject();
    inputs.entriesByTask = store.entries().entriesByTask();
    inputs.billedEntryIds = store.billing().billedEntryIds();
    inputs.priorBilledTasks = store.billing().priorBilling().tasks;
    inputs.priorBilledPools = store.billing().priorBilling().poolProjects;
    inputs.profile = store.profile();
    const BillingArea& billing = store.billing();
    if (billing.unbilledReady() && billing.priorBillingReady() && !billing.unbilledError() &&
        !billing.priorBillingError())
        inputs.unbilledEntries = billing.unbilledEntries();
    return inputs;
}
