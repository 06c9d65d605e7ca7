/*
 * Finds a task's project name by searching the account's projects for its id.
 */
#include "timer/views/ProjectNameOf.h"

#include "store/AppStore.h"

QString projectNameOf(const AppStore& store, const TaskItem& task)
{
    for (const Project& project : store.account().projects()) {
        if (project.id == task.project_id)
            return project.name;
    }
    return {};
}
