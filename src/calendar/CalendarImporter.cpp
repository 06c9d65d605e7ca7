#include "calendar/CalendarImporter.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

CalendarImporter::CalendarImporter(FileSource files, QTimeZone zone,
                                   std::shared_ptr<CalendarDayReader> reader, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_zone(std::move(zone)), m_reader(std::move(reader))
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
    if (!m_reader && !openReader())
        return;
    const QDateTime from = day.startOfDay(m_zone);
    QDateTime to = day.addDays(1).startOfDay(m_zone);
    if (!to.isValid())
        to = from;
    m_stop = std::make_shared<std::atomic_bool>(false);
    const std::function<bool()> stop = [flag = m_stop] { return flag->load(); };
    m_reading.setFuture(
        QtConcurrent::run([reader = m_reader, files = m_files(), from, to, zone = m_zone, stop] {
            return reader->importable(files, from, to, zone, stop);
        }));
}

bool CalendarImporter::openReader()
{
    QString error;
    m_reader = CalendarDayReader::fromModule(error);
    if (m_reader) {
        m_readerError.clear();
        return true;
    }
    m_readerError = error;
    m_events.clear();
    m_problems.clear();
    m_moreEvents = 0;
    emit eventsChanged();
    setLoading(false);
    return false;
}

void CalendarImporter::readingEnded()
{
    if (m_wanted) {
        startReading();
        return;
    }
    const CalendarDay day = m_reading.result();
    m_events = day.events.first(std::min(day.events.size(), shownEventLimit));
    m_moreEvents = day.events.size() - m_events.size();
    m_problems = day.problems;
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

#include "moc_CalendarImporter.cpp"
