#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"

#include <QString>

#include <optional>

class AppStore;

// What the content column beside the sidebar shows, decided from the
// store's selection each time it changes.
struct DetailRoute
{
    enum class Page {
        aiSessions,
        earnings,
        trips,
        welcome,       // no project chosen, or one that is not loaded
        projectColumn, // the chosen project with its task list
        inspector,     // a task of the chosen project, in the project's place
    };

    Page page = Page::welcome;
    // The trips page's project, which may be none.
    std::optional<QString> tripsProjectId;
    std::optional<Project> project;
    std::optional<TaskItem> task;

    bool operator==(const DetailRoute&) const = default;
};

DetailRoute detailRoute(const AppStore& store);

// Whether the column uses its narrow layout at this width.
bool isCompactWidth(int width);
