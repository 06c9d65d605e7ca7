/*
 * Turns requests and answers into length-prefixed JSON and back, for the two ends of a pipe. On
 * the way out an object is built, written by compact() and given its length by frame(); on the way
 * in FrameReader cuts payloads out of a byte stream and a decoder checks each one before handing
 * it on. The answer encoders shorten texts and lists to limits that the decoders enforce, so a
 * limit has to change for both. Decoding is all or nothing: one wrong key, type or range gives
 * none. Only FrameReader keeps state between calls.
 */
#include "calendar/CalendarReadingWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// At most 19 digits: a qint64 without a sign.
constexpr qsizetype longestFrameHead = 19;
// The longest path of a file to read.
constexpr qsizetype longestPath = 4096;
// Whole numbers a JSON number carries exactly.
constexpr double largestExactNumber = 9007199254740992.0;

using Kind = CalendarFileProblem::Kind;

// The name of each kind on the wire, used in both directions. A new kind needs a row here: without
// one problemJson sends an empty name, which problemOf refuses, and the whole message with it.
const std::pair<Kind, QLatin1StringView> problemKinds[] = {
    {Kind::tooLarge, "tooLarge"_L1},       {Kind::badTimeZone, "badTimeZone"_L1},
    {Kind::cutShort, "cutShort"_L1},       {Kind::tooManyRules, "tooManyRules"_L1},
    {Kind::endsEarly, "endsEarly"_L1},     {Kind::notACalendar, "notACalendar"_L1},
    {Kind::tookTooLong, "tookTooLong"_L1}, {Kind::readingFailed, "readingFailed"_L1},
};

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// None for malformed JSON, which includes an empty payload, and also for valid JSON whose top
// level is an array.
std::optional<QJsonObject> objectOf(const QByteArray& payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// True when `object` holds all of `required` and nothing beyond `required` and `optional`.
bool hasKeys(const QJsonObject& object, std::initializer_list<QLatin1StringView> required,
             std::initializer_list<QLatin1StringView> optional = {})
{
    for (const QLatin1StringView key : required) {
        if (!object.contains(key))
            return false;
    }
    // The second pass refuses unknown keys: with "on" and "parse" required,
    // {"on":0,"parse":0,"x":1} passes the first loop and fails here. decodeMessage relies on this
    // to tell messages apart.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const auto named = [&key](QLatin1StringView known) { return key == known; };
        if (std::none_of(required.begin(), required.end(), named) &&
            std::none_of(optional.begin(), optional.end(), named))
            return false;
    }
    return true;
}

// The length is counted in UTF-16 units, as left() counts it when encoding, so a text cut to a
// limit still passes here. A missing key gives none.
std::optional<QString> text(const QJsonObject& object, QLatin1StringView key, qsizetype longest)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().size() > longest)
        return std::nullopt;
    return value.toString();
}

// An optional text: absent or null is none; anything else must be a text.
bool optionalText(const QJsonObject& object, QLatin1StringView key, qsizetype longest,
                  std::optional<QString>& into)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        into.reset();
        return true;
    }
    // A refused value leaves `into` as it was.
    if (!value.isString() || value.toString().size() > longest)
        return false;
    into = value.toString();
    return true;
}

// A whole number is recognised by its value, since JSON has no separate type for it: 3.0 passes,
// 3.5 does not. Both bounds are inclusive, and a range with `most` below `least` accepts nothing.
std::optional<qint64> whole(const QJsonObject& object, QLatin1StringView key, qint64 least, qint64 most)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // These tests have to come before the cast, because converting a double outside the range of
    // qint64 is undefined.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > largestExactNumber)
        return std::nullopt;
    const auto integer = qint64(number);
    if (integer < least || integer > most)
        return std::nullopt;
    return integer;
}

// Reads milliseconds since the start of 1970 in UTC. The zone does not move the instant; it
// decides which local date and time the result shows.
std::optional<QDateTime> moment(const QJsonObject& object, QLatin1StringView key, const QTimeZone& zone)
{
    const std::optional<qint64> ms =
        whole(object, key, -qint64(largestExactNumber), qint64(largestExactNumber));
    if (!ms)
        return std::nullopt;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*ms, zone);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Null stands for a text that is not there, which keeps it distinct from an empty one;
// optionalText turns it back into none.
QJsonValue textOrNull(const std::optional<QString>& value, qsizetype longest)
{
    return value ? QJsonValue(value->left(longest)) : QJsonValue(QJsonValue::Null);
}

// Times go as bare instants without their zone, so eventOf needs the request's zone to rebuild
// them. Texts are cut here because eventOf refuses a longer one instead of shortening it.
QJsonObject eventJson(const CalendarEventDraft& event)
{
    using namespace CalendarReadingWire;
    return {{"id"_L1, event.id.left(longestId)},
            {"title"_L1, event.title.left(longestTitle)},
            {"calendar"_L1, event.calendar.left(longestTitle)},
            {"color"_L1, textOrNull(event.calendarColorHex, 7)},
            {"start"_L1, double(event.start.toMSecsSinceEpoch())},
            {"end"_L1, double(event.end.toMSecsSinceEpoch())},
            {"seconds"_L1, double(event.durationSeconds)},
            {"location"_L1, textOrNull(event.location, longestTitle)},
            {"attendees"_L1, event.attendeeCount},
            {"notes"_L1, textOrNull(event.notes, longestNotes)}};
}

std::optional<CalendarEventDraft> eventOf(const QJsonValue& value, const QTimeZone& zone)
{
    using namespace CalendarReadingWire;
    // toObject() gives an empty object for any other type, so it may be called before the type is
    // tested.
    const QJsonObject object = value.toObject();
    // All ten keys have to be there, even those that may be null: a missing "notes" is refused
    // here although optionalText would accept it.
    if (!value.isObject() ||
        !hasKeys(object, {"id"_L1, "title"_L1, "calendar"_L1, "color"_L1, "start"_L1, "end"_L1, "seconds"_L1,
                          "location"_L1, "attendees"_L1, "notes"_L1}))
        return std::nullopt;
    CalendarEventDraft event;
    const std::optional<QString> id = text(object, "id"_L1, longestId);
    const std::optional<QString> title = text(object, "title"_L1, longestTitle);
    const std::optional<QString> calendar = text(object, "calendar"_L1, longestTitle);
    const std::optional<QDateTime> start = moment(object, "start"_L1, zone);
    const std::optional<QDateTime> end = moment(object, "end"_L1, zone);
    const std::optional<qint64> seconds = whole(object, "seconds"_L1, 0, qint64(largestExactNumber));
    // The upper bound keeps the later cast to int in range.
    const std::optional<qint64> attendees = whole(object, "attendees"_L1, 0, std::numeric_limits<int>::max());
    if (!id || !title || !calendar || !start || !end || !seconds || !attendees ||
        !optionalText(object, "color"_L1, 7, event.calendarColorHex) ||
        !optionalText(object, "location"_L1, longestTitle, event.location) ||
        !optionalText(object, "notes"_L1, longestNotes, event.notes))
        return std::nullopt;
    event.id = *id;
    event.title = *title;
    event.calendar = *calendar;
    event.start = *start;
    event.end = *end;
    event.durationSeconds = *seconds;
    event.attendeeCount = int(*attendees);
    return event;
}

QJsonObject problemJson(const CalendarFileProblem& problem)
{
    using namespace CalendarReadingWire;
    QString kind;
    for (const auto& [known, name] : problemKinds) {
        if (known == problem.kind)
            kind = name;
    }
    QJsonArray titles;
    for (const QString& title : problem.titles.first(std::min(problem.titles.size(), sentTitleLimit)))
        titles.append(title.left(longestTitle));
    // Titles cut off here are added to those the problem already counted: with five titles over
    // the limit and a moreTitles of 2, 7 is sent.
    const qsizetype more =
        problem.moreTitles + std::max<qsizetype>(0, problem.titles.size() - sentTitleLimit);
    return {{"calendar"_L1, problem.calendar.left(longestTitle)},
            {"kind"_L1, kind},
            {"detail"_L1, problem.detail.left(longestTitle)},
            {"titles"_L1, titles},
            {"more"_L1, double(more)}};
}

std::optional<CalendarFileProblem> problemOf(const QJsonValue& value)
{
    using namespace CalendarReadingWire;
    const QJsonObject object = value.toObject();
    if (!value.isObject() ||
        !hasKeys(object, {"calendar"_L1, "kind"_L1, "detail"_L1, "titles"_L1, "more"_L1}))
        return std::nullopt;
    CalendarFileProblem problem;
    const std::optional<QString> calendar = text(object, "calendar"_L1, longestTitle);
    const std::optional<QString> kind = text(object, "kind"_L1, 40);
    const std::optional<QString> detail = text(object, "detail"_L1, longestTitle);
    const QJsonValue titles = object.value("titles"_L1);
    const std::optional<qint64> more = whole(object, "more"_L1, 0, qint64(largestExactNumber));
    if (!calendar || !kind || !detail || !more || !titles.isArray() ||
        titles.toArray().size() > sentTitleLimit)
        return std::nullopt;
    const auto known = std::find_if(std::begin(problemKinds), std::end(problemKinds),
                                    [&kind](const auto& entry) { return entry.second == *kind; });
    // There is no fallback kind: an unknown name refuses the problem.
    if (known == std::end(problemKinds))
        return std::nullopt;
    for (const QJsonValue title : titles.toArray()) {
        if (!title.isString() || title.toString().size() > longestTitle)
            return std::nullopt;
        problem.titles.append(title.toString());
    }
    problem.calendar = *calendar;
    problem.kind = known->first;
    problem.detail = *detail;
    problem.moreTitles = *more;
    return problem;
}

} // namespace

namespace CalendarReadingWire {

// The length counts the bytes of the payload, not its characters, and leaves out the head itself:
// {"done":true} becomes "13", a newline and those 13 bytes.
QByteArray frame(const QByteArray& payload)
{
    return QByteArray::number(payload.size()) + '\n' + payload;
}

// Takes bytes in pieces of any size; a piece may end inside a head or hold several frames. Call
// next() until it gives none before adding more, or complete frames pile up towards the limit
// below.
void FrameReader::append(const QByteArray& bytes)
{
    if (m_broken)
        return;
    m_buffer.append(bytes);
    // Never more than one frame and the head of the next waits here.
    if (m_buffer.size() > 2 * (maxFrameBytes + longestFrameHead + 1)) {
        m_broken = true;
        m_buffer.clear();
    }
}

// None means either that more bytes are needed or that the stream is broken; the caller asks
// broken() to tell which, as nextRequest does. A bad head cannot be skipped, because without its
// length the start of the next frame is unknown.
std::optional<QByteArray> FrameReader::next()
{
    if (m_broken)
        return std::nullopt;
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) {
        // A head without its newline may still be under way, but past 19 bytes nothing that
        // follows can make it valid.
        if (m_buffer.size() > longestFrameHead)
            m_broken = true;
        return std::nullopt;
    }
    const QByteArray digits = m_buffer.left(end);
    // Only digits are let through, because toLongLong also accepts a sign, and a negative length
    // would pass the size tests below.
    const bool allDigits =
        !digits.isEmpty() && digits.size() <= longestFrameHead &&
        std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
    bool ok = false;
    const qint64 length = allDigits ? digits.toLongLong(&ok) : -1;
    // Nineteen digits can still overflow: "9999999999999999999" leaves `ok` false. The length is
    // judged before the payload is complete, so an oversized frame is refused without being
    // gathered first.
    if (!ok || length > maxFrameBytes) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // With the head "13", `end` is 2 and the frame is complete at 2 + 1 + 13 = 16 bytes. Until
    // then nothing is removed, and the next call reads the same head again.
    if (m_buffer.size() - end - 1 < length)
        return std::nullopt;
    QByteArray payload = m_buffer.mid(end + 1, length);
    // Bytes after the frame stay, as they may already begin the next one.
    m_buffer.remove(0, end + 1 + length);
    return payload;
}

QByteArray encode(const Request& request)
{
    // The order of this list matters: answers name a file by its index in it.
    QJsonArray files;
    for (const CalendarFolders::CalendarFile& file : request.files)
        files.append(QJsonObject{{"path"_L1, file.path},
                                 {"name"_L1, file.known.name},
                                 {"color"_L1, textOrNull(file.known.colorHex, 7)}});
    return compact({{"from"_L1, double(request.from.toMSecsSinceEpoch())},
                    {"to"_L1, double(request.to.toMSecsSinceEpoch())},
                    {"zone"_L1, QString::fromUtf8(request.zone.id())},
                    {"files"_L1, files},
                    {"keep"_L1, QJsonArray::fromStringList(request.keep)}});
}

std::optional<Request> decodeRequest(const QByteArray& payload)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    if (!object || !hasKeys(*object, {"from"_L1, "to"_L1, "zone"_L1, "files"_L1, "keep"_L1}))
        return std::nullopt;
    Request request;
    const std::optional<QString> zone = text(*object, "zone"_L1, 200);
    if (!zone)
        return std::nullopt;
    // The zone is settled first because both bounds are built in it. An unknown zone refuses the
    // request.
    request.zone = QTimeZone(zone->toUtf8());
    if (!request.zone.isValid())
        return std::nullopt;
    const std::optional<QDateTime> from = moment(*object, "from"_L1, request.zone);
    const std::optional<QDateTime> to = moment(*object, "to"_L1, request.zone);
    const QJsonValue files = object->value("files"_L1);
    if (!from || !to || !files.isArray())
        return std::nullopt;
    request.from = *from;
    request.to = *to;
    for (const QJsonValue value : files.toArray()) {
        const QJsonObject file = value.toObject();
        CalendarFolders::CalendarFile listed;
        const std::optional<QString> path = text(file, "path"_L1, longestPath);
        const std::optional<QString> name = text(file, "name"_L1, longestTitle);
        // An empty path is refused, while an empty name is accepted. The colour may be null, but
        // its key has to be present.
        if (!value.isObject() || !hasKeys(file, {"path"_L1, "name"_L1, "color"_L1}) || !path ||
            path->isEmpty() || !name || !optionalText(file, "color"_L1, 7, listed.known.colorHex))
            return std::nullopt;
        listed.path = *path;
        listed.known.name = *name;
        request.files.append(listed);
    }
    const QJsonValue keep = object->value("keep"_L1);
    if (!keep.isArray())
        return std::nullopt;
    // Paths to keep follow the same rules as paths to read: not empty and at most 4096 units.
    // Duplicates pass, and the service gathers them in a set.
    for (const QJsonValue value : keep.toArray()) {
        if (!value.isString() || value.toString().isEmpty() || value.toString().size() > longestPath)
            return std::nullopt;
        request.keep.append(value.toString());
    }
    return request;
}

// `file` is the index in the request's list, not the turn in which the file is read: if the second
// file is read first, the first message says 1.
QByteArray onFile(int file, qint64 parseBytes)
{
    return compact({{"on"_L1, file}, {"parse"_L1, double(parseBytes)}});
}

// A list over its limit is sent as its first entries. "total" still counts every event of the
// part, so with three events over the limit it exceeds the length of "events" by three.
QByteArray filePart(int file, const CalendarDay& day)
{
    QJsonArray events;
    for (const CalendarEventDraft& event : day.events.first(std::min(day.events.size(), sentEventLimit)))
        events.append(eventJson(event));
    QJsonArray problems;
    for (const CalendarFileProblem& problem :
         day.problems.first(std::min(day.problems.size(), sentProblemLimit)))
        problems.append(problemJson(problem));
    return compact({{"part"_L1, file},
                    {"events"_L1, events},
                    {"total"_L1, double(day.events.size())},
                    {"problems"_L1, problems}});
}

QByteArray done()
{
    return compact({{"done"_L1, true}});
}

// Ends an answer in place of done(). The service sends no part for the file it was reading, so the
// parts sent before this message are complete ones.
QByteArray stopped()
{
    return compact({{"stopped"_L1, true}});
}

// Also ends an answer in place of done(), with the reason cut to the length decodeMessage accepts.
QByteArray failed(const QString& error)
{
    return compact({{"failed"_L1, error.left(longestTitle)}});
}

// Tells the messages apart by their exact sets of keys, so no object fits two of them. `request`
// has to be the one being answered: file indexes are checked against its list, and event times are
// built in its zone.
std::optional<Message> decodeMessage(const QByteArray& payload, const Request& request)
{
    const std::optional<QJsonObject> object = objectOf(payload);
    if (!object)
        return std::nullopt;
    Message message;
    // Without files this is -1, and the range from 0 to -1 then refuses any message that names a
    // file.
    const qint64 lastFile = request.files.size() - 1;
    if (hasKeys(*object, {"on"_L1, "parse"_L1})) {
        const std::optional<qint64> file = whole(*object, "on"_L1, 0, lastFile);
        const std::optional<qint64> bytes = whole(*object, "parse"_L1, 0, largestCalendarFileBytes);
        if (!file || !bytes)
            return std::nullopt;
        message.kind = Message::Kind::onFile;
        message.file = int(*file);
        message.parseBytes = *bytes;
        return message;
    }
    for (const auto& [key, kind] :
         {std::pair{"done"_L1, Message::Kind::done}, std::pair{"stopped"_L1, Message::Kind::stopped}}) {
        if (!hasKeys(*object, {key}))
            continue;
        // The right key with another value, as in {"done":false}, is refused at once and not tried
        // as another message.
        if (object->value(key) != QJsonValue(true))
            return std::nullopt;
        message.kind = kind;
        return message;
    }
    if (hasKeys(*object, {"failed"_L1})) {
        const std::optional<QString> error = text(*object, "failed"_L1, longestTitle);
        if (!error)
            return std::nullopt;
        message.kind = Message::Kind::failed;
        message.error = *error;
        return message;
    }
    if (!hasKeys(*object, {"part"_L1, "events"_L1, "total"_L1, "problems"_L1}))
        return std::nullopt;
    const std::optional<qint64> file = whole(*object, "part"_L1, 0, lastFile);
    const QJsonValue events = object->value("events"_L1);
    const QJsonValue problems = object->value("problems"_L1);
    // Both lists are measured before any entry is decoded, so an overlong one costs no further
    // work.
    if (!file || !events.isArray() || !problems.isArray() || events.toArray().size() > sentEventLimit ||
        problems.toArray().size() > sentProblemLimit)
        return std::nullopt;
    // The total includes the events sent, so it cannot be below their number: five events with a
    // total of 4 are refused. The upper bound keeps the cast to qsizetype in range.
    const std::optional<qint64> total =
        whole(*object, "total"_L1, events.toArray().size(), std::numeric_limits<qsizetype>::max() / 2);
    if (!total)
        return std::nullopt;
    // One bad event refuses the whole part, so that no event goes missing unnoticed.
    for (const QJsonValue value : events.toArray()) {
        const std::optional<CalendarEventDraft> event = eventOf(value, request.zone);
        if (!event)
            return std::nullopt;
        message.day.events.append(*event);
    }
    for (const QJsonValue value : problems.toArray()) {
        const std::optional<CalendarFileProblem> problem = problemOf(value);
        if (!problem)
            return std::nullopt;
        message.day.problems.append(*problem);
    }
    message.kind = Message::Kind::part;
    message.file = int(*file);
    // Larger than the number of events in `day` when the sender cut the list.
    message.total = qsizetype(*total);
    return message;
}

} // namespace CalendarReadingWire
