#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "shell/PaletteAction.h"
#include "store/AppStore.h"

#include <QHash>
#include <QList>
#include <QStringList>

// Rows put straight into a store's lists, and commands that note their runs.
namespace ShellTest {

// The windows the main window's person menu opens: each entry's text and the class of its window.
inline QList<std::pair<QString, QString>> personMenuWindows()
{
    return {{QStringLiteral("Record meeting."), QStringLiteral("MeetingRecorderView")},
            {QStringLiteral("Daily standup."), QStringLiteral("StandupView")},
            {QStringLiteral("Weekly recap."), QStringLiteral("WeeklyRecapView")},
            {QStringLiteral("AI project brief."), QStringLiteral("ProjectBriefView")},
            {QStringLiteral("Invoice draft."), QStringLiteral("InvoiceWindow")},
            {QStringLiteral("Import from Calendar."), QStringLiteral("CalendarImportView")},
            {QStringLiteral("Teams."), QStringLiteral("TeamsView")},
            {QStringLiteral("Team activity."), QStringLiteral("TeamActivityView")},
            {QStringLiteral("Settings."), QStringLiteral("SettingsView")},
            {QStringLiteral("Diagnostics."), QStringLiteral("DiagnosticsView")}};
}

inline Project project(const QString& id, const QString& name)
{
    Project row;
    row.id = id;
    row.name = name;
    return row;
}

inline TaskItem task(const QString& id, const QString& projectId, const QString& title,
                     TaskStatus status = TaskStatus::notStarted, qint64 seconds = 0)
{
    TaskItem row;
    row.id = id;
    row.project_id = projectId;
    row.title = title;
    row.status = status;
    row.time_spent_seconds = seconds;
    if (status == TaskStatus::inProgress)
        row.started_at = QStringLiteral("2026-12-13T09:00:00Z");
    return row;
}

inline void seed(AppStore& store, QList<Project> projects, const QList<TaskItem>& tasks)
{
    store.account().replaceProjects(std::move(projects));
    QHash<QString, QList<TaskItem>> lists;
    for (const TaskItem& row : tasks)
        lists[row.project_id].append(row);
    store.tasks().replaceAllTasks(std::move(lists));
}

// A command whose runs are written into `ran` by id.
inline PaletteCommand command(const QString& id, const QString& title, QStringList* ran,
                              QStringList keywords = {}, bool enabled = true)
{
    using namespace SymbolLiterals;
    return PaletteCommand{
        id,        title,   QStringLiteral("Action"),      "circle"_sym, std::move(keywords),
        QString(), enabled, [id, ran] { ran->append(id); }};
}

// The ids of the rows, as "p:<project>", "t:<task>", "s:<task>" or the command's id.
inline QStringList ids(const QList<PaletteAction>& rows)
{
    QStringList shown;
    for (const PaletteAction& row : rows)
        shown.append(row.id());
    return shown;
}

} // namespace ShellTest
