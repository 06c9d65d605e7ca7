#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"

#include <QDate>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QTimeZone>

#include <atomic>
#include <functional>
#include <memory>

// The day's importable events of the user's calendars, read only. Timed
// events of at least a minute that overlap the day, earliest first (events
// that start together keep the order of their calendars), at most
// `shownEventLimit` of them; all-day and cancelled events never appear. A load runs on a worker thread
// through a reader that keeps the files it parsed (the calendar module's, opened at the first load, unless
// one is given). A load asked for while one runs replaces it: the running one is told to stop, and only the
// last day asked for is shown.
class CalendarImporter : public QObject
{
    Q_OBJECT

public:
    enum class Auth { undetermined, denied, granted };

    using FileSource = std::function<QList<CalendarFolders::CalendarFile>()>;

    // `files` lists the calendars at each load; `zone` is the user's, in
    // which days begin and times without a zone are read.
    explicit CalendarImporter(FileSource files = &CalendarFolders::userCalendarFiles,
                              QTimeZone zone = QTimeZone::systemTimeZone(),
                              std::shared_ptr<CalendarDayReader> reader = nullptr, QObject* parent = nullptr);
    ~CalendarImporter() override;

    Auth authState() const { return m_authState; }
    const QList<CalendarEventDraft>& events() const { return m_events; }
    // The day's events after the first `shownEventLimit`: counted, not kept.
    qsizetype moreEvents() const { return m_moreEvents; }
    static constexpr qsizetype shownEventLimit = 100;
    // What kept some calendars' events out of the day shown; they change with the events.
    const QList<CalendarFileProblem>& problems() const { return m_problems; }
    // True from a load's start until its day's events are shown.
    bool loading() const { return m_loading; }
    const QTimeZone& zone() const { return m_zone; }
    // Why the calendars cannot be read at all (the calendar module is
    // missing or broken); empty while they can.
    const QString& readerError() const { return m_readerError; }

    // Access is refused only when calendars are found and none can be read.
    void refreshStatus();
    // Starts reading the events of `day` (in the importer's zone); they
    // arrive with eventsChanged(). Without access the previous list stays.
    void load(QDate day);

signals:
    void authStateChanged();
    void eventsChanged();
    void loadingChanged();

private:
    void startReading();
    // Opens the calendar module's reader; false, with the reason kept, when it cannot.
    bool openReader();
    void readingEnded();
    void setLoading(bool loading);

    FileSource m_files;
    QTimeZone m_zone;
    Auth m_authState = Auth::undetermined;
    QList<CalendarEventDraft> m_events;
    QList<CalendarFileProblem> m_problems;
    qsizetype m_moreEvents = 0;
    bool m_loading = false;
    std::shared_ptr<CalendarDayReader> m_reader;
    QString m_readerError;
    QFutureWatcher<CalendarDay> m_reading;
    // The running reading's stop flag; the day wanted next, when another was asked for meanwhile.
    std::shared_ptr<std::atomic_bool> m_stop;
    std::optional<QDate> m_wanted;
};
