#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"
#include "calendar/CalendarReadingWire.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QProcess;

// The day's importable events of the user's calendars, read only. Timed
// events of at least a minute that overlap the day, earliest first (events
// that start together keep the order of their calendars), at most
// `shownEventLimit` of them; all-day and cancelled events never appear.
//
// The files are read in a process of their own, the calendar reading program `vornelo-calendar` beside
// this one (CalendarReadingService), started at the first load and kept while the importer lives, so that
// the files it parsed make later days fast; this thread only waits for its answers. A load asked for while
// one runs replaces it: the running one is told to stop, and when it does not stop at once its process is
// ended and another started. A file whose reading takes longer than the file time limit, or on which the
// process ends (a crash, its memory spent), ends that process too: the file is named among the problems
// and left out, by every importer, until the program starts again, and the day is read anew without it.
// Only the last day asked for is shown.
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
    ~CalendarImporter() override;

    Auth authState() const { return m_authState; }
    const QList<CalendarEventDraft>& events() const { return m_events; }
    // The day's events after the first `shownEventLimit`: counted, not kept.
    qsizetype moreEvents() const { return m_moreEvents; }
    static constexpr qsizetype shownEventLimit = 100;
    static_assert(shownEventLimit == CalendarReadingWire::sentEventLimit);
    // The longest one file's part of a day may take. The first read of a file of the largest size
    // allowed (largestCalendarFileBytes) takes some 1.7 s on a quiet machine, several times that
    // on a heavily loaded one. What takes longer is a way of writing rules that the reader's
    // bounds do not yet know.
    static constexpr std::chrono::milliseconds fileTimeLimit{10000};
    // The least a process gets to start and name its first file.
    static constexpr std::chrono::milliseconds startLimit{10000};
    // How long a read asked to stop may take to stop before its process is ended.
    static constexpr std::chrono::milliseconds stopWait{500};
    // What kept some calendars' events out of the day shown; they change with the events.
    const QList<CalendarFileProblem>& problems() const { return m_problems; }
    // True from a load's start until its day's events are shown.
    bool loading() const { return m_loading; }
    const QTimeZone& zone() const { return m_zone; }
    // Why the calendars cannot be read at all (the reading program or the
    // calendar module is missing or broken); empty while they can.
    const QString& readerError() const { return m_readerError; }

    // The file time limit of this importer (tests set a short one).
    void setFileTimeLimit(std::chrono::milliseconds limit) { m_fileTimeLimit = limit; }
    // The reading process's id while it runs, else 0; the file it is on during a load, else empty.
    qint64 readingProcessId() const;
    QString fileBeingRead() const;

    // The reading program: set, else `vornelo-calendar` beside this program.
    static QString readingProgram();
    static void setReadingProgram(const QString& program);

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
    using Message = CalendarReadingWire::Message;

    void startReading();
    void startProcess();
    // Ends the process at once, without a word from it.
    void endProcess();
    void readOutput();
    void handle(const Message& message);
    // Asks the read under way to stop, and ends its process unless it stops at once.
    void askStop();
    void signalStop();
    // The process ended, was ended for taking too long, or said what it cannot have said.
    void lose(CalendarFileProblem::Kind kind, const QString& reason);
    void endRequest();
    void publish(const Message& answer);
    void fail(const QString& error);
    void setLoading(bool loading);

    FileSource m_files;
    QTimeZone m_zone;
    Auth m_authState = Auth::undetermined;
    QList<CalendarEventDraft> m_events;
    QList<CalendarFileProblem> m_problems;
    qsizetype m_moreEvents = 0;
    bool m_loading = false;
    QString m_readerError;
    std::chrono::milliseconds m_fileTimeLimit = fileTimeLimit;

    QProcess* m_process = nullptr;
    CalendarReadingWire::FrameReader m_output;
    // The day under way, its files as listed (those left out too) and the one it is on.
    std::optional<CalendarReadingWire::Request> m_request;
    QDate m_requestDay;
    QList<CalendarFolders::CalendarFile> m_listed;
    int m_onFile = -1;
    // Runs while a file is read; past the limit the file is left out.
    QTimer m_fileTimer;
    // A stop is wanted; it is signalled once the process is on a file, and the timer then
    // runs until the process stops or is ended.
    QTimer m_stopTimer;
    bool m_stopWanted = false;
    bool m_stopSignalled = false;
    // The day wanted next, when another was asked for meanwhile.
    std::optional<QDate> m_wanted;
};
