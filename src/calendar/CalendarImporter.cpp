#include "calendar/CalendarImporter.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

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
    : QObject(parent)
    , m_files(std::move(files))
    , m_zone(std::move(zone))
    , m_parsed(std::make_shared<ParsedCalendars>())
{
    connect(&m_reading, &QFutureWatcherBase::finished, this, &CalendarImporter::readingEnded);
}

CalendarImporter::~CalendarImporter()
{
    // The reading holds what it needs; it ends on its own and its result is dropped.
    if (m_stop)
        *m_stop = true;
}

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
    m_wanted = day;
    setLoading(true);
    if (m_reading.isRunning()) {
        *m_stop = true;
        return;
    }
    startReading();
}

void CalendarImporter::startReading()
{
    const QDate day = *m_wanted;
    m_wanted.reset();
    const QDateTime from = day.startOfDay(m_zone);
    QDateTime to = day.addDays(1).startOfDay(m_zone);
    if (!to.isValid())
        to = from;
    m_stop = std::make_shared<std::atomic_bool>(false);
    const std::function<bool()> stop = [flag = m_stop] { return flag->load(); };
    m_reading.setFuture(
        QtConcurrent::run([parsed = m_parsed, files = m_files(), from, to, zone = m_zone, stop] {
            return importable(*parsed, files, from, to, zone, stop);
        }));
}

void CalendarImporter::readingEnded()
{
    if (m_wanted) {
        startReading();
        return;
    }
    m_events = m_reading.result();
    emit eventsChanged();
    setLoading(false);
}

void CalendarImporter::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QList<CalendarEventDraft> CalendarImporter::importable(ParsedCalendars& parsed,
                                                       const QList<CalendarFolders::CalendarFile>& files,
                                                       const QDateTime& from, const QDateTime& to,
                                                       const QTimeZone& zone,
                                                       const std::function<bool()>& stop)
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

QList<CalendarEventDraft> CalendarImporter::importable(const QList<CalendarFolders::CalendarFile>& files,
                                                       const QDateTime& from, const QDateTime& to,
                                                       const QTimeZone& zone)
{
    ParsedCalendars parsed;
    return importable(parsed, files, from, to, zone);
}
