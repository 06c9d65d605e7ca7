#pragma once

#include <QString>

class ViewState;

// What choosing a finder's project or task does to the main window's
// selection. The project page is shown too, so that a choice made while
// another page (earnings) is shown is seen. The task is selected last: the
// main window clears the task whenever the project changes.
namespace FinderSelection {

void showProject(ViewState& view, const QString& projectId);
void showTask(ViewState& view, const QString& projectId, const QString& taskId);

} // namespace FinderSelection
