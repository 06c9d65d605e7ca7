#include "trips/TripWork.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace TripWork {

QList<WorkOption> options(const QList<ProjectRef>& projects, const QList<TaskRef>& tasks,
                          const QString& noProject, const QString& wholeProject)
{
    QList<WorkOption> choices{WorkOption{QStringLiteral("none"), noProject, QString(), {}, {}}};
    QList<ProjectRef> byName = projects;
    // The C locale compares codes ("Beta" before "alpha"); people sort by language.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    const QCollator collator(locale);
    std::stable_sort(byName.begin(), byName.end(), [&](const ProjectRef& a, const ProjectRef& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    for (const ProjectRef& project : byName) {
        choices.append({QStringLiteral("p:") + project.id, wholeProject, project.name, project.id, {}});
        for (const TaskRef& task : tasks) {
            if (task.projectId == project.id)
                choices.append(
                    {QStringLiteral("t:") + task.id, task.title, project.name, project.id, task.id});
        }
    }
    return choices;
}

QString text(const std::optional<QString>& projectName, const std::optional<QString>& taskTitle,
             const QString& noProject)
{
    if (!projectName || projectName->isEmpty())
        return noProject;
    if (taskTitle && !taskTitle->isEmpty())
        return *projectName + QStringLiteral(" > ") + *taskTitle;
    return *projectName;
}

} // namespace TripWork
