#pragma once

#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QTimeZone>

#include <functional>

// The day's importable events of the user's calendars: every calendar file
// is read afresh on each load, read only. Timed events of at least a minute
// that overlap the day, earliest first (events that start together keep the
// order of their calendars); all-day and cancelled events never appear.
class CalendarImporter : public QObject
{
    Q_OBJECT

public:
    enum class Auth { undetermined, denied, granted };

    using FileSource = std::function<QList<CalendarFolders::CalendarFile>()>;

    // `files` lists the calendars at each load; `zone` is the user's, in
    // which days begin and times without a zone are read.
    explicit CalendarImporter(FileSource files = &CalendarFolders::userCalendarFiles,
                              QTimeZone zone = QTimeZone::systemTimeZone(), QObject* parent = nullptr);

    Auth authState() const { return m_authState; }
    const QList<CalendarEventDraft>& events() const { return m_events; }
    bool loading() const { return m_loading; }
    const QTimeZone& zone() const { return m_zone; }

    // Access is refused only when calendars are found and none can be read.
    void refreshStatus();
    // Reads the events of `day` (in the importer's zone). Without access the
    // previous list stays.
    void load(QDate day);

    // The events of the files that overlap [from, to), filtered and sorted
    // as the importer shows them.
    static QList<CalendarEventDraft> importable(const QList<CalendarFolders::CalendarFile>& files,
                                                const QDateTime& from, const QDateTime& to,
                                                const QTimeZone& zone);

signals:
    void authStateChanged();
    void eventsChanged();
    void loadingChanged();

private:
    FileSource m_files;
    QTimeZone m_zone;
    Auth m_authState = Auth::undetermined;
    QList<CalendarEventDraft> m_events;
    bool m_loading = false;
};
