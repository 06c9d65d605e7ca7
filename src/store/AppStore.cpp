#include "store/AppStore.h"

AppStore::AppStore(QObject* parent) : QObject(parent) {}

AppStore::~AppStore() = default;

void AppStore::announceTaskLists()
{
    rebindTimer();
    emit tasksByProjectChanged();
}

size_t qHash(const AppStore::SidebarSelection& selection, size_t seed)
{
    return qHashMulti(seed, int(selection.kind()), selection.projectId().has_value(),
                      selection.projectId().value_or(QString()));
}
