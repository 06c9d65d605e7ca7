/*
 * Serves parsed calendars from a cache keyed by path. The mutex guards the entries and the count
 * of readings but is released while a file is read and parsed, so a slow file does not hold up
 * keepOnly() or readings(). Too large and not a file are kept as outcomes too, while a failed open
 * is tried again on the next call.
 */
#include "calendar/ParsedCalendars.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ParsedCalendars::Opened ParsedCalendars::calendar(const QString& path, const std::function<bool()>& stop,
                                                  qint64 largestBytes)
{
    const QFileInfo info(path);
    // Size and time are taken before the open: if the file changes during the read, the entry
    // holds the older values and the next call reads it anew.
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified().toUTC();
    {
        const QMutexLocker lock(&m_mutex);
        const auto kept = m_entries.constFind(path);
        if (kept != m_entries.cend() && kept->size == size && kept->modified == modified)
            return kept->opened;
    }
    Opened opened;
    // Opened without waiting for a writer, should it be a pipe.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    struct stat opening = {};
    if (::fstat(descriptor, &opening) != 0 || !S_ISREG(opening.st_mode)) {
        ::close(descriptor);
        opened.notAFile = true;
    } else if (opening.st_size > largestBytes) {
        ::close(descriptor);
        opened.tooLarge = true;
    } else {
        QFile file;
        if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            return {};
        }
        // The one extra byte tells a file that grew past the limit from one exactly at it.
        const QByteArray text = file.read(largestBytes + 1);
        file.close();
        if (text.size() > largestBytes)
            opened.tooLarge = true;
        else
            opened.calendar = IcsReader::ParsedCalendar::parse(text, stop);
        if (stop && stop())
            return {};
    }
    const QMutexLocker lock(&m_mutex);
    if (opened.calendar)
        ++m_readings;
    m_entries.insert(path, {size, modified, opened});
    return opened;
}

void ParsedCalendars::keepOnly(const QStringList& paths)
{
    const QMutexLocker lock(&m_mutex);
    m_entries.removeIf([&paths](const auto& entry) { return !paths.contains(entry.key()); });
}

int ParsedCalendars::readings() const
{
    const QMutexLocker lock(&m_mutex);
    return m_readings;
}
