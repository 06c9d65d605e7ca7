/*
 * Builds the list of work a trip can be booked on, narrows it by a typed query and turns the
 * picked choice into a change for the trip. A list from options goes through filter, which keeps
 * its order, and the choice taken from it goes to patch together with the ids the trip holds now.
 * No state is kept between calls.
 */
#include "trips/TripWork.h"

#include "trips/JSText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// Decomposition splits an accented letter into its base letter and combining marks, and the marks
// from U+0300 to U+036F are then dropped: "Café" becomes "cafe". A letter without a decomposition,
// such as "ø", stays as it is.
QString folded(const QString& text)
{
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.unicode() < 0x0300 || c.unicode() > 0x036F)
            kept.append(c);
    }
    return kept;
}

} // namespace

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
        // The whole task list is scanned again for each project, which groups the tasks without
        // sorting them.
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
    // A task title without a project name is not shown.
    if (!projectName || projectName->isEmpty())
        return noProject;
    if (taskTitle && !taskTitle->isEmpty())
        return *projectName + QStringLiteral(" > ") + *taskTitle;
    return *projectName;
}

QList<WorkOption> filter(const QList<WorkOption>& options, const QString& query)
{
    QStringList words;
    QString word;
    // The added space ends the last word, so the loop needs no extra step after it.
    for (const QChar c : folded(query) + QLatin1Char(' ')) {
        if (JS::isWhiteSpace(c)) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (words.isEmpty())
        return options;
    QList<WorkOption> kept;
    for (const WorkOption& option : options) {
        // The space keeps a query word from matching across the end of the title and the start of
        // the project name.
        const QString haystack = folded(option.title) + QLatin1Char(' ') + folded(option.projectName);
        if (std::all_of(words.cbegin(), words.cend(),
                        [&](const QString& w) { return haystack.contains(w, Qt::CaseSensitive); }))
            kept.append(option);
    }
    return kept;
}

std::optional<TripPatch> patch(const WorkOption& option, const std::optional<QString>& projectId,
                               const std::optional<QString>& taskId)
{
    if (option.projectId == projectId && option.taskId == taskId)
        return std::nullopt;
    TripPatch change;
    // Both fields go together: moving from a task to its whole project must also clear the task.
    change.fields.insert(QStringLiteral("project_id"), TripPatch::Value::text(option.projectId));
    change.fields.insert(QStringLiteral("task_id"), TripPatch::Value::text(option.taskId));
    return change;
}

} // namespace TripWork
