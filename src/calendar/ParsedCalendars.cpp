#include "calendar/ParsedCalendars.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

std::shared_ptr<IcsReader::ParsedCalendar> ParsedCalendars::calendar(const QString& path,
                                                                     const std::function<bool()>& stop)
{
    const QFileInfo info(path);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified().toUTC();
    {
        const QMutexLocker lock(&m_mutex);
        const auto kept = m_entries.constFind(path);
        if (kept != m_entries.cend() && kept->size == size && kept->modified == modified)
            return kept->calendar;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray text = file.readAll();
    file.close();
    std::shared_ptr<IcsReader::ParsedCalendar> parsed = IcsReader::ParsedCalendar::parse(text, stop);
    if (stop && stop())
        return nullptr;
    const QMutexLocker lock(&m_mutex);
    ++m_readings;
    m_entries.insert(path, {size, modified, parsed});
    return parsed;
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
