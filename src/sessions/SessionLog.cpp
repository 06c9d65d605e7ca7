/*
 * Reads a session log of one JSON object per line into a state that can be carried on as the log
 * grows, and works out sessions and bursts of prompts from it. Lines are cut at line feeds; one of
 * ordinary length is parsed by Qt, one too long to hold is scanned byte by byte, and both hand
 * their fields to `take`. After each read the collected lists are put in time order, which the
 * calculations rely on for their gaps and binary searches. The idle gap enters only in those
 * calculations, so another gap needs no new read.
 */
#include "sessions/SessionLog.h"

#include "records/IsoDate.h"
#include "text/FeatureTexts.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Counted in graphemes, not in UTF-16 units, so a cut never splits a visible character.
constexpr qsizetype promptTextLimit = 140;

// The first part of type "text" decides: an image part followed by a text part "hi" gives "hi".
// One part that is no object rejects the whole list, and an empty string gives none.
std::optional<QString> textOf(const QJsonValue& content)
{
    if (content.isString() && !content.toString().isEmpty())
        return SessionLog::promptText(content.toString());
    if (!content.isArray())
        return std::nullopt;
    const QJsonArray parts = content.toArray();
    for (const QJsonValue& part : parts) {
        if (!part.isObject())
            return std::nullopt;
    }
    for (const QJsonValue& part : parts) {
        const QJsonObject object = part.toObject();
        if (object.value("type"_L1).toString() != "text"_L1)
            continue;
        const QJsonValue text = object.value("text"_L1);
        if (!text.isString())
            return std::nullopt;
        return SessionLog::promptText(text.toString());
    }
    return std::nullopt;
}

QDateTime fromMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

QString SessionSegment::id() const
{
    // The index is the burst's place in the session, so the same id can mean another stretch of
    // work under another idle gap.
    return sessionId + ":seg"_L1 + QString::number(index);
}

bool SessionLogState::read(QIODevice& log)
{
    const bool complete = readLines(log);
    // Done after a failed read too, so that the lists are in order whatever was taken before the
    // failure.
    putInOrder();
    return complete;
}

namespace {

// Each list is kept as a sorted prefix followed by what the last read added;
// sorting only the new part and merging it in keeps a log whose timestamps
// go back and forth as cheap to read as one in order.
template <typename T, typename Less>
void sortInNewPart(QList<T>& list, qsizetype& sorted, Less less)
{
    // With 10, 30 sorted and 40, 20 added, the new part becomes 20, 40 and the merge gives 10, 20,
    // 30, 40. Both steps are stable: equal moments keep their reading order, which `segment` needs
    // to find the first prompt of a moment.
    const auto newPart = list.begin() + sorted;
    std::stable_sort(newPart, list.end(), less);
    std::inplace_merge(list.begin(), newPart, list.end(), less);
    sorted = list.size();
}

} // namespace

void SessionLogState::putInOrder()
{
    sortInNewPart(m_timestampsMs, m_sortedTimestamps, std::less<qint64>());
    sortInNewPart(m_promptsMs, m_sortedPrompts, std::less<qint64>());
    sortInNewPart(m_openers, m_sortedOpeners,
                  [](const Prompt& a, const Prompt& b) { return a.atMs < b.atMs; });
}

// Expects `log` to stand at the consumed position. False means the device failed; lines finished
// before that stay taken.
bool SessionLogState::readLines(QIODevice& log)
{
    constexpr qint64 chunkBytes = 64 * 1024;
    m_tailPending = false;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    QByteArray line; // the line being read, never longer than maxLineBytes
    // Runs ahead of `m_consumed` while a line is being gathered; the two meet again at the line's
    // end. An unfinished ordinary line can thus be read again from its first byte.
    qint64 position = m_consumed;
    for (;;) {
        const qint64 got = log.read(chunk.data(), chunkBytes);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const QByteArrayView bytes(chunk.constData(), got);
        qsizetype start = 0;
        while (start < bytes.size()) {
            const qsizetype end = bytes.indexOf('\n', start);
            const QByteArrayView piece = bytes.sliced(start, (end < 0 ? bytes.size() : end) - start);
            if (!m_overlong && line.size() + piece.size() > maxLineBytes) {
                // Too long to hold: read on as it passes.
                m_overlong.emplace();
                // The part gathered so far goes first, so that the scanner sees the line from its
                // beginning.
                m_overlong->feed(line);
                line = QByteArray();
            }
            if (m_overlong)
                m_overlong->feed(piece);
            else
                line.append(piece);
            if (end < 0) {
                position += piece.size();
                break;
            }
            if (m_overlong) {
                if (!readOverlongLine(*m_overlong))
                    ++m_badLines;
                m_overlong.reset();
            } else {
                readLine(line);
            }
            line.resize(0);
            // The extra one is the line feed: after "{}" and its line feed, the position has moved
            // by 3.
            position += piece.size() + 1;
            m_consumed = position;
            start = end + 1;
        }
    }
    if (m_overlong) {
        // What passed of a long line is consumed; the line is taken once whole.
        m_consumed = position;
        // Without a line feed, a closed outer object is the sign that the line is whole. Otherwise
        // the scanner stays in `m_overlong` and the next read feeds it the rest.
        if (m_overlong->isWholeObject()) {
            readOverlongLine(*m_overlong);
            m_overlong.reset();
        } else {
            m_tailPending = true;
        }
        return true;
    }
    if (line.isEmpty())
        return true;
    // The last line has no line feed yet: take it when it is whole, else keep
    // it for the read that follows the log's next growth.
    QJsonParseError error;
    // A half-written object fails to parse, so `m_consumed` stays at its start. When a whole one
    // is taken here, its line feed arrives with a later read as a blank line, which readLine
    // skips.
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        readLine(line);
        m_consumed = position;
    } else {
        m_tailPending = true;
    }
    return true;
}

// The bytes must carry on from the consumed position: an unfinished ordinary last line has to be
// given again from its start, an overlong one only from where it stopped.
void SessionLogState::feed(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    read(buffer);
}

void SessionLogState::readLine(const QByteArray& line)
{
    // Blank lines are passed over without counting as bad.
    if (line.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        ++m_badLines;
        return;
    }
    const QJsonObject object = document.object();
    const QJsonValue cwd = object.value("cwd"_L1);
    const QJsonValue stamp = object.value("timestamp"_L1);
    const bool isPrompt = object.value("type"_L1).toString() == "user"_L1;
    std::optional<QString> text;
    const QJsonValue message = object.value("message"_L1);
    // A prompt whose text cannot be found still counts as a prompt, only without text.
    if (isPrompt && message.isObject())
        text = textOf(message.toObject().value("content"_L1));
    take(cwd.isString() ? std::optional(cwd.toString()) : std::nullopt,
         stamp.isString() ? std::optional(stamp.toString()) : std::nullopt, isPrompt, text);
}

bool SessionLogState::readOverlongLine(const OverlongLine& line)
{
    if (!line.isWholeObject())
        return false;
    // The scanner keeps no message content, so an overlong prompt counts but has no text to serve
    // as a title.
    take(line.cwd(), line.timestamp(), line.type() == u"user"_s, std::nullopt);
    return true;
}

// Where both kinds of line meet. The folder is taken even from a line without a usable timestamp;
// everything else needs one, and such a line is not counted as bad.
void SessionLogState::take(const std::optional<QString>& cwd, const std::optional<QString>& stamp,
                           bool isPrompt, const std::optional<QString>& text)
{
    // The first folder that is not empty stands for the whole session; later changes of folder are
    // ignored.
    if (m_cwd.isEmpty() && cwd)
        m_cwd = *cwd;
    const std::optional<QDateTime> at = stamp ? isoDate(*stamp) : std::nullopt;
    if (!at)
        return;
    const qint64 atMs = at->toMSecsSinceEpoch();
    // Taken before the append: the number of timestamps read before this one, which later sorting
    // does not change.
    const qint64 order = m_timestampsMs.size();
    // Lines a second or more behind the latest read so far are kept apart too.
    constexpr qint64 lateByMs = 1000;
    // With the latest at 10000 ms, a line at 9000 is late and one at 9001 is not.
    const bool late = m_latestStampMs && atMs <= *m_latestStampMs - lateByMs;
    m_latestStampMs = std::max(atMs, m_latestStampMs.value_or(atMs));
    m_timestampsMs.append(atMs);
    if (late)
        m_lateStamps.append(LateStamp{order, atMs, isPrompt, isPrompt ? text : std::nullopt});
    if (!isPrompt)
        return;
    // First in reading order, not in time. A prompt without text leaves the place open for the
    // next one.
    if (!m_firstUserMessage)
        m_firstUserMessage = text;
    addPrompt(atMs, text);
}

// A prompt opens a burst when more than the idle gap lies between it and the
// latest prompt before it. One within the shortest idle gap after the latest
// prompt read so far never does, whatever comes later: its text is let go.
void SessionLogState::addPrompt(qint64 atMs, const std::optional<QString>& text)
{
    const std::optional<qint64> latest = m_latestPromptMs;
    m_promptsMs.append(atMs);
    m_latestPromptMs = std::max(atMs, latest.value_or(atMs));
    // A prompt earlier than the latest is kept, because its neighbour before it is known only once
    // the list is sorted.
    if (latest && atMs >= *latest && atMs - *latest <= SessionLog::minimumIdleGap * 1000)
        return;
    m_openers.append(Prompt{atMs, text});
}

namespace {

// Top-level strings longer than this are no folder, moment or kind to keep.
constexpr qsizetype overlongCaptureBytes = 64 * 1024;
// Deeper nesting than Qt's own JSON reader takes is no line to read.
constexpr qsizetype overlongNestingLimit = 1024;

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// A piece may end anywhere, even between a backslash and the character it escapes, so all progress
// lives in members. The order of keys, colons, values and commas is checked only in the outer
// object; deeper down only strings and matching brackets are followed. Once `m_broken` is set, the
// rest of the line is ignored.
void OverlongLine::feed(QByteArrayView bytes)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end && !m_broken) {
        if (m_inString) {
            // Most of a long line lies in strings: pass to the next quote or backslash.
            const char* stop = at;
            // After a backslash nothing is skipped, so the next byte is taken alone below and an
            // escaped quote does not close the string.
            if (!m_escaped) {
                while (stop < end && *stop != '"' && *stop != '\\')
                    ++stop;
            }
            if (m_capturing) {
                m_captured.append(at, stop - at);
                if (m_captured.size() > overlongCaptureBytes) {
                    // Giving up the capture bounds the memory; closeString then treats the string
                    // as having no value.
                    m_capturing = false;
                    m_captured = QByteArray();
                }
            }
            at = stop;
            if (at == end)
                break;
            const char c = *at++;
            if (m_capturing)
                m_captured.append(c);
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else
                closeString();
            continue;
        }
        const char c = *at++;
        if (isJsonBlank(c))
            continue;
        // Taken before the bracket changes the depth: the outer object's closing brace counts as
        // top level, its opening brace does not.
        const bool topLevel = m_open.size() == 1;
        switch (c) {
        case '{':
        case '[':
            if (m_expect == Expect::end || (topLevel && m_expect != Expect::value) ||
                (m_expect == Expect::start && c != '{') || m_open.size() >= overlongNestingLimit) {
                m_broken = true;
                break;
            }
            m_open.append(c);
            if (m_expect == Expect::start)
                m_expect = Expect::key;
            break;
        case '}':
        case ']':
            // A closing bracket must match the last one opened. In the outer object it may follow
            // a complete value, or come where a key could, as in "{}".
            if (m_open.isEmpty() || m_open.back() != (c == '}' ? '{' : '[') ||
                (topLevel && m_expect != Expect::next && m_expect != Expect::key)) {
                m_broken = true;
                break;
            }
            m_open.chop(1);
            // Depth 0 ends the whole line's object; depth 1 means that a nested value of the outer
            // object is complete. Deeper closings change nothing else.
            if (m_open.isEmpty())
                m_expect = Expect::end;
            else if (m_open.size() == 1)
                endValue();
            break;
        case '"':
            if (m_expect == Expect::start || m_expect == Expect::end ||
                (topLevel && m_expect != Expect::key && m_expect != Expect::value)) {
                m_broken = true;
                break;
            }
            m_inString = true;
            m_keyString = topLevel && m_expect == Expect::key;
            // Only keys and string values of the outer object are captured; a "cwd" nested further
            // down is never mistaken for the line's own.
            m_capturing = topLevel;
            m_captured = QByteArray();
            break;
        case ':':
            if (topLevel) {
                if (m_expect != Expect::colon)
                    m_broken = true;
                m_expect = Expect::value;
            }
            break;
        case ',':
            if (topLevel) {
                if (m_expect != Expect::next)
                    m_broken = true;
                m_expect = Expect::key;
            }
            break;
        // Each byte comes here by itself: for 12, the "1" turns value into next and the "2" is
        // accepted at next.
        default:
            // A number, true, false or null.
            if (m_expect == Expect::start || m_expect == Expect::end ||
                (topLevel && m_expect != Expect::value && m_expect != Expect::next))
                m_broken = true;
            else if (topLevel)
                m_expect = Expect::next;
            break;
        }
    }
}

void OverlongLine::closeString()
{
    m_inString = false;
    // A nested string leaves `m_expect` alone, since the outer value around it is still open.
    if (m_open.size() != 1)
        return;
    if (m_capturing)
        m_captured.chop(1); // the closing quote
    if (m_keyString) {
        // A key too long to capture becomes empty and so matches none of the names below.
        m_key = m_capturing ? m_captured : QByteArray();
        m_expect = Expect::colon;
    } else {
        // None for a string that was too long, which also clears an earlier value under the same
        // key.
        const std::optional<QByteArray> value =
            m_capturing ? std::optional(m_captured) : std::optional<QByteArray>();
        if (m_key == "cwd")
            m_cwd = value;
        else if (m_key == "timestamp")
            m_timestamp = value;
        else if (m_key == "type")
            m_type = value;
        m_expect = Expect::next;
    }
    m_capturing = false;
    m_captured = QByteArray();
}

// Clears an earlier string under the same key, since an object or array is no usable value for
// these fields.
void OverlongLine::endValue()
{
    // A container closed as a top-level value.
    if (m_key == "cwd")
        m_cwd.reset();
    else if (m_key == "timestamp")
        m_timestamp.reset();
    else if (m_key == "type")
        m_type.reset();
    m_expect = Expect::next;
}

bool OverlongLine::isWholeObject() const
{
    // The end state is reached only by closing the outer object, and anything but blanks after it
    // breaks the line.
    return !m_broken && !m_inString && m_expect == Expect::end;
}

std::optional<QString> OverlongLine::decoded(const std::optional<QByteArray>& raw)
{
    if (!raw)
        return std::nullopt;
    // The captured bytes still hold their JSON escapes, so they are wrapped as a one-string array
    // for Qt to decode: a doubled backslash comes out single. The scan ended at the first
    // unescaped quote, so the text cannot close the wrapper early.
    const QJsonDocument document = QJsonDocument::fromJson("[\"" + *raw + "\"]");
    if (!document.isArray() || !document.array().at(0).isString())
        return std::nullopt;
    return document.array().at(0).toString();
}

// Changes nothing in the state, so it can be asked again with another idle gap. None until a
// folder and at least one timestamp have been read.
std::optional<ParsedSession> SessionLogState::session(const QString& sessionId, qint64 idleGap) const
{
    if (m_cwd.isEmpty() || m_timestampsMs.isEmpty())
        return std::nullopt;
    ParsedSession session;
    session.sessionId = sessionId;
    session.cwd = m_cwd;
    session.firstUserMessage = m_firstUserMessage;
    // The list is sorted, so its ends are the earliest and latest moments, wherever their lines
    // stood in the log.
    session.startedAt = fromMs(m_timestampsMs.first());
    session.endedAt = fromMs(m_timestampsMs.last());
    session.activeSeconds = SessionLog::computeActive(m_timestampsMs, idleGap);
    session.promptCount = m_promptsMs.size();
    session.segments = SessionLog::segment(sessionId, m_promptsMs, m_openers, m_timestampsMs, idleGap);
    // An unfinished last line counts as bad only while it is pending; `m_badLines` itself is
    // untouched, so the count drops again once the line proves whole.
    session.badLines = m_badLines + (m_tailPending ? 1 : 0);
    session.timestampsMs = m_timestampsMs;
    session.promptsMs = m_promptsMs;
    session.lateStamps = m_lateStamps;
    return session;
}

namespace SessionLog {

// Reads the whole log afresh. None stands both for a log that cannot be read and for one that
// holds no session.
std::optional<ParsedSession> parse(const QString& file, const QString& sessionId, qint64 idleGap)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    SessionLogState state;
    if (!state.read(log) || log.error() != QFileDevice::NoError)
        return std::nullopt;
    return state.session(sessionId, idleGap);
}

QString promptText(const QString& raw)
{
    const QString trimmed = raw.trimmed();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        // Reaching the end is tested before counting, so a text of exactly 140 graphemes stays
        // whole and one of 141 is cut to 140 plus the dots.
        if (graphemes.position() == trimmed.size())
            break;
        if (++count == promptTextLimit)
            return trimmed.left(graphemes.position()) + "..."_L1;
    }
    return trimmed;
}

// Adds the whole seconds of gaps no longer than the idle gap; a longer one counts as nothing, not
// as the idle gap. Moments 0, 30000, 30500 and 1000000 ms with a gap of 60 give 30 + 0 + 0 = 30.
// The input must be sorted.
qint64 computeActive(const QList<qint64>& sortedMs, qint64 idleGap)
{
    qint64 total = 0;
    for (qsizetype i = 1; i < sortedMs.size(); ++i) {
        const qint64 gap = (sortedMs[i] - sortedMs[i - 1]) / 1000;
        if (gap >= 1 && gap <= idleGap)
            total += gap;
    }
    return total;
}

QList<SessionSegment> segment(const QString& sessionId, const QList<qint64>& promptsMs,
                              const QList<SessionLogState::Prompt>& openers, const QList<qint64>& sortedMs,
                              qint64 idleGap)
{
    // Each group of prompts as the indexes of its first and last prompt.
    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = 0; i < promptsMs.size(); ++i) {
        // The empty check comes first, so the first prompt never looks at the one before it.
        // Prompts at 0, 60 and 1000 s with a gap of 300 give the groups 0 to 1 and 2 to 2.
        if (groups.isEmpty() || (promptsMs[i] - promptsMs[i - 1]) / 1000 > idleGap)
            groups.append({i, i});
        groups.last().second = i;
    }
    QList<SessionSegment> segments;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const qint64 start = promptsMs[groups[index].first];
        const qint64 end = promptsMs[groups[index].second];
        // Both ends are included, with every line stamped at the very moment of the first or last
        // prompt. Work after the last prompt lies outside the burst.
        const auto from = std::lower_bound(sortedMs.begin(), sortedMs.end(), start);
        const auto to = std::upper_bound(from, sortedMs.end(), end);
        // The first prompt of a group opens a burst, so its text was kept:
        // it is the first one kept at that moment.
        const auto opener = std::lower_bound(
            openers.cbegin(), openers.cend(), start,
            [](const SessionLogState::Prompt& kept, qint64 moment) { return kept.atMs < moment; });
        std::optional<QString> title;
        if (opener != openers.cend() && opener->atMs == start)
            title = opener->text;
        SessionSegment burst;
        burst.sessionId = sessionId;
        burst.index = index;
        burst.title =
            title.value_or(sessionText(u"segmentFallbackTitle"_s, u"en"_s) + QString::number(index + 1));
        burst.startedAt = fromMs(start);
        burst.endedAt = fromMs(end);
        // A burst with a single prompt often has no gap to add up, so each counts for at least a
        // minute.
        burst.activeSeconds = std::max<qint64>(60, computeActive(QList<qint64>(from, to), idleGap));
        burst.promptCount = groups[index].second - groups[index].first + 1;
        segments.append(burst);
    }
    return segments;
}

// Takes the session's own totals, so activity outside the prompts is included and the one-minute
// minimum of `segment` does not apply.
QList<SessionSegment> fallbackSingleSegment(const ParsedSession& session)
{
    SessionSegment whole;
    whole.sessionId = session.sessionId;
    whole.index = 0;
    whole.title = session.firstUserMessage.value_or(sessionText(u"sessionFallbackTitle"_s, u"en"_s));
    whole.startedAt = session.startedAt;
    whole.endedAt = session.endedAt;
    whole.activeSeconds = session.activeSeconds;
    whole.promptCount = session.promptCount;
    return {whole};
}

// Leaves out bursts that ended by the moment, passes later ones unchanged and shortens one that
// spans it. A shortened part keeps its index and title, and so its id.
QList<SessionSegment> after(const ParsedSession& session, const QList<SessionSegment>& bursts,
                            qint64 momentMs, qint64 idleGap)
{
    QList<SessionSegment> parts;
    for (const SessionSegment& burst : bursts) {
        const qint64 start = burst.startedAt.toMSecsSinceEpoch();
        const qint64 end = burst.endedAt.toMSecsSinceEpoch();
        if (end <= momentMs)
            continue;
        if (start > momentMs) {
            parts.append(burst);
            continue;
        }
        // The work from the moment on: its gaps up to the burst's end, the
        // first one from the moment itself.
        QList<qint64> moments{momentMs};
        const auto& stamps = session.timestampsMs;
        moments.append(QList<qint64>(std::upper_bound(stamps.cbegin(), stamps.cend(), momentMs),
                                     std::upper_bound(stamps.cbegin(), stamps.cend(), end)));
        const auto& prompts = session.promptsMs;
        SessionSegment part = burst;
        part.startedAt = fromMs(momentMs);
        part.activeSeconds = computeActive(moments, idleGap);
        // Counts prompts after the moment up to and including the burst's end; one exactly at the
        // moment belongs to what came before.
        part.promptCount = std::upper_bound(prompts.cbegin(), prompts.cend(), end) -
                           std::upper_bound(prompts.cbegin(), prompts.cend(), momentMs);
        parts.append(part);
    }
    return parts;
}

QDateTime claimedThrough(const SessionSegment& burst)
{
    // The one-minute minimum can reach past the last prompt: a lone prompt at 10:00:00 with 60
    // seconds claims through 10:01:00.
    return std::max(burst.endedAt, burst.startedAt.addSecs(burst.activeSeconds));
}

QString formatDateRange(const QDateTime& start, const QDateTime& end)
{
    const QLocale locale;
    const auto shown = [&locale](const QDateTime& moment) {
        const QDateTime local = moment.toLocalTime();
        return locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
               locale.toString(local.time(), QLocale::ShortFormat);
    };
    // Both sides carry their date, even when they fall on the same day.
    return shown(start) + " > "_L1 + shown(end);
}

} // namespace SessionLog
