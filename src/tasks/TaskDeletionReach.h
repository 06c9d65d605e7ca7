#pragma once

#include "records/TimeEntry.h"

#include <QList>
#include <QSet>
#include <QString>

// What deleting a task would take beyond the asker's own unbilled hours:
// others' hours by person, and the hours on an invoice (which the backend
// keeps, refusing the deletion). The inspector asks before such a deletion.
struct TaskDeletionReach
{
    struct PersonHours
    {
        QString person; // the author's address, else the author's id
        qint64 seconds = 0;
    };

    QList<PersonHours> othersHours; // in the order their first entry comes
    int billedEntries = 0;

    bool asks() const { return !othersHours.isEmpty() || billedEntries > 0; }

    // From the task's entries, the ids of the entries on an invoice and the
    // asker's id. An entry is the work of its author (its user's, without one).
    static TaskDeletionReach of(const QList<TimeEntry>& entries, const QSet<QString>& billedEntryIds,
                                const QString& userId);
};
