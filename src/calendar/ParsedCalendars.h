#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/IcsReader.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The calendar files read so far, each parsed once and read again only when
// its size or modification time changes. Shared by the loads of one import
// screen, which run one at a time in the calendar reading process.
class ParsedCalendars
{
public:
    struct Opened
    {
        // None for a file that cannot be read, is too large or no file, or whose reading was stopped.
        std::shared_ptr<IcsReader::ParsedCalendar> calendar;
        bool tooLarge = false;
        // Not a file of its own (a device, a pipe, a socket): never read.
        bool notAFile = false;
    };

    // The parsed calendar of the file at `path`: the kept one while the file
    // is unchanged, else read anew. A file larger than `largestBytes` is
    // not read (its size is looked at first, and no more than that is read
    // should it grow meanwhile), nor one that is not a regular file (what
    // was opened is looked at before anything is read, so that a pipe
    // never holds the read). A reading stopped by `stop` is not kept.
    Opened calendar(const QString& path, const std::function<bool()>& stop = {},
                    qint64 largestBytes = largestCalendarFileBytes);
    // Forgets the files not in `paths`.
    void keepOnly(const QStringList& paths);
    // How many times a file was read and parsed.
    int readings() const;

private:
    struct Entry
    {
        qint64 size = -1;
        QDateTime modified;
        Opened opened;
    };

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    int m_readings = 0;
};
