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

CalendarDay IcsDayReader::importable(const QList<CalendarFolders::CalendarFile>& files, const QDateTime& from,
                                     const QDateTime& to, const QTimeZone& zone,
                                     const std::function<bool()>& stop)
{
    return importable(m_parsed, files, from, to, zone, stop);
}

CalendarDay IcsDayReader::importable(ParsedCalendars& parsed,
                                     const QList<CalendarFolders::CalendarFile>& files, const QDateTime& from,
                                     const QDateTime& to, const QTimeZone& zone,
                                     const std::function<bool()>& stop)
{
    CalendarDay day;
    QStringList paths;
    for (const CalendarFolders::CalendarFile& file : files) {
        paths.append(file.path);
        const ParsedCalendars::Opened opened = parsed.calendar(file.path, stop);
        if (stop && stop())
            return {};
        IcsReader::Calendar shownAs = opened.calendar ? opened.calendar->properties() : IcsReader::Calendar();
        if (!file.known.name.isEmpty())
            shownAs.name = file.known.name;
        if (file.known.colorHex)
            shownAs.colorHex = file.known.colorHex;
        if (shownAs.name.isEmpty())
            shownAs.name = fallbackName(file.path);
        if (opened.tooLarge)
            day.problems.append({shownAs.name, CalendarFileProblem::Kind::tooLarge, {}, {}});
        if (opened.notAFile)
            day.problems.append({shownAs.name, CalendarFileProblem::Kind::notACalendar, {}, {}});
        if (!opened.calendar)
            continue;
        IcsReader::ReadNotes notes;
        for (CalendarEventDraft& event :
             opened.calendar->eventsBetween(shownAs, from, to, zone, stop, &notes)) {
            if (event.durationSeconds < shortestEventSeconds)
                continue;
            event.start = event.start.toTimeZone(zone);
            event.end = event.end.toTimeZone(zone);
            day.events.append(std::move(event));
        }
        if (notes.notACalendar)
            day.problems.append({shownAs.name, CalendarFileProblem::Kind::notACalendar, {}, {}});
        if (notes.endsEarly)
            day.problems.append({shownAs.name, CalendarFileProblem::Kind::endsEarly, {}, {}});
        if (!notes.refusedZone.isEmpty())
            day.problems.append(
                {shownAs.name, CalendarFileProblem::Kind::badTimeZone, notes.refusedZone, {}});
        if (notes.tooManyRules)
            day.problems.append({shownAs.name, CalendarFileProblem::Kind::tooManyRules, {}, {}});
        // One line names all of a calendar's events that were cut short.
        if (!notes.cutShort.isEmpty())
            day.problems.append(
                {shownAs.name, CalendarFileProblem::Kind::cutShort, {}, notes.cutShort, notes.moreCutShort});
    }
    if (stop && stop())
        return {};
    parsed.keepOnly(paths);
    std::stable_sort(
        day.events.begin(), day.events.end(),
        [](const CalendarEventDraft& a, const CalendarEventDraft& b) { return a.start < b.start; });
    return day;
}

CalendarDay IcsDayReader::importableOnce(const QList<CalendarFolders::CalendarFile>& files,
                                         const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    ParsedCalendars parsed;
    return importable(parsed, files, from, to, zone);
}
