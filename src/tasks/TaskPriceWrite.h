#pragma once

#include "earnings/PriceColumns.h"
#include "records/TaskItem.h"

#include <QCoro/QCoroTask>

class AppStore;
class AuthStore;

// Stores a task's price columns and puts the returned row into the store's
// lists; a failure goes to the error banner as "Update task price failed: "
// and the error. Nothing happens without a token. (The store lies below the
// pricing engine, so this write of the task's price lives beside the board.)
QCoro::Task<void> updateTaskPrice(AppStore& store, TaskItem task, Earnings::PriceColumns price,
                                  AuthStore& auth);
