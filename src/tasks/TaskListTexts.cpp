/*
 * Builds the sentence in fixed English; only a count of 1 takes the singular, so 0 gives "tasks".
 */
#include "tasks/TaskListTexts.h"

QString hiddenTasksSentence(int taskCount, const QString& filterLabel)
{
    return QString::number(taskCount) +
           (taskCount == 1 ? QStringLiteral(" task") : QStringLiteral(" tasks")) +
           QStringLiteral(" hidden by the \"") + filterLabel + QStringLiteral("\" filter.");
}
