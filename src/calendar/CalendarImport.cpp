/*
 * Compares an event's title with those of the open tasks after both went through the same
 * normalisation, and falls back from a matching task to a new task in a project. Both functions
 * work from their arguments alone, so ties are settled by the order of the lists the caller
 * passes.
 */
#include "calendar/CalendarImport.h"

#include <QRegularExpression>
#include <QSet>

namespace CalendarImport {

QString normalizedTitle(const QString& title)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // Skipping empty parts also drops blanks at both ends: "  Team \t Sync " becomes "team sync",
    // and a title of white space alone becomes empty.
    return title.toLower().split(whiteSpace, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

std::optional<CalendarDestination> defaultDestination(const QString& title, const QList<TaskItem>& tasks,
                                                      const QList<Project>& projects,
                                                      const std::optional<QString>& preferredProjectId)
{
    // The list keeps the projects' order for the fallback to the first one; the set made from it
    // answers the membership tests.
    QList<QString> openProjects;
    for (const Project& project : projects) {
        if (project.status != ProjectStatus::archived)
            openProjects.append(project.id);
    }
    const QSet<QString> open(openProjects.cbegin(), openProjects.cend());
    const QString wanted = normalizedTitle(title);

    QList<TaskItem> matching;
    // An event with an empty title matches nothing, or it would be paired with an untitled task.
    if (!wanted.isEmpty() && !open.isEmpty()) {
        for (const TaskItem& task : tasks) {
            if (task.status != TaskStatus::completed && open.contains(task.project_id) &&
                normalizedTitle(task.title) == wanted)
                matching.append(task);
        }
    }
    if (!matching.isEmpty()) {
        if (preferredProjectId) {
            for (const TaskItem& task : matching) {
                if (task.project_id == *preferredProjectId)
                    return CalendarDestination::existingTask(task.id);
            }
        }
        return CalendarDestination::existingTask(matching.first().id);
    }
    if (preferredProjectId && open.contains(*preferredProjectId))
        return CalendarDestination::newTask(*preferredProjectId);
    if (!openProjects.isEmpty())
        return CalendarDestination::newTask(openProjects.first());
    return std::nullopt;
}

} // namespace CalendarImport
