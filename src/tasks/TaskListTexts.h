#pragma once

#include <QString>

// The line shown where the filter hides every task of a project: the number
// of the project's tasks, "task" or "tasks", and the filter's name in quotes.
QString hiddenTasksSentence(int taskCount, const QString& filterLabel);
