#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"
#include "calendar/CalendarReadingWire.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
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
// the files it parsed make later days fast; this thread only waits for its answers. Each file's events
// join the day shown as soon as that file is read; a file read for longer than a moment is named as still
// being read meanwhile. A load asked for while one runs replaces it: the running one is told to stop, and
// when it does not stop at once its process is ended and another started. A file whose reading takes
// more work than its limit (or far more time on the clock) has that process ended and is left out until
// the importer goes (the sheet opened again tries it anew); a file on which the process ends (a crash, its
// memory spent) is left out, by every importer, until the program starts again. The files not yet read are
// then read by another process. Only the last day asked for is shown.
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
    // The events of the files read so far of the day asked for last.
    const QList<CalendarEventDraft>& events() const { return m_events; }
    // The day's events after the first `shownEventLimit`: counted, not kept.
    qsizetype moreEvents() const { return m_moreEvents; }
    static constexpr qsizetype shownEventLimit = 100;
    static_assert(shownEventLimit == CalendarReadingWire::sentEventLimit);
    // The most processor time the reading process may spend on one file's part of a day, once the file is
    // parsed; it counts the process's work, not the time a busy machine keeps it waiting. What takes longer
    // is a way of writing rules that the reader's bounds do not yet know.
    static constexpr std::chrono::milliseconds fileTimeLimit{10000};
    // A file's first read, its parse, may take one file time limit more for every so many bytes it holds:
    // the largest file allowed (largestCalendarFileBytes) takes some 1.7 s and gets 50 s.
    static constexpr qint64 parseBytesPerFileTimeLimit = 5 * 1024 * 1024;
    // A file's part may take this many times its limit in time on the clock, however little the process
    // works meanwhile: a process stopped, or waiting on a file that never gives its bytes, is ended then.
    static constexpr int clockTimeFactor = 4;
    // How often the process's work on a file is looked at.
    static constexpr std::chrono::milliseconds workCheckInterval{200};
    // The least a process gets to start and name its first file.
    static constexpr std::chrono::milliseconds startLimit{10000};
    // How long a read asked to stop may take to stop before its process is ended.
    static constexpr std::chrono::milliseconds stopWait{500};
    // How long a file is read before it is named as still being read.
    static constexpr std::chrono::milliseconds namingDelay{300};
    // What kept some calendars' events out of the day shown; they change with the events.
    const QList<CalendarFileProblem>& problems() const { return m_problems; }
    // True from a load's start until every file's part of its day is shown.
    bool loading() const { return m_loading; }
    // The calendar read for longer than namingDelay whose events are still to join the day; empty when none.
    QString stillBeingRead() const { return m_stillBeingRead; }
    const QTimeZone& zone() const { return m_zone; }
    // Why the calendars cannot be read at all (the reading program or the
    // calendar module is missing or broken); empty while they can.
    const QString& readerError() const { return m_readerError; }

    // The file time limit of this importer (tests set a short one).
    void setFileTimeLimit(std::chrono::milliseconds limit) { m_fileTimeLimit = limit; }
    // The processor time a file's part of a day may take when the process first parses `parseBytes` of it.
    std::chrono::milliseconds fileLimitFor(qint64 parseBytes) const;
    // The reading process's id while it runs, else 0; the file it is on during a load, else empty.
    qint64 readingProcessId() const;
    QString fileBeingRead() const;

    // The reading program: set, else `vornelo-calendar` beside this program.
    static QString readingProgram();
    static void setReadingProgram(const QString& program);

    // Access is refused only when calendars are found and none can be read.
    void refreshStatus();
    // Starts reading the events of `day` (in the importer's zone); they
    // arrive with eventsChanged(), file by file. Without access the previous list stays.
    void load(QDate day);

signals:
    void authStateChanged();
    // Another day's read begins: the events shown so far are gone.
    void dayStarted();
    // Events or problems changed: another file's part of the day has joined, or another day begins.
    void eventsChanged();
    void loadingChanged();
    void stillBeingReadChanged();

private:
    using Message = CalendarReadingWire::Message;

    // A file's part of the day, as the process sent it.
    struct FilePart
    {
        QList<CalendarEventDraft> events;
        qsizetype total = 0;
        QList<CalendarFileProblem> problems;
    };

    // Begins the day wanted afresh.
    void startDay();
    // Asks for the files of the day that have no part yet and are not left out; the first request of a
    // day is sent even when it holds none, to learn that the reader can be opened.
    void readRemainingFiles(bool firstOfDay);
    void startProcess();
    // Ends the process at once, without a word from it.
    void endProcess();
    void readOutput();
    // False when the message does not fit the read under way.
    bool handle(const Message& message);
    // Asks the read under way to stop, and ends its process unless it stops at once.
    void askStop();
    void signalStop();
    // The process ended, was ended for taking too long, or said what it cannot have said.
    void lose(CalendarFileProblem::Kind kind, const QString& reason);
    void endRequest();
    void finishDay();
    std::optional<CalendarFileProblem::Kind> leftOut(const CalendarFolders::CalendarFile& file) const;
    // Shows the parts read so far.
    void publish();
    void fail(const QString& error);
    void setLoading(bool loading);
    void setStillBeingRead(const QString& name);
    // Leaves the file under way out once the process has worked on it past its limit.
    void checkWork();

    FileSource m_files;
    QTimeZone m_zone;
    Auth m_authState = Auth::undetermined;
    QList<CalendarEventDraft> m_events;
    QList<CalendarFileProblem> m_problems;
    qsizetype m_moreEvents = 0;
    bool m_loading = false;
    QString m_stillBeingRead;
    QString m_readerError;
    std::chrono::milliseconds m_fileTimeLimit = fileTimeLimit;
    // The files that took too long, left out while this importer lives.
    QSet<QString> m_tookTooLong;

    QProcess* m_process = nullptr;
    CalendarReadingWire::FrameReader m_output;
    // The day shown, its files as listed (those left out too) and the part of each read so far.
    QDate m_day;
    QList<CalendarFolders::CalendarFile> m_listed;
    QList<std::optional<FilePart>> m_parts;
    // The request under way, the listed file of each of its files, and the one it is on.
    std::optional<CalendarReadingWire::Request> m_request;
    QList<int> m_requested;
    int m_onFile = -1;
    // Runs while a file is read; past its time on the clock the file is left out.
    QTimer m_fileTimer;
    // Looks at the process's work on the file under way while it is read: past the file's limit of processor
    // time, counted from `m_workAtStart`, the file is left out.
    QTimer m_workTimer;
    std::chrono::nanoseconds m_workAtStart{0};
    std::chrono::milliseconds m_workLimit{0};
    // Runs from the start of a file until it is named as still being read.
    QTimer m_namingTimer;
    // A stop is wanted; it is signalled once the process is on a file, and the timer then
    // runs until the process stops or is ended.
    QTimer m_stopTimer;
    bool m_stopWanted = false;
    bool m_stopSignalled = false;
    // The day wanted next, when another was asked for meanwhile.
    std::optional<QDate> m_wanted;
};
