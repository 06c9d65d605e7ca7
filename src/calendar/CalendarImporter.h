#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"
#include "calendar/CalendarReadingWire.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <optional>

class CalendarReadingWorker;

// The day's importable events of the user's calendars, read only. Timed
// events of at least a minute that overlap the day, earliest first (events
// that start together keep the order of their calendars), at most
// `shownEventLimit` of them; all-day and cancelled events never appear.
//
// The files are read in processes of their own, the calendar reading program `vornelo-calendar` beside
// this one (CalendarReadingService), a few side by side (CalendarReadingWorker), started as files need them
// and kept while the importer lives, so that the files each parsed make later days fast; this thread only
// waits for their answers. A file new to the processes waits for none that another file holds: it goes to
// a process that is free. Each file's events join the day shown as soon as that file is read; a file read
// for longer than a moment is named as still being read meanwhile. A load asked for while one runs
// replaces it: the running reads are told to stop, and a process that does not stop at once is ended and
// another started. A file whose reading takes more work than its limit (or far more time on the clock) has
// its process ended and is left out until the importer goes (the sheet opened again tries it anew); a file
// on which the process ends (a crash, its memory spent) is left out, by every importer, until the program
// starts again. The files not yet read are then read by the processes left. A file new to the processes
// does not wait behind files that are each read for long either: when all of them are on such files, one
// more process reads the new ones, and ends when free. Only the last day asked for is shown.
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
    // The most reading processes that read files side by side: a file new to them all is handed to one
    // that is free, a file one of them keeps parsed is read by that one.
    static constexpr int readingProcessLimit = 3;
    // When every process is on a file read for long and new files wait, one more process reads those; it
    // ends once it is free, so that no more than this many processes hold memory at a time.
    static constexpr int readingProcessLimitWithSpare = readingProcessLimit + 1;
    // What kept some calendars' events out of the day shown; they change with the events.
    const QList<CalendarFileProblem>& problems() const { return m_problems; }
    // True from a load's start until every file's part of its day is shown.
    bool loading() const { return m_loading; }
    // The calendar read for longer than a moment (the first of them when several are) whose events are still
    // to join the day; empty when none.
    QString stillBeingRead() const { return m_stillBeingRead; }
    const QTimeZone& zone() const { return m_zone; }
    // Why the calendars cannot be read at all (the reading program or the
    // calendar module is missing or broken); empty while they can.
    const QString& readerError() const { return m_readerError; }

    // The file time limit of this importer (tests set a short one).
    void setFileTimeLimit(std::chrono::milliseconds limit) { m_fileTimeLimit = limit; }
    // The id of the reading process that is on the file at `path` or keeps it parsed, else 0; the files
    // the processes are on during a load.
    qint64 readingProcessOf(const QString& path) const;
    QStringList filesBeingRead() const;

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
    // A file's part of the day, as its process sent it.
    struct FilePart
    {
        QList<CalendarEventDraft> events;
        qsizetype total = 0;
        QList<CalendarFileProblem> problems;
    };

    // Begins the day wanted afresh.
    void startDay();
    // Hands the files of the day that have no part yet, are not left out and are not under way to the
    // processes that are free: to each the files it keeps parsed and one new to all of them, starting
    // processes up to readingProcessLimit for new files; the first request of a day is sent even when the day
    // has no file, to learn that the reader can be opened. Finishes the day when nothing is left.
    void readRemainingFiles(bool firstOfDay = false);
    // Asks `worker` for the listed files `files`; false when that failed the day.
    bool send(CalendarReadingWorker* worker, const QList<int>& files);
    CalendarReadingWorker* addWorker();
    void onPart(CalendarReadingWorker* worker, int listed, const CalendarDay& day, qsizetype total);
    // A process's request is over: the next day wanted, or the files left.
    void onWorkerFree(CalendarReadingWorker* worker);
    // The files `worker` was asked for and did not read go back to be read.
    void forgetUnderWay(CalendarReadingWorker* worker);
    // A process ended on the file `listed` (or on none): that file is left out, what it kept is forgotten.
    void onLost(CalendarReadingWorker* worker, CalendarFileProblem::Kind kind, std::optional<int> listed,
                const QString& reason);
    bool anyBusy() const;
    // Whether every process is on a file read for long.
    bool allOnLongReads() const;
    // Ends `worker`, free, and forgets what it kept.
    void retire(CalendarReadingWorker* worker);
    // Ends every process at once and lets go of them.
    void endAll();
    void finishDay();
    std::optional<CalendarFileProblem::Kind> leftOut(const CalendarFolders::CalendarFile& file) const;
    // Shows the parts read so far.
    void publish();
    void fail(const QString& error);
    void setLoading(bool loading);
    // Names the first of the files read for long, if any.
    void nameStillBeingRead();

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

    QList<CalendarReadingWorker*> m_workers;
    // The process that keeps each file it read parsed.
    QHash<QString, CalendarReadingWorker*> m_keptBy;
    // The day shown, its files as listed (those left out too), the part of each read so far, the files
    // under way, and those read for long (in the order they were named).
    QDate m_day;
    QList<CalendarFolders::CalendarFile> m_listed;
    QList<std::optional<FilePart>> m_parts;
    QHash<int, CalendarReadingWorker*> m_underWay;
    QList<int> m_readForLong;
    // The day wanted next, when another was asked for meanwhile.
    std::optional<QDate> m_wanted;
};
