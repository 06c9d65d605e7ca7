#include "calendar/IcsDayReader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 shortestEventSeconds = 60;

QString fallbackName(const QString& path)
{
    const QFileInfo info(path);
    // GNOME's calendars are all called calendar.ics: their folder names them.
    if (info.fileName() == QStringLiteral("calendar.ics"))
        return info.dir().dirName();
    return info.completeBaseName();
}

} // namespace

QList<CalendarEventDraft> IcsDayReader::importable(const QList<CalendarFolders::CalendarFile>& files,
                                                   const QDateTime& from, const QDateTime& to,
                                                   const QTimeZone& zone, const std::function<bool()>& stop)
{
    return importable(m_parsed, files, from, to, zone, stop);
}

QList<CalendarEventDraft> IcsDayReader::importable(ParsedCalendars& parsed,
                                                   const QList<CalendarFolders::CalendarFile>& files,
                                                   const QDateTime& from, const QDateTime& to,
                                                   const QTimeZone& zone, const std::function<bool()>& stop)
{
    QList<CalendarEventDraft> events;
    QStringList paths;
    for (const CalendarFolders::CalendarFile& file : files) {
        paths.append(file.path);
        const std::shared_ptr<IcsReader::ParsedCalendar> calendar = parsed.calendar(file.path, stop);
        if (stop && stop())
            return {};
        if (!calendar)
            continue;
        IcsReader::Calendar shownAs = calendar->properties();
        if (!file.known.name.isEmpty())
            shownAs.name = file.known.name;
        if (file.known.colorHex)
            shownAs.colorHex = file.known.colorHex;
        if (shownAs.name.isEmpty())
            shownAs.name = fallbackName(file.path);
        for (CalendarEventDraft& event : calendar->eventsBetween(shownAs, from, to, zone, stop)) {
            if (event.durationSeconds < shortestEventSeconds)
                continue;
            event.start = event.start.toTimeZone(zone);
            event.end = event.end.toTimeZone(zone);
            events.append(std::move(event));
        }
    }
    if (stop && stop())
        return {};
    parsed.keepOnly(paths);
    std::stable_sort(
        events.begin(), events.end(),
        [](const CalendarEventDraft& a, const CalendarEventDraft& b) { return a.start < b.start; });
    return events;
}

QList<CalendarEventDraft> IcsDayReader::importableOnce(const QList<CalendarFolders::CalendarFile>& files,
                                                       const QDateTime& from, const QDateTime& to,
                                                       const QTimeZone& zone)
{
    ParsedCalendars parsed;
    return importable(parsed, files, from, to, zone);
}
