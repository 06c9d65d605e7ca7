#include "tasks/QuickAdd.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

using namespace Qt::StringLiterals;

namespace QuickAdd {

QString submittedTitle(const QString& text)
{
    return text.trimmed();
}

bool canAdd(const QString& text, bool adding)
{
    if (adding)
        return false;
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
}

bool asksEstimate(const QString& text)
{
    return text.size() >= 3;
}

TaskInsert insertBody(const QString& userId, const QString& projectId, const QString& title)
{
    TaskInsert body;
    body.user_id = userId;
    body.project_id = projectId;
    body.title = title;
    body.priority = TaskPriority::medium;
    return body;
}

QCoro::Task<bool> addTask(AppStore& store, AuthStore& auth, QString projectId, QString title)
{
    const Alive alive(&store, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return false;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return false;
    const TaskInsert body = insertBody(*userId, projectId, title);
    try {
        const QList<TaskItem> rows = co_await Supabase::shared().insert<TaskItem>(u"tasks"_s, *token, body);
        if (!alive || !account || rows.isEmpty())
            co_return false;
        store.tasks().replaceTask(rows.first());
        co_return true;
    } catch (...) {
        if (alive && account)
            store.setLastError(StoreTexts::failure(StoreTexts::createTaskFailed()));
        co_return false;
    }
}

} // namespace QuickAdd
