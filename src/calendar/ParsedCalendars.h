#pragma once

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
// screen, which run one at a time on a worker thread.
class ParsedCalendars
{
public:
    // The parsed calendar of the file at `path`: the kept one while the file
    // is unchanged, else read anew (an unreadable file gives none). A reading
    // stopped by `stop` gives none and is not kept.
    std::shared_ptr<IcsReader::ParsedCalendar> calendar(const QString& path,
                                                        const std::function<bool()>& stop = {});
    // Forgets the files not in `paths`.
    void keepOnly(const QStringList& paths);
    // How many times a file was read and parsed.
    int readings() const;

private:
    struct Entry
    {
        qint64 size = -1;
        QDateTime modified;
        std::shared_ptr<IcsReader::ParsedCalendar> calendar;
    };

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    int m_readings = 0;
};
