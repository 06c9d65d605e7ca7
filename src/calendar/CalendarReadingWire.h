#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/CalendarFolders.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// What the application and its calendar reading process (`vornelo-calendar`)
// say to each other over the process's standard input and output. Each
// message is a frame: its length in decimal digits, a line feed, then that
// many bytes of JSON. Both sides read the other's frames as outside input:
// bounded in size and decoded strictly, anything else ends the exchange.
namespace CalendarReadingWire {

// The longest frame either side reads.
inline constexpr qint64 maxFrameBytes = 16 * 1024 * 1024;
// The events of a day that are sent back; the rest are only counted.
inline constexpr qsizetype sentEventLimit = 100;
// What is sent of an event's or a problem's texts, in characters.
inline constexpr qsizetype longestTitle = 1000;
inline constexpr qsizetype longestNotes = 10000;
inline constexpr qsizetype longestId = 4000;
// The problems of a day sent back, and the titles each names.
inline constexpr qsizetype sentProblemLimit = 200;
inline constexpr qsizetype sentTitleLimit = 20;

QByteArray frame(const QByteArray& payload);

// Takes bytes as they come and hands out whole frames. A head that is not a
// length, or a length past maxFrameBytes, breaks it for good.
class FrameReader
{
public:
    void append(const QByteArray& bytes);
    // The next whole frame, if one has arrived.
    std::optional<QByteArray> next();
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

// One day to read: the files in order and the day's window in the user's zone. The process keeps parsed
// the files of the request and those of `keep`, and forgets any others it read.
struct Request
{
    QList<CalendarFolders::CalendarFile> files;
    QDateTime from;
    QDateTime to;
    QTimeZone zone;
    QStringList keep;
};

QByteArray encode(const Request& request);
std::optional<Request> decodeRequest(const QByteArray& payload);

// A message of the reading process. For each file of the request, in an order of its own, it names
// the file and then sends that file's part of the day; when every file is done, it says so.
struct Message
{
    enum class Kind {
        // It starts on the file of index `file` of the request; `parseBytes` is what it parses of it
        // first (0 for a file it keeps parsed).
        onFile,
        // The part of the day of the file of index `file`: its first events, how many it has, its problems.
        part,
        // Every file of the request has had its part.
        done,
        // The read was stopped when asked.
        stopped,
        // The reader cannot be opened, for `error`.
        failed,
    };

    Kind kind = Kind::done;
    int file = -1;
    qint64 parseBytes = 0;
    CalendarDay day;
    qsizetype total = 0;
    QString error;
};

QByteArray onFile(int file, qint64 parseBytes);
// A file's part of the day with its events cut to sentEventLimit and its texts to the limits above.
QByteArray filePart(int file, const CalendarDay& day);
QByteArray done();
QByteArray stopped();
QByteArray failed(const QString& error);
// A message of the process answering `request`; none when it is anything else.
std::optional<Message> decodeMessage(const QByteArray& payload, const Request& request);

} // namespace CalendarReadingWire
