/*
 * Holds the rules of the one-line task field and the write behind it. submittedTitle, canAdd and
 * asksEstimate work on the typed text alone, while addTask builds its row with insertBody and
 * hands it to the task store.
 */
#include "tasks/QuickAdd.h"

#include "store/AppStore.h"
#include "store/TaskBodies.h"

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

TaskInsert insertBody(const QString& id, const QString& userId, const QString& projectId,
                      const QString& title)
{
    TaskInsert body;
    body.id = id;
    body.user_id = userId;
    body.project_id = projectId;
    body.title = title;
    body.priority = TaskPriority::medium;
    return body;
}

// The strings are taken by value so that they outlive the suspension; the store and auth are
// references and must stay alive until the task ends.
QCoro::Task<bool> addTask(AppStore& store, AuthStore& auth, QString projectId, QString title, QString id)
{
    // The signed-in user's id goes in when the row is sent.
    const TaskInsert body = insertBody(id, QString(), projectId, title);
    const std::optional<TaskItem> made = co_await store.tasks().createTask(body, auth);
    co_return made.has_value();
}

} // namespace QuickAdd
