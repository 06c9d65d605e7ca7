#include "calendar/CalendarImporter.h"

#include <QDir>
#include <QFile>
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

CalendarImporter::CalendarImporter(FileSource files, QTimeZone zone, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_zone(std::move(zone))
{}

void CalendarImporter::refreshStatus()
{
    const QList<CalendarFolders::CalendarFile> files = m_files();
    const bool anyReadable =
        std::any_of(files.cbegin(), files.cend(), [](const CalendarFolders::CalendarFile& file) {
            return QFileInfo(file.path).isReadable();
        });
    m_authState = files.isEmpty() || anyReadable ? Auth::granted : Auth::denied;
    emit authStateChanged();
}

void CalendarImporter::load(QDate day)
{
    refreshStatus();
    if (m_authState != Auth::granted)
        return;
    m_loading = true;
    emit loadingChanged();
    const QDateTime from = day.startOfDay(m_zone);
    QDateTime to = day.addDays(1).startOfDay(m_zone);
    if (!to.isValid())
        to = from;
    m_events = importable(m_files(), from, to, m_zone);
    emit eventsChanged();
    m_loading = false;
    emit loadingChanged();
}

QList<CalendarEventDraft> CalendarImporter::importable(const QList<CalendarFolders::CalendarFile>& files,
                                                       const QDateTime& from, const QDateTime& to,
                                                       const QTimeZone& zone)
{
    QList<CalendarEventDraft> events;
    for (const CalendarFolders::CalendarFile& file : files) {
        QFile ics(file.path);
        if (!ics.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = ics.readAll();
        IcsReader::Calendar calendar = IcsReader::calendarProperties(text);
        if (!file.known.name.isEmpty())
            calendar.name = file.known.name;
        if (file.known.colorHex)
            calendar.colorHex = file.known.colorHex;
        if (calendar.name.isEmpty())
            calendar.name = fallbackName(file.path);
        for (CalendarEventDraft& event : IcsReader::eventsBetween(text, calendar, from, to, zone)) {
            if (event.durationSeconds < shortestEventSeconds)
                continue;
            event.start = event.start.toTimeZone(zone);
            event.end = event.end.toTimeZone(zone);
            events.append(std::move(event));
        }
    }
    std::stable_sort(
        events.begin(), events.end(),
        [](const CalendarEventDraft& a, const CalendarEventDraft& b) { return a.start < b.start; });
    return events;
}
