#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "store/AccountData.h"
#include "store/AppStore.h"
#include "store/RowDoor.h"
#include "store/StoreOperation.h"
#include "store/TaskArea.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>
#include <type_traits>
#include <utility>

// The way a write made outside the store's own operations (an editor's save,
// an import, the coding-session watcher) brings its rows of tasks or projects
// into the store: through the door of their area. The pass is opened before
// the write is sent and held until its answer is in, so that a row deleted
// meanwhile, here or on another device through the change feed, is noted and
// its late answer stays out; the rows come in only while the store's session
// and the account the write began under still hold. The areas take such rows
// from nobody else.
//
// `send` is a plain function without arguments that answers the backend
// client's task: a list of rows, or one optional row. It is taken by value
// and lives in the write's frame, so it captures values (the token, the
// body), never a coroutine lambda. What it throws is thrown on; the answer
// is handed back as it came, whether or not its rows came in.
//
//     const auto send = [token, query, patch] {
//         return Supabase::shared().update<TaskItem>(u"tasks"_s, token, query, patch);
//     };
//     const QList<TaskItem> rows = co_await DoorWrite::tasks(store, auth, send);
class DoorWrite
{
public:
    template <typename Send>
    using Answer = typename std::invoke_result_t<Send&>::value_type;

    // Each task row of the answer replaces the held copy or comes first in
    // its project's list (TaskArea::replaceTask).
    template <typename Send>
    static QCoro::Task<Answer<Send>> tasks(AppStore& store, AuthStore& auth, Send send)
    {
        TaskArea& area = store.tasks();
        RowDoor::Pass pass = area.m_door.open();
        const StoreOperation::Guard guard(&area, &store, auth);
        const auto lay = [&area](const TaskItem& task) { area.replaceTask(task); };
        return sendThrough(std::move(pass), guard, std::move(send), lay);
    }

    // Each new project row of the answer comes first in the projects.
    template <typename Send>
    static QCoro::Task<Answer<Send>> newProjects(AppStore& store, AuthStore& auth, Send send)
    {
        AccountData& area = store.account();
        RowDoor::Pass pass = area.m_projectDoor.open();
        const StoreOperation::Guard guard(&area, &store, auth);
        const auto lay = [&area](const Project& project) { area.putProjectFirst(project); };
        return sendThrough(std::move(pass), guard, std::move(send), lay);
    }

    // Each changed project row of the answer replaces the held copy in
    // place; a project no longer held is not added back.
    template <typename Send>
    static QCoro::Task<Answer<Send>> projectChanges(AppStore& store, AuthStore& auth, Send send)
    {
        AccountData& area = store.account();
        RowDoor::Pass pass = area.m_projectDoor.open();
        const StoreOperation::Guard guard(&area, &store, auth);
        const auto lay = [&area](const Project& project) { area.replaceProjectIfPresent(project); };
        return sendThrough(std::move(pass), guard, std::move(send), lay);
    }

private:
    template <typename Row, typename Lay>
    static void layEach(const QList<Row>& rows, const Lay& lay)
    {
        for (const Row& row : rows)
            lay(row);
    }

    template <typename Row, typename Lay>
    static void layEach(const std::optional<Row>& row, const Lay& lay)
    {
        if (row)
            lay(*row);
    }

    // `lay` touches the area only while `guard` holds, which it checks first.
    template <typename Send, typename Lay>
    static QCoro::Task<Answer<Send>> sendThrough([[maybe_unused]] RowDoor::Pass pass,
                                                 StoreOperation::Guard guard, Send send, Lay lay)
    {
        const Answer<Send> answer = co_await send();
        if (guard)
            layEach(answer, lay);
        co_return answer;
    }
};
