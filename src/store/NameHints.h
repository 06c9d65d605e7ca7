#pragma once

#include "records/Client.h"
#include "records/Project.h"
#include "records/TaskItem.h"

#include <QList>
#include <QStringList>

// Vocabulary for speech recognition: project names (newest first), active
// client names, then open task titles (newest first); at most 100, cleaned.
QStringList transcriptionNameHints(const QList<Project>& projects, const QList<Client>& clients,
                                   const QList<TaskItem>& tasks);
