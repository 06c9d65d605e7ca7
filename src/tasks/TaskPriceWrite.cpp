/*
 * Writes a price in three steps, token, backend and store, so the store changes only after the
 * backend has returned a row.
 */
#include "tasks/TaskPriceWrite.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "earnings/PriceWrites.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/StoreTexts.h"

QCoro::Task<void> updateTaskPrice(AppStore& store, TaskItem task, Earnings::PriceColumns price,
                                  AuthStore& auth)
{
    const Alive alive(&store, &auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    // Either object may have gone during the wait, so `alive` is tested after each one before they
    // are used.
    if (!alive || !token)
        co_return;
    try {
        const std::optional<TaskItem> row =
            co_await Earnings::writeTaskPrice(Supabase::shared(), *token, task.id, std::move(price));
        if (alive && row)
            store.tasks().replaceTask(*row);
    } catch (...) {
        if (alive)
            store.setLastError(StoreTexts::failure(QStringLiteral("Update task price failed: ")));
    }
}
