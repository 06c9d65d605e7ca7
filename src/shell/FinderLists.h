#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "shell/PaletteAction.h"

#include <QList>
#include <QString>

#include <optional>

class AppStore;

// What the main window's finders list, read from the store's projects and
// task lists. Matching is a plain substring test on lower-cased text: no
// word splitting, no accent folding, no ranking. Tasks are listed by their
// project in the store's project order and, within a project, in the list's
// order; a task whose project is not among the store's projects is never
// listed.
namespace FinderLists {

// The most projects the palette lists for an empty query, and the most rows it lists for any other.
inline constexpr int paletteProjectsWithoutQuery = 8;
inline constexpr int paletteRowLimit = 60;

// The palette's rows for a query (trimmed, then lower-cased). Without a
// query: the first projects, then every command. Otherwise: the matching
// projects; for each task whose title or description holds the query, its
// start row (unless it is completed) followed by its open row; then the
// commands whose label or a keyword holds the query; at most 60 rows.
QList<PaletteAction> paletteResults(const AppStore& store, const QList<PaletteCommand>& commands,
                                    const QString& query);

// A task found by the search, with the project it belongs to.
struct TaskHit
{
    TaskItem task;
    Project project;
};

struct SearchHits
{
    QList<Project> projects;
    QList<TaskHit> tasks;

    bool isEmpty() const { return projects.isEmpty() && tasks.isEmpty(); }
};

// The search sheet's hits for a query, lower-cased but not trimmed: the
// projects whose name holds it, and the tasks whose title holds it; every
// project and task for an empty query. Neither list is limited.
SearchHits searchHits(const AppStore& store, const QString& query);

// The loaded task with the id, looked for in every project's list.
std::optional<TaskItem> loadedTask(const AppStore& store, const QString& taskId);

// The number of tasks in the store's list for the project; 0 without one.
qsizetype taskCount(const AppStore& store, const QString& projectId);

} // namespace FinderLists
