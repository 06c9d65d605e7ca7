/*
 * Builds the context menu of a task row from the state of the task, the store's multi-selection
 * and who is running the timer. These are read once while the menu is filled, and they decide
 * which entries exist. Choosing an entry later calls the task or billing part of the store with
 * the values captured at that time.
 */
#include "tasks/views/TaskRowMenu.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "tasks/TaskRowData.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/Theme.h"

#include <QMenu>

using namespace SymbolLiterals;

namespace {

QString uiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

// Entries are only appended, so the caller has to pass an empty menu to avoid doubles. The actions
// copy the task but hold store and auth by reference, so both must outlive the menu.
void fillTaskRowMenu(QMenu& menu, const TaskItem& task, AppStore& store, AuthStore& auth,
                     const std::function<void()>& onSelect, const std::function<void()>& onEdit)
{
    const Loc& loc = Loc::shared();
    const bool running = showsRunning(task);
    const bool completed = task.status == TaskStatus::completed;
    // Another member's run is theirs to stop: no timer entry for it.
    const bool othersRun = otherRunnerName(store, task).has_value();
    menu.addAction(loc.t(QStringLiteral("ctx.openDetails")), onSelect);
    menu.addAction(loc.t(QStringLiteral("ctx.edit")), onEdit);
    // Running is tested before completed, so a completed task that still runs can be stopped. One
    // that is completed and not running gets no timer entry.
    if (running && !othersRun) {
        menu.addAction(loc.t(QStringLiteral("ctx.stopTimer")),
                       [&store, &auth, task] { store.tasks().stopTimer(task, auth); });
    } else if (!completed && !othersRun) {
        menu.addAction(loc.t(QStringLiteral("ctx.startTimer")),
                       [&store, &auth, task] { store.tasks().startTimer(task, auth); });
    }
    if (completed) {
        menu.addAction(loc.t(QStringLiteral("ctx.markNotDone")), [&store, &auth, task] {
            // Reopening goes to notStarted, whatever the status was before completion.
            store.tasks().setTaskStatus(task, TaskStatus::notStarted, auth);
        });
    } else {
        menu.addAction(loc.t(QStringLiteral("ctx.markDone")), [&store, &auth, task] {
            store.tasks().setTaskStatus(task, TaskStatus::completed, auth);
        });
    }
    menu.addSeparator();
    const QSet<QString> selection = store.view().selectedTaskIds();
    // With three tasks selected, a menu on one of them invoices all three; on a fourth task it
    // offers that task or its project instead. A selection of this task alone also counts as no
    // multi-selection.
    if (selection.size() > 1 && selection.contains(task.id)) {
        // A copy, so a selection that changes while the menu is open doesn't alter what is
        // invoiced, and the count in the entry stays right. The ids come in no particular order,
        // as they come from a set.
        const QStringList ids(selection.cbegin(), selection.cend());
        menu.addAction(
            TextFill::braces(uiText("invoiceSelected"), {{QStringLiteral("n"), QString::number(ids.size())}}),
            [&store, ids] { store.billing().openInvoiceComposerForTaskIds(ids); });
    } else {
        menu.addAction(uiText("invoiceTask"),
                       [&store, id = task.id] { store.billing().openInvoiceComposerForTaskIds({id}); });
        menu.addAction(uiText("invoiceProject"), [&store, projectId = task.project_id] {
            store.billing().openInvoiceComposerForProjectIds({projectId});
        });
    }
    menu.addSeparator();
    // Destructive: marked with the trash in the danger colour.
    menu.addAction(Symbols::icon("trash"_sym, Theme::danger()), loc.t(QStringLiteral("common.delete")),
                   [&store, &auth, task] { store.tasks().deleteTask(task, auth); });
}
