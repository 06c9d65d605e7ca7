#include "shell/FinderSelection.h"

#include "store/ViewState.h"

namespace {

void showProjectPage(ViewState& view, const QString& projectId)
{
    view.setSelectedProjectId(projectId);
    view.setSidebarSelection(ViewState::SidebarSelection::project(projectId));
}

} // namespace

namespace FinderSelection {

void showProject(ViewState& view, const QString& projectId)
{
    showProjectPage(view, projectId);
    view.setSelectedTaskId(std::nullopt);
}

void showTask(ViewState& view, const QString& projectId, const QString& taskId)
{
    showProjectPage(view, projectId);
    view.setSelectedTaskId(taskId);
}

} // namespace FinderSelection
