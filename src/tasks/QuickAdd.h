#pragma once

#include "store/TaskBodies.h"

#include <QCoro/QCoroTask>
#include <QString>

class AppStore;
class AuthStore;

// The one-line adding of a task to a project: the typed text is the title and
// nothing else; every task made so gets the priority "medium" and nothing more.
namespace QuickAdd {

// The title a submit sends: the text without white space and line breaks at
// either end; empty when there is nothing to add.
QString submittedTitle(const QString& text);

// Whether the Add button is enabled: the text without blanks and tabs at
// either end is not empty (a line break alone counts), and no add runs.
bool canAdd(const QString& text, bool adding);

// Whether a duration estimate is looked up for the text: three characters or
// more, as typed.
bool asksEstimate(const QString& text);

// The row written: exactly the id, the user, the project, the title and "medium".
TaskInsert insertBody(const QString& id, const QString& userId, const QString& projectId,
                      const QString& title);

// Inserts the task with the row id `id` and puts the stored row first in its
// project's list (in place of a copy of the same id that the live feed
// brought first). A failure goes to the store's banner as "Create task
// failed: " and the error. True when a row came back. An add of the same id
// again (after a failure, or no answer) cannot make a second task.
QCoro::Task<bool> addTask(AppStore& store, AuthStore& auth, QString projectId, QString title, QString id);

} // namespace QuickAdd
