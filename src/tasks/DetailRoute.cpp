/*
 * Turns the store's sidebar selection into the page to show. The fixed sidebar kinds return at
 * once; a project selection goes on to look up the selected project and then the selected task,
 * and a lookup that fails returns the route as filled so far, with welcome as the starting page.
 */
#include "tasks/DetailRoute.h"

#include "store/AppStore.h"

DetailRoute detailRoute(const AppStore& store)
{
    using Kind = ViewState::SidebarSelection::Kind;
    DetailRoute route;
    const ViewState::SidebarSelection& selection = store.view().sidebarSelection();
    switch (selection.kind()) {
    case Kind::aiSessions:
        route.page = DetailRoute::Page::aiSessions;
        return route;
    case Kind::earnings:
        route.page = DetailRoute::Page::earnings;
        return route;
    case Kind::trips:
        route.page = DetailRoute::Page::trips;
        route.tripsProjectId = selection.projectId();
        return route;
    case Kind::project:
        break;
    }

    const std::optional<QString>& projectId = store.view().selectedProjectId();
    if (!projectId)
        return route;
    for (const Project& project : store.account().projects()) {
        if (project.id == *projectId) {
            route.project = project;
            break;
        }
    }
    if (!route.project)
        return route;
    route.page = DetailRoute::Page::projectColumn;

    const std::optional<QString>& taskId = store.view().selectedTaskId();
    if (!taskId)
        return route;
    // Looks only in the list of the chosen project, so a selected task id from another project is
    // not found and the page stays projectColumn.
    for (const TaskItem& task : store.tasks().tasksByProject().value(route.project->id)) {
        if (task.id == *taskId) {
            route.task = task;
            route.page = DetailRoute::Page::inspector;
            break;
        }
    }
    return route;
}

bool isCompactWidth(int width)
{
    // 879 is compact, 880 is not.
    return width < 880;
}
