#pragma once

#include "records/TaskItem.h"

#include <functional>

class AppStore;
class AuthStore;
class QMenu;

// Fills the context menu of one task row: open, edit, the timer, done or
// not, invoicing (of the multi-selection when it holds this task among
// others) and delete. Each entry acts at once through the store.
void fillTaskRowMenu(QMenu& menu, const TaskItem& task, AppStore& store, AuthStore& auth,
                     const std::function<void()>& onSelect, const std::function<void()>& onEdit);
