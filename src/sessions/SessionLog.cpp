#include "sessions/SessionLog.h"

#include "records/IsoDate.h"
#include "text/FeatureTexts.h"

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

void SessionLogState::feed(const QByteArray& bytes)
{
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    m_tailPending = false;
    while (start < all.size()) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break;
        readLine(all.sliced(start, end - start));
        start = end + 1;
    }
    m_consumed += start;
    if (start == all.size())
        return;
    // The last line has no line feed yet: take it when it is whole, else keep
    // it for the read that follows the log's next growth.
    const QByteArrayView tail = all.sliced(start);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(tail.toByteArray(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        readLine(tail);
        m_consumed += tail.size();
    } else {
        m_tailPending = true;
    }
}

void SessionLogState::readLine(QByteArrayView line)
{
    if (line.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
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
    if (at)
        m_timestampsMs.append(at->toMSecsSinceEpoch());
    if (object.value("type"_L1).toString() != "user"_L1 || !at)
        return;
    const QJsonValue message = object.value("message"_L1);
    std::optional<QString> text;
    if (message.isObject())
        text = textOf(message.toObject().value("content"_L1));
    m_prompts.append(Prompt{at->toMSecsSinceEpoch(), text});
    if (!m_firstUserMessage)
        m_firstUserMessage = text;
}

std::optional<ParsedSession> SessionLogState::session(const QString& sessionId, qint64 idleGap) const
{
    if (m_cwd.isEmpty() || m_timestampsMs.isEmpty())
        return std::nullopt;
    QList<qint64> sorted = m_timestampsMs;
    std::sort(sorted.begin(), sorted.end());
    QList<Prompt> prompts = m_prompts;
    std::stable_sort(prompts.begin(), prompts.end(),
                     [](const Prompt& a, const Prompt& b) { return a.atMs < b.atMs; });
    ParsedSession session;
    session.sessionId = sessionId;
    session.cwd = m_cwd;
    session.firstUserMessage = m_firstUserMessage;
    session.startedAt = fromMs(sorted.first());
    session.endedAt = fromMs(sorted.last());
    session.activeSeconds = SessionLog::computeActive(sorted, idleGap);
    session.promptCount = prompts.size();
    session.segments = SessionLog::segment(sessionId, prompts, sorted, idleGap);
    session.badLines = m_badLines + (m_tailPending ? 1 : 0);
    return session;
}

namespace SessionLog {

std::optional<ParsedSession> parse(const QString& file, const QString& sessionId, qint64 idleGap)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    SessionLogState state;
    state.feed(log.readAll());
    if (log.error() != QFileDevice::NoError)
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

QList<SessionSegment> segment(const QString& sessionId, const QList<SessionLogState::Prompt>& prompts,
                              const QList<qint64>& sortedMs, qint64 idleGap)
{
    QList<QList<SessionLogState::Prompt>> groups;
    for (const SessionLogState::Prompt& prompt : prompts) {
        if (groups.isEmpty() || (prompt.atMs - groups.last().last().atMs) / 1000 > idleGap)
            groups.append(QList<SessionLogState::Prompt>());
        groups.last().append(prompt);
    }
    QList<SessionSegment> segments;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const QList<SessionLogState::Prompt>& group = groups[index];
        const qint64 start = group.first().atMs;
        const qint64 end = group.last().atMs;
        const auto from = std::lower_bound(sortedMs.begin(), sortedMs.end(), start);
        const auto to = std::upper_bound(from, sortedMs.end(), end);
        SessionSegment burst;
        burst.sessionId = sessionId;
        burst.index = index;
        burst.title = group.first().text.value_or(sessionText(u"segmentFallbackTitle"_s, u"en"_s) +
                                                  QString::number(index + 1));
        burst.startedAt = fromMs(start);
        burst.endedAt = fromMs(end);
        burst.activeSeconds = std::max<qint64>(60, computeActive(QList<qint64>(from, to), idleGap));
        burst.promptCount = group.size();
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
