#include "sessions/BurstLogging.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/CheckedInsert.h"
#include "store/DoorWrite.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/TaskBodies.h"

#include <exception>

using namespace Qt::StringLiterals;
using TrackingSettings::BurstIntent;

namespace {

// A send of the burst's task that got no answer.
struct BurstTaskUnanswered
{};

// Inserts the burst's task under its id: the stored row, also when an
// earlier send stored it. Throws the backend's refusal, or
// BurstTaskUnanswered. A free coroutine: it touches nothing but its
// arguments and the backend client.
QCoro::Task<std::optional<TaskItem>> insertBurstTask(QString token, QJsonObject body)
{
    const CheckedInsert::Outcome<TaskItem> outcome =
        co_await CheckedInsert::insert<TaskItem>(u"tasks"_s, token, body, {});
    if (outcome.result == CheckedInsert::Result::refused)
        std::rethrow_exception(outcome.error);
    if (outcome.result == CheckedInsert::Result::unanswered)
        throw BurstTaskUnanswered{};
    co_return outcome.row;
}

QJsonObject taskBody(const QString& userId, const BurstIntent& intent)
{
    TaskInsert insert;
    insert.id = intent.taskId;
    insert.user_id = userId;
    insert.project_id = intent.projectId;
    insert.title = intent.title;
    insert.priority = TaskPriority::medium;
    insert.description = intent.description;
    return insert.toJson();
}

// The writes of a stored intent: its task, its time, then the record that
// the burst is logged. Each may have been made by a run that stopped.
QCoro::Task<BurstLogging::Outcome> finish(BurstIntent intent, AppStore& app, AuthStore& auth)
{
    using BurstLogging::Outcome;
    const Alive alive(&app, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return Outcome::unfinished;
    const auto send = [token = user->token, body = taskBody(user->userId, intent)] {
        return insertBurstTask(token, body);
    };
    std::optional<TaskItem> task;
    try {
        task = co_await DoorWrite::tasks(app, auth, send);
    } catch (const BurstTaskUnanswered&) {
        co_return Outcome::unfinished;
    } catch (...) {
        // Refused (its project gone, say): nothing of it was stored.
        if (alive && account) {
            app.setLastError(StoreTexts::failure(StoreTexts::createTaskFailed(), std::current_exception()));
            TrackingSettings::dropBurstIntent(user->userId, intent.taskId);
        }
        co_return Outcome::failed;
    }
    if (!alive || !account)
        co_return Outcome::unfinished;
    if (!task) {
        // Stored, yet not readable back: the time goes on the id.
        TaskItem made;
        made.id = intent.taskId;
        made.project_id = intent.projectId;
        task = made;
    }
    if (intent.entryStart < intent.entryEnd) {
        const CheckedInsert::Result time = co_await app.entries().logSpanOnce(
            *task, intent.entryStart, intent.entryEnd, intent.entryId, auth);
        if (!alive || !account || time == CheckedInsert::Result::unanswered)
            co_return Outcome::unfinished;
        // Refused, the task stays without that time (shown in the banner),
        // and the burst counts as logged.
    }
    TrackingSettings::completeBurstIntent(user->userId, intent);
    co_return Outcome::logged;
}

} // namespace

namespace BurstLogging {

QCoro::Task<Outcome> log(BurstIntent intent, AppStore& app, AuthStore& auth)
{
    const Alive alive(&app, &auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !user)
        co_return Outcome::failed;
    TrackingSettings::addBurstIntent(user->userId, intent);
    co_return co_await finish(intent, app, auth);
}

QCoro::Task<QList<BurstIntent>> finishUnfinished(AppStore& app, AuthStore& auth)
{
    const Alive alive(&app, &auth);
    const SameAccount account(auth);
    const std::optional<QString> userId = auth.userId();
    QList<BurstIntent> logged;
    if (!userId)
        co_return logged;
    const QList<BurstIntent> intents = TrackingSettings::burstIntents(*userId);
    for (const BurstIntent& intent : intents) {
        if (intent.projectId.isEmpty())
            continue; // not readable whole: its session stays held by it
        const Outcome outcome = co_await finish(intent, app, auth);
        if (!alive || !account || outcome == Outcome::unfinished)
            break;
        if (outcome == Outcome::logged)
            logged.append(intent);
    }
    co_return logged;
}

} // namespace BurstLogging
