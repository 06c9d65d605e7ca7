#pragma once

#include <QByteArray>
#include <QDateTime>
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
    // Lines that were not a JSON object, including a last line still being written.
    qint64 badLines = 0;

    bool operator==(const ParsedSession&) const = default;
};

// The facts gathered from the lines of one log so far. Fed in pieces, it
// keeps the byte offset up to which the log was consumed, so a log that only
// grew is read from there on. A last line without its line feed is consumed
// only once it reads as a whole JSON document.
class SessionLogState
{
public:
    struct Prompt
    {
        qint64 atMs = 0;
        std::optional<QString> text;
    };

    // Takes the bytes that follow consumedBytes() in the log.
    void feed(const QByteArray& bytes);
    qint64 consumedBytes() const { return m_consumed; }

    // The session as the lines read so far give it; none without a working
    // folder or without any timestamp.
    std::optional<ParsedSession> session(const QString& sessionId, qint64 idleGap) const;

private:
    void readLine(QByteArrayView line);

    QString m_cwd;
    std::optional<QString> m_firstUserMessage;
    QList<qint64> m_timestampsMs;
    QList<Prompt> m_prompts;
    qint64 m_badLines = 0;
    bool m_tailPending = false;
    qint64 m_consumed = 0;
};

namespace SessionLog {

// The session of a log file read whole; none when the file cannot be read or
// gives no session.
std::optional<ParsedSession> parse(const QString& file, const QString& sessionId, qint64 idleGap);

// The trimmed prompt text, cut to 140 user-perceived characters and "..." when longer.
QString promptText(const QString& raw);

// The sum of the gaps between neighbours, in whole seconds, that are at least
// one second and at most the idle gap. `sortedMs` ascends.
qint64 computeActive(const QList<qint64>& sortedMs, qint64 idleGap);

// The work bursts of prompts sorted by time, over all timestamps sorted.
QList<SessionSegment> segment(const QString& sessionId, const QList<SessionLogState::Prompt>& prompts,
                              const QList<qint64>& sortedMs, qint64 idleGap);

// One burst covering the whole session, as logging uses for a session without prompts.
QList<SessionSegment> fallbackSingleSegment(const ParsedSession& session);

// "<start> > <end>" in the medium date and short time of the user's locale and zone.
QString formatDateRange(const QDateTime& start, const QDateTime& end);

} // namespace SessionLog
