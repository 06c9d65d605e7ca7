#include "shell/UserDataReset.h"

#include "store/AppStore.h"

void clearUserData(AppStore& store)
{
    store.view().setSelectedTaskId(std::nullopt);
    store.view().setSelectedTaskIds({});
    store.view().setSelectedProjectId(std::nullopt);
    store.view().setSidebarSelection(ViewState::SidebarSelection::project());
    store.view().setPendingInvoiceContext(std::nullopt);
    store.tasks().replaceAllTasks({});
    store.entries().replaceAllEntries({}, {});
    store.account().clearLocally();
    store.trips().clearLocally();
    store.billing().clearLocally();
    store.setProfile(std::nullopt);
    store.setLastError(std::nullopt);
}
