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

    bool operator==(const ParsedSession&) const = default;
};

// The facts gathered from the lines of one log so far: no more than the
// sessions and bursts need. Fed in pieces, it keeps the byte offset up to
// which the log was consumed, so a log that only grew is read from there on.
// Lines are read one at a time, each up to maxLineBytes: a longer line is
// skipped as a bad line without being held. A last line without its line
// feed is consumed only once it reads as a whole JSON document.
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
    qint64 m_badLines = 0;
    bool m_tailPending = false;
    bool m_skippingLine = false;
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
