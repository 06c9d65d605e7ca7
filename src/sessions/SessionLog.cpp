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

constexpr qsizetype promptTextLimit = 140;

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
    return sessionId + ":seg"_L1 + QString::number(index);
}

bool SessionLogState::read(QIODevice& log)
{
    const bool complete = readLines(log);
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

bool SessionLogState::readLines(QIODevice& log)
{
    constexpr qint64 chunkBytes = 64 * 1024;
    m_tailPending = false;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    QByteArray line; // the line being read, never longer than maxLineBytes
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
            if (!m_skippingLine && line.size() + piece.size() > maxLineBytes) {
                m_skippingLine = true;
                ++m_badLines;
                line = QByteArray();
            }
            if (!m_skippingLine)
                line.append(piece);
            if (end < 0) {
                position += piece.size();
                break;
            }
            if (!m_skippingLine)
                readLine(line);
            m_skippingLine = false;
            line.resize(0);
            position += piece.size() + 1;
            m_consumed = position;
            start = end + 1;
        }
    }
    if (m_skippingLine) {
        // The rest of a line too long to read is passed over as it comes.
        m_consumed = position;
        return true;
    }
    if (line.isEmpty())
        return true;
    // The last line has no line feed yet: take it when it is whole, else keep
    // it for the read that follows the log's next growth.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        readLine(line);
        m_consumed = position;
    } else {
        m_tailPending = true;
    }
    return true;
}

void SessionLogState::feed(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    read(buffer);
}

void SessionLogState::readLine(const QByteArray& line)
{
    if (line.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        ++m_badLines;
        return;
    }
    const QJsonObject object = document.object();
    if (m_cwd.isEmpty()) {
        const QJsonValue cwd = object.value("cwd"_L1);
        if (cwd.isString())
            m_cwd = cwd.toString();
    }
    const QJsonValue stamp = object.value("timestamp"_L1);
    std::optional<QDateTime> at;
    if (stamp.isString())
        at = isoDate(stamp.toString());
    if (!at)
        return;
    const qint64 atMs = at->toMSecsSinceEpoch();
    m_timestampsMs.append(atMs);
    if (object.value("type"_L1).toString() != "user"_L1)
        return;
    const QJsonValue message = object.value("message"_L1);
    std::optional<QString> text;
    if (message.isObject())
        text = textOf(message.toObject().value("content"_L1));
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
    if (latest && atMs >= *latest && atMs - *latest <= SessionLog::minimumIdleGap * 1000)
        return;
    m_openers.append(Prompt{atMs, text});
}

std::optional<ParsedSession> SessionLogState::session(const QString& sessionId, qint64 idleGap) const
{
    if (m_cwd.isEmpty() || m_timestampsMs.isEmpty())
        return std::nullopt;
    ParsedSession session;
    session.sessionId = sessionId;
    session.cwd = m_cwd;
    session.firstUserMessage = m_firstUserMessage;
    session.startedAt = fromMs(m_timestampsMs.first());
    session.endedAt = fromMs(m_timestampsMs.last());
    session.activeSeconds = SessionLog::computeActive(m_timestampsMs, idleGap);
    session.promptCount = m_promptsMs.size();
    session.segments = SessionLog::segment(sessionId, m_promptsMs, m_openers, m_timestampsMs, idleGap);
    session.badLines = m_badLines + (m_tailPending ? 1 : 0);
    session.timestampsMs = m_timestampsMs;
    session.promptsMs = m_promptsMs;
    return session;
}

namespace SessionLog {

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
        if (graphemes.position() == trimmed.size())
            break;
        if (++count == promptTextLimit)
            return trimmed.left(graphemes.position()) + "..."_L1;
    }
    return trimmed;
}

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
        if (groups.isEmpty() || (promptsMs[i] - promptsMs[i - 1]) / 1000 > idleGap)
            groups.append({i, i});
        groups.last().second = i;
    }
    QList<SessionSegment> segments;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const qint64 start = promptsMs[groups[index].first];
        const qint64 end = promptsMs[groups[index].second];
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
        burst.activeSeconds = std::max<qint64>(60, computeActive(QList<qint64>(from, to), idleGap));
        burst.promptCount = groups[index].second - groups[index].first + 1;
        segments.append(burst);
    }
    return segments;
}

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
        part.promptCount = std::upper_bound(prompts.cbegin(), prompts.cend(), end) -
                           std::upper_bound(prompts.cbegin(), prompts.cend(), momentMs);
        parts.append(part);
    }
    return parts;
}

QDateTime claimedThrough(const SessionSegment& burst)
{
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
    return shown(start) + " > "_L1 + shown(end);
}

} // namespace SessionLog
