#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

#include <optional>

// One work burst of a coding-assistant session: a run of prompts without an
// idle gap between them. Its identity is the session id, ":seg" and the index.
struct SessionSegment
{
    QString sessionId;
    qint64 index = 0;
    QString title;
    QDateTime startedAt;
    QDateTime endedAt;
    qint64 activeSeconds = 0;
    qint64 promptCount = 0;

    QString id() const;
    bool operator==(const SessionSegment&) const = default;
};

// A timestamp read after a later one, by more than a second: what a clock set
// back leaves in a log (and lines written out of order). `order` is its place
// among all timestamps of the log in file order, from 0.
struct LateStamp
{
    qint64 order = 0;
    qint64 atMs = 0;
    bool prompt = false;
    // A prompt's text, when it has one.
    std::optional<QString> text;

    bool operator==(const LateStamp&) const = default;
};

// One session log of the coding assistant, read whole.
struct ParsedSession
{
    QString sessionId;
    QString cwd;
    std::optional<QString> firstUserMessage;
    QDateTime startedAt;
    QDateTime endedAt;
    qint64 activeSeconds = 0;
    qint64 promptCount = 0;
    QList<SessionSegment> segments;
    // Lines that were not a JSON object, including a last line still being
    // written and lines too long to read.
    qint64 badLines = 0;
    // Every timestamp and every prompt's moment, in milliseconds, ascending:
    // what the work after a moment is measured with.
    QList<qint64> timestampsMs;
    QList<qint64> promptsMs;
    // The late timestamps, in file order.
    QList<LateStamp> lateStamps;

    bool operator==(const ParsedSession&) const = default;
};

// A line too long to hold, read as it passes: whether it is one JSON object
// and nothing else, and its top-level "cwd", "timestamp" and "type" strings.
// Fed in pieces, it keeps where it is, so a line still being written is read
// on from there.
class OverlongLine
{
public:
    void feed(QByteArrayView bytes);
    // Whether what was fed is one whole object, with nothing but blanks after it.
    bool isWholeObject() const;
    // A top-level string of the object, when it has one.
    std::optional<QString> cwd() const { return decoded(m_cwd); }
    std::optional<QString> timestamp() const { return decoded(m_timestamp); }
    std::optional<QString> type() const { return decoded(m_type); }

private:
    enum class Expect : quint8 { start, key, colon, value, next, end };
    static std::optional<QString> decoded(const std::optional<QByteArray>& raw);
    void closeString();
    void endValue();

    // Open containers: '{' or '['.
    QByteArray m_open;
    Expect m_expect = Expect::start;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_broken = false;
    // Within a top-level string: its raw bytes so far, while short enough to matter.
    bool m_keyString = false;
    bool m_capturing = false;
    QByteArray m_captured;
    QByteArray m_key;
    std::optional<QByteArray> m_cwd;
    std::optional<QByteArray> m_timestamp;
    std::optional<QByteArray> m_type;
};

// The facts gathered from the lines of one log so far: no more than the
// sessions and bursts need. Fed in pieces, it keeps the byte offset up to
// which the log was consumed, so a log that only grew is read from there on.
// Lines are read one at a time, each held up to maxLineBytes: a longer line
// is read as it passes (OverlongLine), for its folder, moment and kind; its
// prompt text is not kept. A last line without its line feed is consumed
// only once it reads as a whole JSON document.
class SessionLogState
{
public:
    struct Prompt
    {
        qint64 atMs = 0;
        std::optional<QString> text;
    };

    static constexpr qsizetype maxLineBytes = 4 * 1024 * 1024;

    // Reads the log from the device's position, which is consumedBytes(), to
    // its end; false on a read error.
    bool read(QIODevice& log);
    // Takes the bytes that follow consumedBytes() in the log.
    void feed(const QByteArray& bytes);
    qint64 consumedBytes() const { return m_consumed; }

    // The session as the lines read so far give it; none without a working
    // folder or without any timestamp.
    std::optional<ParsedSession> session(const QString& sessionId, qint64 idleGap) const;

private:
    bool readLines(QIODevice& log);
    void readLine(const QByteArray& line);
    // Takes what the line of an overlong line gave; false when it was no whole object.
    bool readOverlongLine(const OverlongLine& line);
    // Takes a line's folder, moment, kind and prompt text.
    void take(const std::optional<QString>& cwd, const std::optional<QString>& stamp, bool isPrompt,
              const std::optional<QString>& text);
    void addPrompt(qint64 atMs, const std::optional<QString>& text);
    // Sorts what the last read added into the lists.
    void putInOrder();

    QString m_cwd;
    std::optional<QString> m_firstUserMessage;
    // Ascending after each read; the counts say how much of each is sorted.
    QList<qint64> m_timestampsMs;
    QList<qint64> m_promptsMs;
    // The texts of the prompts that can open a burst, ascending as the
    // prompts, equal moments in file order.
    QList<Prompt> m_openers;
    qsizetype m_sortedTimestamps = 0;
    qsizetype m_sortedPrompts = 0;
    qsizetype m_sortedOpeners = 0;
    std::optional<qint64> m_latestPromptMs;
    std::optional<qint64> m_latestStampMs;
    QList<LateStamp> m_lateStamps;
    qint64 m_badLines = 0;
    bool m_tailPending = false;
    // The line being read when it is longer than maxLineBytes.
    std::optional<OverlongLine> m_overlong;
    qint64 m_consumed = 0;
};

namespace SessionLog {

// An idle gap no longer than any the settings offer, in seconds: a prompt
// that follows another within it never opens a burst at those gaps, so its
// text is not kept (at a shorter gap, such a burst is titled by its number).
inline constexpr qint64 minimumIdleGap = 60;

// The session of a log file read whole; none when the file cannot be read or
// gives no session.
std::optional<ParsedSession> parse(const QString& file, const QString& sessionId, qint64 idleGap);

// The trimmed prompt text, cut to 140 user-perceived characters and "..." when longer.
QString promptText(const QString& raw);

// The sum of the gaps between neighbours, in whole seconds, that are at least
// one second and at most the idle gap. `sortedMs` ascends.
qint64 computeActive(const QList<qint64>& sortedMs, qint64 idleGap);

// The work bursts of the prompts' moments (ascending), titled by the texts of
// `openers`, over all timestamps sorted.
QList<SessionSegment> segment(const QString& sessionId, const QList<qint64>& promptsMs,
                              const QList<SessionLogState::Prompt>& openers, const QList<qint64>& sortedMs,
                              qint64 idleGap);

// One burst covering the whole session, as logging uses for a session without prompts.
QList<SessionSegment> fallbackSingleSegment(const ParsedSession& session);

// The work of `bursts` (the session's) after the moment `momentMs`: the
// bursts that start later whole, and of the burst that moment falls in, the
// part after it, measured from that moment (without the one-minute floor).
QList<SessionSegment> after(const ParsedSession& session, const QList<SessionSegment>& bursts,
                            qint64 momentMs, qint64 idleGap);

// The moment up to which logging the burst accounts for the session's work:
// its end, or later when the one-minute floor made its time longer.
QDateTime claimedThrough(const SessionSegment& burst);

// "<start> > <end>" in the medium date and short time of the user's locale and zone.
QString formatDateRange(const QDateTime& start, const QDateTime& end);

} // namespace SessionLog
