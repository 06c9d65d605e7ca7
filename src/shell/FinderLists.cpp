#include "shell/FinderLists.h"

#include "store/AppStore.h"

#include <QSet>

namespace {

// Each project with its task list, in the store's project order; a project
// listed twice counts once.
template <typename Visit>
void forEachProjectList(const AppStore& store, Visit visit)
{
    const QHash<QString, QList<TaskItem>>& lists = store.tasks().tasksByProject();
    QSet<QString> seen;
    for (const Project& project : store.account().projects()) {
        if (seen.contains(project.id))
            continue;
        seen.insert(project.id);
        const auto list = lists.constFind(project.id);
        if (list != lists.constEnd())
            visit(project, *list);
    }
}

bool holds(const QString& text, const QString& needle)
{
    return text.toLower().contains(needle);
}

bool taskMatches(const TaskItem& task, const QString& needle)
{
    return holds(task.title, needle) || (task.description && holds(*task.description, needle));
}

bool commandMatches(const PaletteCommand& command, const QString& needle)
{
    if (holds(command.title, needle))
        return true;
    for (const QString& keyword : command.keywords) {
        if (holds(keyword, needle))
            return true;
    }
    return false;
}

} // namespace

namespace FinderLists {

QList<PaletteAction> paletteResults(const AppStore& store, const QList<PaletteCommand>& commands,
                                    const QString& query)
{
    const QString needle = query.trimmed().toLower();
    const QList<Project>& projects = store.account().projects();
    QList<PaletteAction> results;
    if (needle.isEmpty()) {
        for (const Project& project : projects.first(qMin(projects.size(), paletteProjectsWithoutQuery)))
            results.append(PaletteAction::openProject(project.id, project.name));
        for (const PaletteCommand& command : commands)
            results.append(PaletteAction::command(command));
        return results;
    }
    for (const Project& project : projects) {
        if (holds(project.name, needle))
            results.append(PaletteAction::openProject(project.id, project.name));
    }
    forEachProjectList(store, [&](const Project& project, const QList<TaskItem>& tasks) {
        for (const TaskItem& task : tasks) {
            if (results.size() >= paletteRowLimit)
                return;
            if (!taskMatches(task, needle))
                continue;
            if (task.status != TaskStatus::completed)
                results.append(PaletteAction::startTimer(task.id, task.title, project.name));
            results.append(PaletteAction::openTask(task.id, task.title, project.id, project.name));
        }
    });
    for (const PaletteCommand& command : commands) {
        if (commandMatches(command, needle))
            results.append(PaletteAction::command(command));
    }
    if (results.size() > paletteRowLimit)
        results.erase(results.begin() + paletteRowLimit, results.end());
    return results;
}

SearchHits searchHits(const AppStore& store, const QString& query)
{
    const QString needle = query.toLower();
    SearchHits hits;
    for (const Project& project : store.account().projects()) {
        if (holds(project.name, needle))
            hits.projects.append(project);
    }
    forEachProjectList(store, [&](const Project& project, const QList<TaskItem>& tasks) {
        for (const TaskItem& task : tasks) {
            if (holds(task.title, needle))
                hits.tasks.append(TaskHit{task, project});
        }
    });
    return hits;
}

std::optional<TaskItem> loadedTask(const AppStore& store, const QString& taskId)
{
    for (const QList<TaskItem>& tasks : store.tasks().tasksByProject()) {
        for (const TaskItem& task : tasks) {
            if (task.id == taskId)
                return task;
        }
    }
    return std::nullopt;
}

qsizetype taskCount(const AppStore& store, const QString& projectId)
{
    return store.tasks().tasksByProject().value(projectId).size();
}

} // namespace FinderLists
