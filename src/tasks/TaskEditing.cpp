/*
 * Compares the editor's values with the task and stores the differences in up to two requests,
 * text columns first and price second. Both writes go through DoorWrite::tasks, and the row that
 * comes back replaces the task in the outcome. After each co_await the coroutine checks that the
 * store, the auth object and the account are still the ones it started with, and otherwise returns
 * what it has.
 */
#include "tasks/TaskEditing.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "pricing/PriceColumns.h"
#include "pricing/PriceWrites.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/DoorWrite.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

using namespace Qt::StringLiterals;

TaskEdits TaskEdits::of(const TaskItem& task)
{
    return TaskEdits{task.title, task.priority, task.due_date.value_or(QString()),
                     Earnings::ownHourlyRate(task)};
}

std::optional<TaskPatch> changedTaskColumns(const TaskItem& task, const TaskEdits& edits)
{
    TaskPatch patch;
    if (edits.title != task.title)
        patch.title = edits.title;
    if (edits.priority != task.priority)
        patch.priority = edits.priority;
    // A missing stored date compares as an empty string, so a first date typed for such a task
    // counts as a change.
    if (!edits.dueDate.isEmpty() && edits.dueDate != task.due_date.value_or(QString()))
        patch.due_date = edits.dueDate;
    // An empty patch is turned into none, so that the caller sends no request for it.
    if (!patch.title && !patch.priority && patch.due_date.isAbsent())
        return std::nullopt;
    return patch;
}

bool canSaveTask(const TaskEdits& edits, bool rateInvalid, bool saving)
{
    return !saving && !rateInvalid && !edits.title.isEmpty();
}

namespace {

QueryItems rowById(const QString& id)
{
    return QueryItems{{u"id"_s, u"eq."_s + id}};
}

} // namespace

QCoro::Task<TaskSaveOutcome> saveTaskEdits(AppStore& store, AuthStore& auth, TaskItem task, TaskEdits edits)
{
    // Both guards must be made before the first co_await, since they compare the state at the
    // start with the state after a suspension.
    const Alive alive(&store, &auth);
    const SameAccount account(auth);
    // Starts with the task as given, so a save that writes nothing returns it unchanged.
    TaskSaveOutcome outcome{task, std::nullopt, false};
    const std::optional<TaskPatch> patch = changedTaskColumns(task, edits);
    // Where the rate field does not apply, the rate in the edits is ignored.
    const std::optional<Earnings::PriceColumns> price =
        Earnings::rateFieldApplies(task) ? Earnings::taskRateWrite(task, edits.rate) : std::nullopt;
    if (!patch && !price)
        co_return outcome;

    if (patch) {
        const std::optional<QString> token = co_await auth.validToken(30);
        if (!alive || !account)
            co_return outcome;
        if (!token) {
            outcome.signedOut = true;
            co_return outcome;
        }
        // The lambda holds its own copies of the token, the query and the patch, so it does not
        // depend on this block's variables.
        const auto send = [token = *token, query = rowById(task.id), patch = *patch] {
            return Supabase::shared().update<TaskItem>(u"tasks"_s, token, query, patch);
        };
        try {
            const QList<TaskItem> rows = co_await DoorWrite::tasks(store, auth, send);
            if (!alive || !account)
                co_return outcome;
            // With no row returned, the outcome keeps the task it has.
            if (!rows.isEmpty())
                outcome.task = rows.first();
        } catch (...) {
            // The guards come first here too, because the banner belongs to the store, which may
            // be gone or serve another account by now.
            if (!alive || !account)
                co_return outcome;
            outcome.error = StoreTexts::failure(StoreTexts::updateTaskFailed());
            store.setLastError(outcome.error);
        }
    }

    if (price) {
        // The token is asked for again, as the one used above may have run out during the text
        // write.
        const std::optional<QString> token = co_await auth.validToken(30);
        if (!alive || !account)
            co_return outcome;
        if (!token) {
            outcome.signedOut = true;
            co_return outcome;
        }
        const auto send = [token = *token, taskId = task.id, price = *price] {
            return Earnings::writeTaskPrice(Supabase::shared(), token, taskId, price);
        };
        try {
            const std::optional<TaskItem> row = co_await DoorWrite::tasks(store, auth, send);
            if (!alive || !account)
                co_return outcome;
            // This row comes from the later write, so it takes the place of the one from the text
            // write.
            if (row)
                outcome.task = *row;
        } catch (...) {
            if (!alive || !account)
                co_return outcome;
            outcome.error = StoreTexts::failure(StoreTexts::updateTaskPriceFailed());
            store.setLastError(outcome.error);
        }
    }
    co_return outcome;
}
