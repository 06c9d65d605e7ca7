/*
 * Removes the dragged id before looking up the target, so that the index fits the shortened list.
 */
#include "tasks/TaskDrop.h"

QStringList orderAfterDrop(QStringList shownIds, const QString& draggedId, const QString& targetId)
{
    shownIds.removeAll(draggedId);
    const qsizetype target = shownIds.indexOf(targetId);
    if (target < 0)
        shownIds.append(draggedId);
    else
        shownIds.insert(target, draggedId);
    return shownIds;
}
