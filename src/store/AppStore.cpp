#include "store/AppStore.h"

AppStore::AppStore(QObject* parent) : QObject(parent) {}

AppStore::~AppStore() = default;

void AppStore::published(Field field)
{
    if (field == Field::tasksByProject)
        rebindTimer();
    emit changed(field);
}

size_t qHash(const AppStore::SidebarSelection& selection, size_t seed)
{
    return qHashMulti(seed, int(selection.kind()), selection.projectId().has_value(),
                      selection.projectId().value_or(QString()));
}
