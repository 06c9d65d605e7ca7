#pragma once

#include <QString>

class AppStore;
struct TaskItem;

// The name of the project `task` belongs to, or nothing when the store holds
// no such project.
QString projectNameOf(const AppStore& store, const TaskItem& task);
