#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/CalendarReadingWire.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QProcess;

// One calendar reading process (`vornelo-calendar`) and the request under way on it: it starts the process
// when first asked, sends it a request, keeps the files of the request apart by the tags it was given, and
// watches the file the process is on. A file whose work passes its limit of processor time (or its clock
// time factor of that on the clock) ends the process; so does an answer that does not fit the request.
// A stop asked while a file is read is signalled, and a process that does not stop at once is ended.
class CalendarReadingWorker : public QObject
{
    Q_OBJECT

public:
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

    // The processor time a file's part of a day may take under `limit` when the process first parses
    // `parseBytes` of it.
    static std::chrono::milliseconds fileLimitFor(std::chrono::milliseconds limit, qint64 parseBytes);

    explicit CalendarReadingWorker(QString program, QObject* parent = nullptr);
    ~CalendarReadingWorker() override;

    // Sends `request`, each of whose files is named by the tag of the same index in `tags`, with `fileLimit`
    // as each file's limit of processor time; starts the process first when there is none.
    void read(const CalendarReadingWire::Request& request, const QList<int>& tags,
              std::chrono::milliseconds fileLimit);
    bool busy() const { return m_request.has_value(); }
    // The tag of the file the process is on; none between files.
    std::optional<int> fileOn() const;
    // The process's id while it runs, else 0.
    qint64 processId() const;
    // Asks the request under way to stop.
    void askStop();
    // Ends the process at once, without a word from it, and forgets the request.
    void end();

signals:
    // The process started on the file `tag`.
    void fileStarted(int tag);
    // The file `tag` is still being read after namingDelay.
    void stillReading(int tag);
    void partRead(int tag, const CalendarDay& day, qsizetype total);
    // The request is over: every file had its part, or it stopped (or was ended) when asked.
    void finished();
    // The process ended or was ended while on the file `tag` (none when it was on no file), for `reason`;
    // the files of the request without a part are not read.
    void lost(CalendarFileProblem::Kind kind, std::optional<int> tag, const QString& reason);
    // The process cannot read at all, for `error`; its process is ended.
    void failed(const QString& error);

private:
    using Message = CalendarReadingWire::Message;

    void startProcess();
    void readOutput();
    // False when the message does not fit the request under way.
    bool handle(const Message& message);
    void signalStop();
    void lose(CalendarFileProblem::Kind kind, const QString& reason);
    void endRequest();
    void checkWork();

    QString m_program;
    QProcess* m_process = nullptr;
    CalendarReadingWire::FrameReader m_output;
    std::optional<CalendarReadingWire::Request> m_request;
    QList<int> m_tags;
    QSet<int> m_parted;
    std::chrono::milliseconds m_fileLimit{0};
    // The request's index of the file the process is on, else -1.
    int m_onFile = -1;
    // Runs while a file is read; past its time on the clock the file is lost.
    QTimer m_fileTimer;
    // Looks at the process's work on the file under way: past the file's limit of processor time, counted
    // from `m_workAtStart`, the file is lost.
    QTimer m_workTimer;
    std::chrono::nanoseconds m_workAtStart{0};
    std::chrono::milliseconds m_workLimit{0};
    QTimer m_namingTimer;
    // A stop is wanted; it is signalled once the process is on a file, and the timer then runs until the
    // process stops or is ended.
    QTimer m_stopTimer;
    bool m_stopWanted = false;
    bool m_stopSignalled = false;
};
