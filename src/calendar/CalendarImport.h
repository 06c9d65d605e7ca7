#pragma once

#include "calendar/CalendarEventDraft.h"
#include "records/Project.h"
#include "records/TaskItem.h"

#include <QList>
#include <QString>

#include <optional>

// The proposal of where an event's time goes.
namespace CalendarImport {

// Lower case, words split at any white space and joined by one blank.
QString normalizedTitle(const QString& title);

// An open task (not completed, in a project that is not archived) whose
// normalised title equals the event's, preferring one in the preferred
// project; else a new task in the preferred project when it is open, else in
// the first open project; else none.
std::optional<CalendarDestination> defaultDestination(const QString& title, const QList<TaskItem>& tasks,
                                                      const QList<Project>& projects,
                                                      const std::optional<QString>& preferredProjectId);

} // namespace CalendarImport
