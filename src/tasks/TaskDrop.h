#pragma once

#include <QString>
#include <QStringList>

// The order after a task is dropped on another in a list: the dragged id
// leaves its place (every occurrence) and lands directly above the target;
// at the end when the target is not in the list.
QStringList orderAfterDrop(QStringList shownIds, const QString& draggedId, const QString& targetId);
