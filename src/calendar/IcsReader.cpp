#include "calendar/IcsReader.h"

#include "calendar/IcalLists.h"
#include "calendar/RecurrenceRules.h"
#include "calendar/ZoneDefinitions.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <libical/ical.h>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How often the reading asks whether to stop, in lines and events.
constexpr int linesBetweenStops = 4096;
constexpr int eventsBetweenStops = 256;
// How many dates of an event are read between asking whether to stop.
constexpr int datesBetweenStops = 4096;

struct ComponentFree
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentHandle = std::unique_ptr<icalcomponent, ComponentFree>;

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// The moment of a wall-clock time `wall` (in seconds, read as if in UTC) in
// a zone whose offset at a moment `offsetAt` gives: in the hour repeated
// when clocks go back its first occurrence; in the hour skipped when they go
// forward the offset before the change, so it shows at the moved time (02:30
// becomes 03:30).
qint64 momentOfWall(qint64 wall, const std::function<int(qint64)>& offsetAt)
{
    const int before = offsetAt(wall - 86400);
    const int after = offsetAt(wall + 86400);
    // No change of the clocks near it.
    if (before == after)
        return wall - before;
    std::optional<qint64> first;
    for (const int offset : {before, after}) {
        const qint64 moment = wall - offset;
        if (offsetAt(moment) == offset && (!first || moment < *first))
            first = moment;
    }
    return first.value_or(wall - before);
}

// The offset of `zone` at `moment` (seconds since the epoch). Qt looks an
// offset up slowly, so the span between the changes of the clocks around the
// last one looked up is kept: a read converts many times of one zone.
int offsetOf(const QTimeZone& zone, qint64 moment)
{
    struct Span
    {
        QByteArray zone;
        qint64 from = 0;
        qint64 to = 0;
        int offset = 0;
    };
    thread_local Span kept;
    if (moment >= kept.from && moment < kept.to && kept.zone == zone.id())
        return kept.offset;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(moment, QTimeZone::utc());
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addSecs(1));
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    kept = {zone.id(),
            previous.atUtc.isValid() ? previous.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
            next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max(),
            zone.offsetFromUtc(at)};
    return kept.offset;
}

// A time without a zone in `zone`.
QDateTime floatingTime(QDate date, QTime time, const QTimeZone& zone)
{
    const QDateTime asUtc(date, time, QTimeZone::utc());
    return QDateTime::fromSecsSinceEpoch(
        momentOfWall(asUtc.toSecsSinceEpoch(), [&zone](qint64 moment) { return offsetOf(zone, moment); }),
        QTimeZone::utc());
}

// A time in a zone of libical's.
QDateTime zonedTime(icaltimetype time)
{
    auto* zone = const_cast<icaltimezone*>(time.zone);
    icaltimetype wall = time;
    wall.zone = nullptr;
    return QDateTime::fromSecsSinceEpoch(
        momentOfWall(icaltime_as_timet(wall),
                     [zone](qint64 moment) {
                         icaltimetype at = icaltime_from_timet_with_zone(time_t(moment), 0,
                                                                         icaltimezone_get_utc_timezone());
                         int daylight = 0;
                         return icaltimezone_get_utc_offset_of_utc_time(zone, &at, &daylight);
                     }),
        QTimeZone::utc());
}

std::optional<QDateTime> toDateTime(icaltimetype time, const QTimeZone& floatingZone)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time) || time.is_date)
        return std::nullopt;
    const QDate date(time.year, time.month, time.day);
    const QTime clock(time.hour, time.minute, time.second);
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    if (icaltime_is_utc(time))
        return QDateTime(date, clock, QTimeZone::utc());
    if (time.zone)
        return zonedTime(time);
    const QDateTime local = floatingTime(date, clock, floatingZone);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

// The wall-clock time of `instant` where `like` is read (its zone, UTC, or
// the floating zone), as a zone-less date and time in UTC.
QDateTime wallOf(const QDateTime& instant, icaltimetype like, const QTimeZone& floatingZone)
{
    if (icaltime_is_utc(like))
        return instant.toUTC();
    if (like.zone) {
        const icaltimetype local = icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), 0,
                                                                 const_cast<icaltimezone*>(like.zone));
        return QDateTime(QDate(local.year, local.month, local.day),
                         QTime(local.hour, local.minute, local.second), QTimeZone::utc());
    }
    const QDateTime local = instant.toTimeZone(floatingZone);
    return QDateTime(local.date(), local.time(), QTimeZone::utc());
}

// Whether `time` falls in the hour skipped when clocks go forward in its
// zone (or, without one, in the floating zone): no moment shows it.
bool inSkippedHour(icaltimetype time, const QTimeZone& floatingZone)
{
    if (icaltime_is_utc(time))
        return false;
    const std::optional<QDateTime> moment = toDateTime(time, floatingZone);
    return moment && wallOf(*moment, time, floatingZone) !=
                         QDateTime(QDate(time.year, time.month, time.day),
                                   QTime(time.hour, time.minute, time.second), QTimeZone::utc());
}

// `like` moved to the wall-clock time `wall`, in the same zone.
icaltimetype atWall(icaltimetype like, const QDateTime& wall)
{
    like.year = wall.date().year();
    like.month = wall.date().month();
    like.day = wall.date().day();
    like.hour = wall.time().hour();
    like.minute = wall.time().minute();
    like.second = wall.time().second();
    like.is_date = 0;
    return like;
}

// `time` as a wall-clock time without its zone (a time in UTC stays so).
icaltimetype onTheWall(icaltimetype time)
{
    if (!icaltime_is_utc(time))
        time.zone = nullptr;
    return time;
}

QString occurrenceKey(const QDateTime& start)
{
    return start.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

struct EventFacts
{
    QString title;
    std::optional<QString> location;
    int attendeeCount = 0;
    std::optional<QString> notes;
};

EventFacts factsOf(icalcomponent* event)
{
    EventFacts facts;
    facts.title = text(icalcomponent_get_summary(event));
    if (facts.title.isEmpty())
        facts.title = u"Untitled event"_s;
    const QString location = text(icalcomponent_get_location(event));
    if (!location.isEmpty())
        facts.location = location;
    facts.attendeeCount = icalcomponent_count_properties(event, ICAL_ATTENDEE_PROPERTY);
    if (icalcomponent_get_first_property(event, ICAL_DESCRIPTION_PROPERTY))
        facts.notes = text(icalcomponent_get_description(event));
    return facts;
}

CalendarEventDraft draft(const QString& id, const EventFacts& facts, const IcsReader::Calendar& calendar,
                         const QDateTime& start, const QDateTime& end)
{
    CalendarEventDraft event;
    event.id = id;
    event.title = facts.title;
    event.calendar = calendar.name;
    event.calendarColorHex = calendar.colorHex;
    event.start = start;
    event.end = end;
    event.durationSeconds = std::max<qint64>(0, start.secsTo(end));
    event.location = facts.location;
    event.attendeeCount = facts.attendeeCount;
    event.notes = facts.notes;
    return event;
}

QList<icalcomponent*> calendarsOf(icalcomponent* root)
{
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        return {root};
    QList<icalcomponent*> calendars;
    for (icalcomponent* inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); inner;
         inner = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        calendars.append(inner);
    return calendars;
}

// Hands libical the text line by line, asking `stop` now and then.
struct LineReader
{
    const char* at;
    const char* end;
    const std::function<bool()>* stop;
    int lines = 0;
    bool stopped = false;

    static char* next(char* buffer, size_t size, void* data)
    {
        auto* reader = static_cast<LineReader*>(data);
        if (reader->stopped || reader->at >= reader->end || size < 2)
            return nullptr;
        if (*reader->stop && ++reader->lines % linesBetweenStops == 0 && (*reader->stop)()) {
            reader->stopped = true;
            return nullptr;
        }
        size_t length = 0;
        while (length + 1 < size && reader->at < reader->end) {
            const char character = *reader->at++;
            buffer[length++] = character;
            if (character == '\n')
                break;
        }
        buffer[length] = '\0';
        return buffer;
    }
};

bool isIntervalPart(const QByteArray& part)
{
    const qsizetype equals = part.indexOf('=');
    return equals >= 0 && part.first(equals).trimmed().compare("INTERVAL", Qt::CaseInsensitive) == 0;
}

// The rule's INTERVAL where libical cannot hold it as written: it keeps it in
// a short, and reads a larger one as another (86,399 as 20,863). One past
// what a number holds is the largest there is.
std::optional<qint64> wideInterval(const QByteArray& text)
{
    for (const QByteArray& part : text.split(';')) {
        if (!isIntervalPart(part))
            continue;
        const QByteArray value = part.mid(part.indexOf('=') + 1).trimmed();
        if (value.isEmpty() || !std::all_of(value.cbegin(), value.cend(),
                                            [](char digit) { return digit >= '0' && digit <= '9'; }))
            return std::nullopt;
        bool read = false;
        const qlonglong interval = value.toLongLong(&read);
        if (!read)
            return std::numeric_limits<qint64>::max();
        return interval > std::numeric_limits<short>::max() ? std::optional<qint64>(interval) : std::nullopt;
    }
    return std::nullopt;
}

bool intervalHeld(const QByteArray& text)
{
    return !wideInterval(text);
}

// The rule `text` with an INTERVAL of one in place of its own.
QByteArray withIntervalOfOne(const QByteArray& text)
{
    QList<QByteArray> parts = text.split(';');
    for (QByteArray& part : parts) {
        if (isIntervalPart(part))
            part = "INTERVAL=1";
    }
    return parts.join(';');
}

struct LineFree
{
    void operator()(char* line) const { icalmemory_free_buffer(line); }
};
using LineHandle = std::unique_ptr<char, LineFree>;

// A line of `text` as libical frees it.
LineHandle lineOf(const QByteArray& text)
{
    LineHandle line(static_cast<char*>(icalmemory_new_buffer(size_t(text.size()) + 1)));
    std::memcpy(line.get(), text.constData(), size_t(text.size()) + 1);
    return line;
}

// The name under which a repeat rule that libical would read as another (see
// intervalHeld) is handed to it, so that its text is kept as written.
constexpr char wideIntervalRule[] = "X-VORNELO-WIDE-INTERVAL-RRULE";

// `line`, or its RRULE renamed when libical cannot hold its INTERVAL.
LineHandle withWideIntervalRenamed(LineHandle line)
{
    const QByteArrayView text(line.get());
    const qsizetype colon = text.indexOf(':');
    const qsizetype semicolon = text.indexOf(';');
    const qsizetype nameEnd = semicolon >= 0 && semicolon < colon ? semicolon : colon;
    if (colon < 0 || text.first(nameEnd).trimmed().compare("RRULE", Qt::CaseInsensitive) != 0)
        return line;
    const QByteArray value = text.sliced(colon + 1).trimmed().toByteArray();
    if (intervalHeld(value))
        return line;
    return lineOf(QByteArray(wideIntervalRule) + ':' + value);
}

// The rules of `event` renamed by withWideIntervalRenamed, as written.
QList<QByteArray> wideIntervalRules(icalcomponent* event)
{
    QList<QByteArray> rules;
    for (icalproperty* property : IcalLists::properties(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (name && value && qstricmp(name, wideIntervalRule) == 0 && !intervalHeld(QByteArray(value)))
            rules.append(QByteArray(value));
    }
    return rules;
}

// The component a content line begins or ends, as libical tells them: the
// line's name (up to the first ";" or ":" outside quotes, blanks after it
// dropped) is BEGIN or END.
struct Marker
{
    enum class Kind { none, begin, end };
    Kind kind = Kind::none;
    QByteArray component;
};

// Where the name of a content line ends: at its first ";" or ":" outside
// quotes; none when it has neither.
const char* nameEndOf(const char* line)
{
    const char* at = line;
    bool quoted = false;
    char previous = 0;
    for (; *at; previous = *at++) {
        if (previous == '\\')
            continue;
        if (*at == '"')
            quoted = !quoted;
        else if (!quoted && (*at == ';' || *at == ':'))
            return at;
    }
    return nullptr;
}

// The name of a content line, blanks after it dropped.
QByteArrayView nameOf(const char* line, const char* nameEnd)
{
    QByteArrayView name(line, nameEnd - line);
    while (!name.isEmpty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.chop(1);
    return name;
}

Marker markerOf(const char* line)
{
    const char* at = nameEndOf(line);
    if (!at)
        return {};
    const QByteArrayView name = nameOf(line, at);
    const bool begins = name.compare("BEGIN", Qt::CaseInsensitive) == 0;
    if (!begins && name.compare("END", Qt::CaseInsensitive) != 0)
        return {};
    return {begins ? Marker::Kind::begin : Marker::Kind::end, QByteArray(at + 1).trimmed().toUpper()};
}

// The most values of a list of dates handed to libical in one line: it keeps
// the first 500 values of a line and drops the others without a word.
constexpr qsizetype datesPerLine = 256;

// `line`, or an RDATE or EXDATE line of more values than datesPerLine as
// lines of the same name and parameters, each of datesPerLine values at
// most, together all of them. A date, date-time or period holds no colon: its
// values follow the last one.
std::vector<LineHandle> withDateListsSplit(LineHandle line)
{
    std::vector<LineHandle> lines;
    const char* nameEnd = nameEndOf(line.get());
    const QByteArrayView name = nameEnd ? nameOf(line.get(), nameEnd) : QByteArrayView();
    const QByteArrayView text(line.get());
    const qsizetype colon = text.lastIndexOf(':');
    if ((name.compare("RDATE", Qt::CaseInsensitive) != 0 &&
         name.compare("EXDATE", Qt::CaseInsensitive) != 0) ||
        colon < 0 || text.sliced(colon).count(',') < datesPerLine) {
        lines.push_back(std::move(line));
        return lines;
    }
    const QByteArray head = text.first(colon + 1).toByteArray();
    const QList<QByteArray> values = text.sliced(colon + 1).toByteArray().split(',');
    for (qsizetype first = 0; first < values.size(); first += datesPerLine)
        lines.push_back(lineOf(head + values.mid(first, datesPerLine).join(',')));
    return lines;
}

// The components begun and not yet ended, outermost first, with where each
// name was last begun: a text of many differently named parts that never end
// is looked through once.
class OpenComponents
{
public:
    bool isEmpty() const { return m_names.isEmpty(); }
    qsizetype size() const { return m_names.size(); }
    const QByteArray& first() const { return m_names.first(); }

    // Where the innermost open component named `name` lies, or -1.
    qsizetype lastIndexOf(const QByteArray& name) const
    {
        const auto found = m_depths.constFind(name);
        return found == m_depths.cend() || found->isEmpty() ? -1 : found->last();
    }

    void append(const QByteArray& name)
    {
        m_depths[name].append(m_names.size());
        m_names.append(name);
    }

    // Closes the components from `depth` on.
    void resize(qsizetype depth)
    {
        while (m_names.size() > depth) {
            QList<qsizetype>& depths = m_depths[m_names.last()];
            depths.removeLast();
            if (depths.isEmpty())
                m_depths.remove(m_names.last());
            m_names.removeLast();
        }
    }

    void removeLast() { resize(m_names.size() - 1); }

private:
    QList<QByteArray> m_names;
    QHash<QByteArray, QList<qsizetype>> m_depths;
};

// Hands libical the content lines of a text, each component of a top-level
// one (an event, a time zone) only once it has ended: one that does not end
// (the text stops inside it, or the end of what holds it or another of its
// own kind comes first) is left out, and a top-level component the text
// stops inside is closed with what ended in it. An end that names no open
// component is passed over, so a stray one closes nothing. libical alone
// would give nothing of such a text, and would close the calendar at a
// stray end.
class EndedComponents
{
public:
    // `stop` is asked now and then while an ended component's lines are handed on.
    explicit EndedComponents(const std::function<bool()>& stop)
        : m_parser(icalparser_new()), m_root(icalcomponent_new(ICAL_XROOT_COMPONENT)), m_stop(stop)
    {}
    ~EndedComponents() { icalparser_free(m_parser); }
    EndedComponents(const EndedComponents&) = delete;
    EndedComponents& operator=(const EndedComponents&) = delete;

    icalparser* parser() const { return m_parser; }

    void add(LineHandle line)
    {
        if (!line || !*line)
            return;
        m_content = true;
        line = withWideIntervalRenamed(std::move(line));
        const Marker marker = markerOf(line.get());
        if (marker.kind == Marker::Kind::begin) {
            // A component never holds one of its own kind.
            if (const qsizetype same = m_open.lastIndexOf(marker.component); same >= 0)
                leaveUnended(same);
            m_open.append(marker.component);
        } else if (marker.kind == Marker::Kind::end) {
            // An end names what it closes; what was begun inside that did not end.
            const qsizetype named = m_open.lastIndexOf(marker.component);
            if (named < 0)
                return;
            if (named < m_open.size() - 1)
                leaveUnended(named + 1);
        }
        if (m_open.size() >= 2)
            m_held.push_back(std::move(line));
        else
            give(line.get());
        if (marker.kind == Marker::Kind::end) {
            if (m_open.size() == 2)
                giveHeld();
            m_open.removeLast();
        }
    }

    // Closes what the text stops inside; the top-level components read.
    ComponentHandle finish()
    {
        if (!m_open.isEmpty())
            leaveUnended(0);
        return std::move(m_root);
    }

    // Whether a component did not end.
    bool endedEarly() const { return m_endedEarly; }
    // Whether `stop` asked for the reading to end.
    bool stopped() const { return m_stopped; }
    // Whether the text has any line that is not blank.
    bool hasContent() const { return m_content; }

private:
    void give(char* line)
    {
        if (icalcomponent* done = icalparser_add_line(m_parser, line))
            icalcomponent_add_component(m_root.get(), done);
    }

    void giveHeld()
    {
        if (!m_heldBroken) {
            int given = 0;
            for (const LineHandle& held : m_held) {
                if (m_stop && ++given % linesBetweenStops == 0 && m_stop()) {
                    m_stopped = true;
                    break;
                }
                give(held.get());
            }
        }
        m_held.clear();
        m_heldBroken = false;
    }

    // The components open from `depth` on did not end.
    void leaveUnended(qsizetype depth)
    {
        m_endedEarly = true;
        if (depth <= 1) {
            m_held.clear();
            m_heldBroken = false;
        } else {
            m_heldBroken = true;
        }
        if (depth == 0) {
            QByteArray end = "END:" + m_open.first();
            give(end.data());
        }
        m_open.resize(depth);
    }

    icalparser* m_parser;
    ComponentHandle m_root;
    OpenComponents m_open;
    // The lines of the open component of the top-level one.
    std::vector<LineHandle> m_held;
    bool m_heldBroken = false;
    bool m_endedEarly = false;
    bool m_content = false;
    const std::function<bool()>& m_stop;
    bool m_stopped = false;
};

struct ParsedText
{
    // The top-level components, under one root.
    ComponentHandle root;
    bool endedEarly = false;
    bool hasContent = false;
};

ParsedText parseText(const QByteArray& icsText, const std::function<bool()>& stop)
{
    // A byte order mark before the first line is not part of it.
    const qsizetype start = icsText.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    LineReader reader{icsText.constData() + start, icsText.constData() + icsText.size(), &stop};
    EndedComponents components(stop);
    icalparser_set_gen_data(components.parser(), &reader);
    const icalerrorstate errors = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    while (!reader.stopped && !components.stopped()) {
        LineHandle line{icalparser_get_line(components.parser(), &LineReader::next)};
        if (!line)
            break;
        for (LineHandle& part : withDateListsSplit(std::move(line)))
            components.add(std::move(part));
    }
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, errors);
    if (reader.stopped || components.stopped())
        return {};
    ParsedText parsed;
    parsed.root = components.finish();
    parsed.endedEarly = components.endedEarly();
    parsed.hasContent = components.hasContent();
    return parsed;
}

// Whether one event, or the events and time zones together, carry more
// repeat rules than a calendar is read with.
bool carriesTooManyRules(const QList<icalcomponent*>& calendars)
{
    qsizetype total = 0;
    for (icalcomponent* vcalendar : calendars) {
        for (icalcomponent* event : IcalLists::children(vcalendar, ICAL_VEVENT_COMPONENT)) {
            const qsizetype rules =
                IcalLists::properties(event, ICAL_RRULE_PROPERTY).size() + wideIntervalRules(event).size();
            if (rules > IcsReader::rulesPerEventLimit)
                return true;
            total += rules;
        }
        for (icalcomponent* zone : IcalLists::children(vcalendar, ICAL_VTIMEZONE_COMPONENT)) {
            for (icalcomponent* observance : IcalLists::children(zone, ICAL_ANY_COMPONENT))
                total += IcalLists::properties(observance, ICAL_RRULE_PROPERTY).size();
        }
        if (total > IcsReader::rulesPerFileLimit)
            return true;
    }
    return false;
}

} // namespace

namespace IcsReader {

struct ParsedCalendar::Event
{
    QString uid;
    EventFacts facts;
    bool cancelled = false;
    icaltimetype start = icaltime_null_time();
    icaltimetype end = icaltime_null_time();
    icaltimetype recurrenceId = icaltime_null_time();
    // The event's DURATION, when it gives one in place of an end.
    std::optional<icaldurationtype> duration;
    QList<QByteArray> rules;
    // The rules found able to match, each checked once when first walked; one
    // that can never match is left out of `rules` then.
    QSet<QByteArray> checkedRules;
    // The rules whose walk was cut short by their own bounds, with the
    // earliest window where it was: kept for the calendar's life, they are
    // not walked again for that window or a later one (a walk from the start
    // only grows), and the event is named.
    QHash<QByteArray, QDateTime> exhaustedRules;
    // The rules that give nothing from a window's start on (past their UNTIL,
    // or past a count used up), with the earliest such start seen: a later
    // window is not looked at for them.
    QHash<QByteArray, QDateTime> rulesOver;
    // What the walks of its counted rules learnt, by rule, for the reads after.
    QHash<QByteArray, RecurrenceRules::CountProgress> countProgress;
    // Repeats by rules or extra dates, as read (its occurrences' ids name their start).
    bool series = false;
    QList<icaltimetype> extraDates;
    // Extra dates written as periods: each lasts to its own end, or for its own duration.
    struct ExtraPeriod
    {
        icaltimetype start = icaltime_null_time();
        icaltimetype end = icaltime_null_time();
        icaldurationtype duration = icaldurationtype_null_duration();
    };
    QList<ExtraPeriod> extraPeriods;
    QList<icaltimetype> exceptions;
};

namespace {

// Reads the events of one parsed calendar into their compact form, with the
// zones of the calendar's own definitions or libical's built-in ones.
class EventReader
{
public:
    // `stop` is asked now and then while an event's dates are read.
    EventReader(const ZoneDefinitions& zones, const std::function<bool()>& stop)
        : m_zones(zones), m_stop(stop)
    {}

    // Whether `stop` asked for the reading to end.
    bool stopped() const { return m_stopped; }

    ParsedCalendar::Event read(icalcomponent* component) const
    {
        ParsedCalendar::Event event;
        event.uid = text(icalcomponent_get_uid(component));
        event.facts = factsOf(component);
        event.cancelled = icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
        event.start = time(component, ICAL_DTSTART_PROPERTY);
        if (icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
            event.end = time(component, ICAL_DTEND_PROPERTY);
        } else if (icalproperty* duration =
                       icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
            event.duration = icalproperty_get_duration(duration);
            if (!icaltime_is_null_time(event.start))
                event.end = icaltime_add(event.start, *event.duration);
        }
        event.recurrenceId = time(component, ICAL_RECURRENCEID_PROPERTY);
        for (icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
            if (const char* value = icalproperty_get_value_as_string(rule))
                event.rules.append(QByteArray(value));
        }
        event.rules += wideIntervalRules(component);
        readExtraDates(component, event);
        event.series = !event.rules.isEmpty() || !event.extraDates.isEmpty() || !event.extraPeriods.isEmpty();
        event.exceptions = times(component, ICAL_EXDATE_PROPERTY);
        return event;
    }

private:
    icaltimetype timeOf(icalproperty* property, icalcomponent* component) const
    {
        return inZoneOf(icalproperty_get_datetime_with_component(property, component), property);
    }

    // A time of `property` in its zone: UTC, or the zone its TZID names, or none (floating).
    icaltimetype inZoneOf(icaltimetype value, icalproperty* property) const
    {
        if (icaltime_is_utc(value))
            return value;
        value.zone = nullptr;
        if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
            value.zone = zoneNamed(icalparameter_get_tzid(tzid));
        return value;
    }

    // The extra dates of an event: date-times, and periods with their own end or duration.
    void readExtraDates(icalcomponent* component, ParsedCalendar::Event& event) const
    {
        for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);
             property && !m_stopped;
             property = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
            const icalvalue* value = icalproperty_get_value(property);
            if (value && icalvalue_isa(value) == ICAL_PERIOD_VALUE) {
                const icalperiodtype period = icalvalue_get_period(value);
                event.extraPeriods.append(
                    {inZoneOf(period.start, property),
                     icaltime_is_null_time(period.end) ? period.end : inZoneOf(period.end, property),
                     period.duration});
            } else {
                event.extraDates.append(timeOf(property, component));
            }
            if (m_stop && (event.extraDates.size() + event.extraPeriods.size()) % datesBetweenStops == 0 &&
                m_stop())
                m_stopped = true;
        }
    }

    icaltimetype time(icalcomponent* component, icalproperty_kind kind) const
    {
        icalproperty* property = icalcomponent_get_first_property(component, kind);
        return property ? timeOf(property, component) : icaltime_null_time();
    }

    QList<icaltimetype> times(icalcomponent* component, icalproperty_kind kind) const
    {
        QList<icaltimetype> found;
        for (icalproperty* property = icalcomponent_get_first_property(component, kind);
             property && !m_stopped; property = icalcomponent_get_next_property(component, kind)) {
            found.append(timeOf(property, component));
            if (m_stop && found.size() % datesBetweenStops == 0 && m_stop())
                m_stopped = true;
        }
        return found;
    }

    icaltimezone* zoneNamed(const char* tzid) const
    {
        if (!tzid)
            return nullptr;
        if (icaltimezone* own = m_zones.zone(QString::fromUtf8(tzid)))
            return own;
        if (icaltimezone* builtin = icaltimezone_get_builtin_timezone_from_tzid(tzid))
            return builtin;
        return icaltimezone_get_builtin_timezone(tzid);
    }

    const ZoneDefinitions& m_zones;
    const std::function<bool()>& m_stop;
    mutable bool m_stopped = false;
};

// The UNTIL of a rule as a moment; none when it has none.
std::optional<QDateTime> untilOf(const icalrecurrencetype& rule, icaltimetype start,
                                 const QTimeZone& floatingZone)
{
    if (icaltime_is_null_time(rule.until))
        return std::nullopt;
    icaltimetype until = rule.until;
    if (until.is_date) {
        until.is_date = 0;
        until.hour = 23;
        until.minute = 59;
        until.second = 59;
    }
    if (!icaltime_is_utc(until))
        until.zone = start.zone;
    return toDateTime(until, floatingZone);
}

struct RuleFree
{
    icalrecurrencetype rule;
    ~RuleFree()
    {
        if (rule.rscale)
            icalmemory_free_buffer(rule.rscale);
    }
};

// The steps of one read: those left, and a part of them kept for each rule
// still to be walked after the one under way, so that no rule spends what
// the others need, the first check of whether it can ever match included.
struct ReadSteps
{
    qint64 left = IcsReader::readStepLimit;
    qint64 keptPerRule = 0;
    qint64 rulesAfter = 0;

    explicit ReadSteps(qint64 rules)
        : keptPerRule(std::min(IcsReader::stepsKeptPerRule,
                               IcsReader::readStepLimit / (2 * std::max<qint64>(1, rules))))
    {}

    // The steps the next rule may take, at most `own`: what is left less the part kept for the others,
    // and never less than its own part of what is left.
    qint64 shareFor(qint64 own) const
    {
        const qint64 ownPart = std::max<qint64>(0, std::min(left, keptPerRule));
        return std::max<qint64>(0, std::min(own, std::max(ownPart, left - keptPerRule * rulesAfter)));
    }
};

// The iterator steps one rule may take in one read, out of its share of
// the read's steps (`readLeft`), asking `stop` now and then. A step is one
// period of the rule's frequency that libical looked at: a call that finds
// the next occurrence ten years on took some 3,650 steps of a daily rule.
class RuleSteps
{
public:
    RuleSteps(const std::function<bool()>& stop, qint64& readLeft) : m_stop(stop), m_readLeft(readLeft) {}

    bool take()
    {
        if (m_walk != RecurrenceRules::Walk::complete)
            return false;
        if (m_taken >= IcsReader::ruleStepLimit || m_readLeft <= 0) {
            m_exhausted = m_taken >= IcsReader::ruleStepLimit;
            m_walk = RecurrenceRules::Walk::cutShort;
            return false;
        }
        if (m_stop && ++m_calls % 256 == 0 && m_stop()) {
            m_walk = RecurrenceRules::Walk::stopped;
            return false;
        }
        charge(1);
        return true;
    }

    // Steps taken beyond the one of a call.
    void charge(qint64 steps)
    {
        m_taken += steps;
        m_readLeft -= steps;
    }

    // Gives up without walking: the rule's occurrences cannot be worked out here.
    void cutShort()
    {
        m_exhausted = true;
        m_walk = RecurrenceRules::Walk::cutShort;
    }

    RecurrenceRules::Walk walk() const { return m_walk; }
    // Whether the walk was cut short by the rule's own bounds rather than by
    // what the read's other rules left: it would be on any day.
    bool exhausted() const { return m_exhausted; }

private:
    const std::function<bool()>& m_stop;
    qint64& m_readLeft;
    qint64 m_taken = 0;
    qint64 m_calls = 0;
    RecurrenceRules::Walk m_walk = RecurrenceRules::Walk::complete;
    bool m_exhausted = false;
};

// The days of the longest period of the rule's frequency: a call costs a step
// more for each such period it went past.
qint64 periodDays(const icalrecurrencetype& rule)
{
    const qint64 interval = std::max<qint64>(1, rule.interval);
    switch (rule.freq) {
    case ICAL_WEEKLY_RECURRENCE:
        return 7 * interval;
    case ICAL_MONTHLY_RECURRENCE:
        return 31 * interval;
    case ICAL_YEARLY_RECURRENCE:
        return 366 * interval;
    default:
        return interval;
    }
}

// libical gives no occurrence after this year.
constexpr int lastIteratedYear = 2582;

// Whether libical's iterator, moved on with icalrecur_iterator_set_start,
// goes on with the rule's own occurrences. It does not for week numbers: it
// gives days of the wrong week around the turn of a year, so such rules are
// walked from their start.
bool resumesWhereMoved(const icalrecurrencetype& rule)
{
    return rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

QDate dayOf(icaltimetype time)
{
    return QDate(time.year, time.month, time.day);
}

// The starts in [from, to) that `iterator` gives from `position` on, until
// the window's end or cap, the rule's end or the steps. `shiftYears` is
// taken off each occurrence the iterator gives.
QList<QDateTime> walkedStarts(icalrecur_iterator* iterator, const icalrecurrencetype& rule,
                              icaltimetype start, QDate position, int shiftYears, const QDateTime& from,
                              const QDateTime& to, const QTimeZone& floatingZone, RuleSteps& steps)
{
    QList<QDateTime> starts;
    // The iterator's days are `shiftYears` later; the calendar's days are the same then.
    const QDate lastDay = wallOf(to, start, floatingZone).date().addDays(1).addYears(shiftYears);
    const QTime latest =
        RecurrenceRules::latestTimeOfDay(rule, QTime(start.hour, start.minute, start.second));
    const qint64 period = periodDays(rule);
    QDate following = position;
    while (starts.size() <= RecurrenceRules::occurrencesPerWindow && following <= lastDay) {
        if (!steps.take())
            break;
        icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next)) {
            // A rule without an end of its own was looked through to the last year libical gives.
            if (rule.count == 0 && icaltime_is_null_time(rule.until))
                steps.charge(std::max<qint64>(0, position.daysTo(QDate(lastIteratedYear, 12, 31)) / period));
            break;
        }
        // The call looked at every period up to the occurrence it gave.
        steps.charge(std::max<qint64>(0, (position.daysTo(dayOf(next)) - 1) / period));
        position = dayOf(next);
        following = QTime(next.hour, next.minute, next.second) < latest ? position : position.addDays(1);
        next.year -= shiftYears;
        next.zone = start.zone;
        if (const std::optional<QDateTime> moment = toDateTime(next, floatingZone)) {
            if (*moment >= to)
                break;
            if (*moment >= from)
                starts.append(*moment);
        }
    }
    return starts;
}

// libical reads days before the Gregorian calendar began (15 October 1582)
// as Julian ones. The Gregorian calendar repeats itself every 400 years, so a
// rule is walked that many years later where it has to begin earlier: by a
// number of years after which its interval's grid falls on the same days; 0
// when that is more than the calendar holds.
int gridCycleYears(const icalrecurrencetype& rule)
{
    const qint64 interval = std::max<qint64>(1, rule.interval);
    // The cycle in days, weeks, months and years.
    const qint64 units = rule.freq == ICAL_DAILY_RECURRENCE     ? 146097
                         : rule.freq == ICAL_WEEKLY_RECURRENCE  ? 20871
                         : rule.freq == ICAL_MONTHLY_RECURRENCE ? 4800
                                                                : 400;
    const qint64 cycles = interval / std::gcd(interval, units);
    return cycles > 20 ? 0 : int(cycles * 400);
}

constexpr int firstGregorianYear = 1583;

// The starts of a rule walked by libical's iterator: from its start, or from
// the day before the window when `fromWindow` (the rule must not have COUNT).
// A walk that would begin before 1583 is moved by whole grid cycles: a walk
// from the window begins on a later start of the same grid, and the whole
// walk is moved where that is not enough; a walk that cannot be moved within
// the years libical gives is cut short.
QList<QDateTime> iteratedStarts(icalrecurrencetype rule, icaltimetype start, const QDateTime& from,
                                const QDateTime& to, const QTimeZone& floatingZone, RuleSteps& steps,
                                bool fromWindow)
{
    const QDateTime windowWall = wallOf(from, start, floatingZone).addDays(-1);
    const int cycle = gridCycleYears(rule);
    // libical's iterator moves a zoned time of the skipped hour an hour on,
    // and keeps it there on the days after: the rule is walked on the wall
    // clock, and each occurrence is read in the start's zone after.
    icaltimetype walkedStart = onTheWall(start);
    if (icaltime_is_utc(rule.until) && !icaltime_is_utc(start))
        rule.until = onTheWall(atWall(
            start,
            wallOf(QDateTime(dayOf(rule.until), QTime(rule.until.hour, rule.until.minute, rule.until.second),
                             QTimeZone::utc()),
                   start, floatingZone)));
    int shiftYears = 0;
    const int walkYear = fromWindow ? windowWall.date().year() : start.year;
    if (std::min(start.year, walkYear) < firstGregorianYear) {
        if (cycle == 0) {
            steps.cutShort();
            return {};
        }
        if (fromWindow && walkYear - start.year > cycle)
            walkedStart.year += (walkYear - start.year - 1) / cycle * cycle;
        if (!icaltime_is_null_time(rule.until) && rule.until.year < walkedStart.year)
            return {};
        if (walkedStart.year < firstGregorianYear)
            shiftYears = (firstGregorianYear - walkedStart.year + cycle - 1) / cycle * cycle;
        if (wallOf(to, start, floatingZone).date().year() + shiftYears > lastIteratedYear) {
            steps.cutShort();
            return {};
        }
        walkedStart.year += shiftYears;
        if (!icaltime_is_null_time(rule.until))
            rule.until.year += shiftYears;
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, walkedStart);
    if (!iterator)
        return {};
    QDate position = dayOf(walkedStart);
    // A day early, for a change of the clocks.
    if (fromWindow && resumesWhereMoved(rule) && windowWall.date().addYears(shiftYears) > position) {
        icaltimetype windowStart = onTheWall(atWall(start, windowWall));
        windowStart.year += shiftYears;
        icalrecur_iterator_set_start(iterator, windowStart);
        position = dayOf(windowStart);
    }
    const QList<QDateTime> starts =
        walkedStarts(iterator, rule, start, position, shiftYears, from, to, floatingZone, steps);
    icalrecur_iterator_free(iterator);
    return starts;
}

// The starts of a rule in [from, to) walked from the window, nearest the
// window's end first: an event that lasts for years has occurrences that
// began long before the window, and the steps are spent on those near it.
// Each span back is twice as long as the one after it.
QList<QDateTime> nearestStarts(const icalrecurrencetype& rule, icaltimetype start, const QDateTime& from,
                               const QDateTime& to, const QTimeZone& floatingZone, RuleSteps& steps)
{
    QList<QDateTime> starts;
    QDateTime spanEnd = to;
    for (qint64 back = 2; spanEnd > from && steps.walk() == RecurrenceRules::Walk::complete &&
                          starts.size() <= RecurrenceRules::occurrencesPerWindow;
         back *= 2) {
        const QDateTime spanStart = std::max(from, to.addDays(-back));
        starts += iteratedStarts(rule, start, spanStart, spanEnd, floatingZone, steps, true);
        spanEnd = spanStart;
    }
    return starts;
}

struct RuleStarts
{
    QList<QDateTime> starts;
    RecurrenceRules::Walk walk = RecurrenceRules::Walk::complete;
    // Cut short by the rule's own bounds: it would be on any day.
    bool exhausted = false;
    // It can never match: it is left out.
    bool never = false;
    // It gives nothing in this window or a later one.
    bool over = false;

    // Keeps the first occurrencesPerWindow starts found: a rule that gave more is capped.
    RuleStarts& capped()
    {
        if (starts.size() > RecurrenceRules::occurrencesPerWindow) {
            starts.resize(RecurrenceRules::occurrencesPerWindow);
            walk = std::max(walk, RecurrenceRules::Walk::capped);
        }
        return *this;
    }
};

// Days a rule's check looks at for one step of a read: some as costly as one
// iterator step.
constexpr qint64 daysLookedPerStep = 64;

// Whether a rule whose INTERVAL libical cannot hold (see wideInterval) could
// give an occurrence in the wall-clock window [wallFrom, wallTo): read with
// another interval, its grid stepped by its own.
bool wideRuleMayFall(const QByteArray& text, qint64 interval, icaltimetype start, const QDateTime& from,
                     const QDateTime& wallFrom, const QDateTime& wallTo, const QTimeZone& floatingZone)
{
    const RuleFree held{icalrecurrencetype_from_string(withIntervalOfOne(text).constData())};
    if (held.rule.freq == ICAL_NO_RECURRENCE)
        return true;
    if (const std::optional<QDateTime> until = untilOf(held.rule, start, floatingZone);
        until && *until < from)
        return false;
    const QDateTime first(dayOf(start), QTime(start.hour, start.minute, start.second), QTimeZone::utc());
    return RecurrenceRules::mayFallWithin(held.rule, interval, first, wallFrom, wallTo);
}

// The starts of a repeating event's rule in [from, to), and whether its
// walk was cut short by its own bounds. A rule not yet `checked` is checked
// first, out of its own share of the read's steps, unless the window plainly
// lies past its end; one that can never match is told, one whose share did
// not settle it is cut short and checked by a later read.
RuleStarts ruleStarts(const QByteArray& text, icaltimetype start, const QDateTime& from, const QDateTime& to,
                      const QTimeZone& floatingZone, const std::function<bool()>& stop, ReadSteps& read,
                      RecurrenceRules::CountProgress& progress, bool& checked)
{
    RuleStarts found;
    const QDate firstDay(start.year, start.month, start.day);
    // The window's wall-clock times, an hour either side for a change of the clocks inside the window.
    const QDateTime wallFrom = wallOf(from, start, floatingZone).addSecs(-3600);
    const QDateTime wallTo = wallOf(to, start, floatingZone).addSecs(3600);
    // A rule that would be read as another gives nothing, and is named where it could fall.
    if (const std::optional<qint64> interval = wideInterval(text)) {
        if (wideRuleMayFall(text, *interval, start, from, wallFrom, wallTo, floatingZone))
            found.walk = RecurrenceRules::Walk::cutShort;
        return found;
    }
    const RuleFree held{icalrecurrencetype_from_string(text.constData())};
    if (held.rule.freq == ICAL_NO_RECURRENCE)
        return found;
    const icalrecurrencetype rule = RecurrenceRules::withStartDays(held.rule, firstDay);
    const bool gregorian = RecurrenceRules::isGregorian(rule);
    // A window past the rule's end costs nothing: past its UNTIL, or past a
    // count that an earlier walk saw run out or that plainly has.
    if (gregorian) {
        const std::optional<QDateTime> until = untilOf(rule, start, floatingZone);
        found.over =
            (until && *until < from) ||
            (rule.count > 0 && ((progress.last && *progress.last < wallFrom) ||
                                RecurrenceRules::countRunsOutBefore(rule, firstDay, wallFrom.date())));
        if (found.over)
            return found;
    }
    const bool subDaily = RecurrenceRules::isSubDaily(rule);
    const qint64 ownLimit = gregorian && subDaily ? RecurrenceRules::stepLimit : IcsReader::ruleStepLimit;
    const qint64 given = read.shareFor(ownLimit);
    qint64 allowance = given;
    // What the rule took of its share, the check's days as steps.
    const auto spent = [&] {
        read.left -= given - allowance;
        return found.capped();
    };
    if (!checked) {
        qint64 looked = 0;
        const RecurrenceRules::Match match =
            RecurrenceRules::canMatch(held.rule, firstDay, stop, &looked, allowance * daysLookedPerStep);
        allowance -= 1 + looked / daysLookedPerStep;
        switch (match) {
        case RecurrenceRules::Match::stopped:
            found.walk = RecurrenceRules::Walk::stopped;
            return spent();
        case RecurrenceRules::Match::never:
            found.never = true;
            return spent();
        case RecurrenceRules::Match::unsettled:
            found.walk = RecurrenceRules::Walk::cutShort;
            return spent();
        case RecurrenceRules::Match::possible:
            checked = true;
            break;
        }
        if (allowance <= 0) {
            found.walk = RecurrenceRules::Walk::cutShort;
            return spent();
        }
    }

    // Gregorian rules are worked out here.
    if (gregorian) {
        const std::optional<QDateTime> until = untilOf(rule, start, floatingZone);
        const QDateTime first(firstDay, QTime(start.hour, start.minute, start.second), QTimeZone::utc());
        const auto inWindow = [&](const QDateTime& wall) {
            const std::optional<QDateTime> moment = toDateTime(atWall(start, wall), floatingZone);
            if (!moment || (until && *moment > *until) || *moment < from || *moment >= to)
                return false;
            found.starts.append(*moment);
            return true;
        };
        found.walk = subDaily ? RecurrenceRules::visitSubDailyWalls(rule, first, wallFrom, wallTo, inWindow,
                                                                    stop, allowance)
                              : RecurrenceRules::visitPeriodWalls(rule, first, wallFrom, wallTo, inWindow,
                                                                  stop, allowance, &progress);
        // Cut short with the most any read gives it: it would be on any day.
        found.exhausted = found.walk == RecurrenceRules::Walk::cutShort &&
                          given >= std::min(ownLimit, IcsReader::readStepLimit);
        return spent();
    }

    // Rules of other calendars are walked by libical's iterator.
    RuleSteps steps(stop, allowance);
    const auto ended = [&] {
        found.walk = steps.walk();
        found.exhausted = steps.exhausted();
        return spent();
    };
    if (rule.count == 0) {
        found.starts = nearestStarts(rule, start, from, to, floatingZone, steps);
        return ended();
    }
    // With COUNT every occurrence from the start counts: the rule is walked
    // from its start where the window holds any occurrence without the count.
    icalrecurrencetype uncounted = rule;
    uncounted.count = 0;
    const QList<QDateTime> candidates = nearestStarts(uncounted, start, from, to, floatingZone, steps);
    if (candidates.isEmpty() || steps.walk() != RecurrenceRules::Walk::complete)
        return ended();
    found.starts = iteratedStarts(rule, start, from, to, floatingZone, steps, false);
    return ended();
}

// The seconds a DURATION lasts from `start`: its days and weeks on the
// calendar, its hours, minutes and seconds exactly (an hour across the
// change of the clocks is an hour).
qint64 durationLength(icaltimetype wall, const QDateTime& start, icaldurationtype duration,
                      const QTimeZone& floatingZone)
{
    const qint64 time = qint64(duration.hours) * 3600 + qint64(duration.minutes) * 60 + duration.seconds;
    if (duration.days == 0 && duration.weeks == 0)
        return duration.is_neg ? -time : time;
    icaldurationtype days = icaldurationtype_null_duration();
    days.is_neg = duration.is_neg;
    days.days = duration.days;
    days.weeks = duration.weeks;
    const std::optional<QDateTime> dayEnd = toDateTime(icaltime_add(wall, days), floatingZone);
    return (dayEnd ? start.secsTo(*dayEnd) : 0) + (duration.is_neg ? -time : time);
}

// The moments of `times` in [from, to): a time whose day lies more than two
// days from the window's is passed over unconverted, whatever its zone.
// None when `stop` asks for it.
std::optional<QList<QDateTime>> momentsWithin(const QList<icaltimetype>& times, const QDateTime& from,
                                              const QDateTime& to, const QTimeZone& zone,
                                              const std::function<bool()>& stop)
{
    if (times.isEmpty())
        return QList<QDateTime>();
    const QDate firstDay = from.toUTC().date().addDays(-2);
    const QDate lastDay = to.toUTC().date().addDays(2);
    QList<QDateTime> moments;
    int looked = 0;
    for (const icaltimetype& time : times) {
        if (stop && ++looked % datesBetweenStops == 0 && stop())
            return std::nullopt;
        const QDate day(time.year, time.month, time.day);
        if (day < firstDay || day > lastDay)
            continue;
        if (const std::optional<QDateTime> moment = toDateTime(time, zone);
            moment && *moment >= from && *moment < to)
            moments.append(*moment);
    }
    return moments;
}

// An occurrence that lasts to an end of its own.
struct OwnSpan
{
    QDateTime start;
    QDateTime end;
};

// The extra periods of `event` that overlap [from, to), each with its own
// end, less its exceptions: a period whose days lie more than two days from
// the window's is passed over unconverted. None when `stop` asks for it.
std::optional<QList<OwnSpan>> extraPeriodsWithin(const ParsedCalendar::Event& event, const QDateTime& from,
                                                 const QDateTime& to, const QTimeZone& zone,
                                                 const std::function<bool()>& stop)
{
    QList<OwnSpan> found;
    const QDate firstDay = from.toUTC().date().addDays(-2);
    const QDate lastDay = to.toUTC().date().addDays(2);
    int looked = 0;
    for (const ParsedCalendar::Event::ExtraPeriod& period : event.extraPeriods) {
        if (stop && ++looked % datesBetweenStops == 0 && stop())
            return std::nullopt;
        const bool ends = !icaltime_is_null_time(period.end);
        const icaldurationtype& duration = period.duration;
        const qint64 durationDays =
            qint64(duration.weeks) * 7 + duration.days +
            (qint64(duration.hours) * 3600 + qint64(duration.minutes) * 60 + duration.seconds) / 86400 + 1;
        const QDate startDay = dayOf(period.start);
        const QDate endDay = ends ? dayOf(period.end) : startDay.addDays(durationDays);
        if (!startDay.isValid() || startDay > lastDay || !endDay.isValid() || endDay < firstDay)
            continue;
        const std::optional<QDateTime> start = toDateTime(period.start, zone);
        const std::optional<QDateTime> end =
            ends ? toDateTime(period.end, zone)
                 : std::optional(start ? start->addSecs(durationLength(period.start, *start, duration, zone))
                                       : QDateTime());
        if (!start || !end || !end->isValid() || !(*start<to&& * end> from))
            continue;
        const std::optional<QList<QDateTime>> excluded =
            momentsWithin(event.exceptions, *start, start->addSecs(1), zone, stop);
        if (!excluded)
            return std::nullopt;
        if (excluded->isEmpty())
            found.append({*start, *end});
    }
    return found;
}

// The starts in [from, to) of a timed event: its own start, its rules
// (walked only when `walkRules`) and extra dates, less its exceptions. How
// its rules' walks ended goes to `walk` (the worst of them); a rule cut short
// by its own bounds is remembered and not walked again.
QList<QDateTime> occurrenceStarts(ParsedCalendar::Event& event, const QDateTime& first, const QDateTime& from,
                                  const QDateTime& to, const QTimeZone& zone, bool walkRules,
                                  const std::function<bool()>& stop, ReadSteps& read,
                                  RecurrenceRules::Walk& walk)
{
    QList<QDateTime> starts;
    if (first >= from && first < to)
        starts.append(first);
    const QList<QByteArray> walked = walkRules ? event.rules : QList<QByteArray>();
    const qint64 laterEvents = read.rulesAfter;
    for (qsizetype index = 0; index < walked.size(); ++index) {
        const QByteArray& rule = walked[index];
        read.rulesAfter = laterEvents + walked.size() - 1 - index;
        const auto exhausted = event.exhaustedRules.constFind(rule);
        if (exhausted != event.exhaustedRules.cend() && from >= *exhausted) {
            walk = std::max(walk, RecurrenceRules::Walk::cutShort);
            continue;
        }
        if (const auto over = event.rulesOver.constFind(rule);
            over != event.rulesOver.cend() && from >= *over)
            continue;
        bool checked = event.checkedRules.contains(rule);
        const RuleStarts found =
            ruleStarts(rule, event.start, from, to, zone, stop, read, event.countProgress[rule], checked);
        if (checked)
            event.checkedRules.insert(rule);
        if (found.never) {
            event.rules.removeAll(rule);
            event.countProgress.remove(rule);
        }
        if (found.over) {
            QDateTime& overFrom = event.rulesOver[rule];
            if (!overFrom.isValid() || from < overFrom)
                overFrom = from;
        }
        starts.append(found.starts);
        walk = std::max(walk, found.walk);
        if (walk == RecurrenceRules::Walk::stopped)
            return {};
        if (found.exhausted)
            event.exhaustedRules.insert(rule, from);
    }
    const std::optional<QList<QDateTime>> extra = momentsWithin(event.extraDates, from, to, zone, stop);
    const std::optional<QList<QDateTime>> exceptions =
        extra ? momentsWithin(event.exceptions, from, to, zone, stop) : std::nullopt;
    if (!exceptions) {
        walk = RecurrenceRules::Walk::stopped;
        return {};
    }
    starts.append(*extra);
    const QSet<QDateTime> excluded(exceptions->cbegin(), exceptions->cend());
    QList<QDateTime> kept;
    QSet<QDateTime> seen;
    for (const QDateTime& start : starts) {
        if (excluded.contains(start) || seen.contains(start))
            continue;
        seen.insert(start);
        kept.append(start);
    }
    return kept;
}

} // namespace

ParsedCalendar::ParsedCalendar() : m_zones(std::make_unique<ZoneDefinitions>()) {}

ParsedCalendar::~ParsedCalendar() = default;

qsizetype ParsedCalendar::eventCount() const
{
    return m_events.size();
}

std::shared_ptr<ParsedCalendar> ParsedCalendar::parse(const QByteArray& icsText,
                                                      const std::function<bool()>& stop)
{
    auto parsed = std::make_shared<ParsedCalendar>();
    const ParsedText read = parseText(icsText, stop);
    if (!read.root)
        return parsed;
    const QList<icalcomponent*> calendars = calendarsOf(read.root.get());
    parsed->m_notACalendar = calendars.isEmpty() && read.hasContent;
    parsed->m_endsEarly = read.endedEarly && !calendars.isEmpty();
    for (icalcomponent* vcalendar : calendars) {
        for (icalproperty* property = icalcomponent_get_first_property(vcalendar, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(vcalendar, ICAL_ANY_PROPERTY)) {
            const QString name = text(icalproperty_get_property_name(property)).toUpper();
            const QString value = text(icalproperty_get_value_as_string(property));
            if ((name == u"X-WR-CALNAME"_s || name == u"NAME"_s) && parsed->m_properties.name.isEmpty())
                parsed->m_properties.name = value;
            else if ((name == u"X-APPLE-CALENDAR-COLOR"_s || name == u"COLOR"_s) &&
                     !parsed->m_properties.colorHex)
                parsed->m_properties.colorHex = normalizedHex(value);
        }
    }
    // A calendar that is not read keeps its name and colour.
    const auto refused = [&parsed] {
        auto unread = std::make_shared<ParsedCalendar>();
        unread->m_properties = parsed->m_properties;
        unread->m_endsEarly = parsed->m_endsEarly;
        return unread;
    };
    if (carriesTooManyRules(calendars)) {
        auto unread = refused();
        unread->m_tooManyRules = true;
        return unread;
    }
    for (icalcomponent* vcalendar : calendars) {
        for (icalcomponent* definition : IcalLists::children(vcalendar, ICAL_VTIMEZONE_COMPONENT)) {
            icalproperty* named = icalcomponent_get_first_property(definition, ICAL_TZID_PROPERTY);
            const QString tzid = named ? text(icalproperty_get_tzid(named)) : QString();
            if (tzid.isEmpty() || parsed->m_zones->contains(tzid))
                continue;
            const ZoneDefinitions::Added added = parsed->m_zones->add(tzid, definition, stop);
            if (added == ZoneDefinitions::Added::stopped)
                return std::make_shared<ParsedCalendar>();
            // One zone that cannot be worked out leaves the whole calendar unread.
            if (added == ZoneDefinitions::Added::refused) {
                auto unread = refused();
                unread->m_refusedZone = tzid;
                return unread;
            }
        }
    }
    const EventReader reader(*parsed->m_zones, stop);
    int eventsRead = 0;
    for (icalcomponent* vcalendar : calendars) {
        for (icalcomponent* event : IcalLists::children(vcalendar, ICAL_VEVENT_COMPONENT)) {
            parsed->m_events.append(reader.read(event));
            if (reader.stopped() || (stop && ++eventsRead % eventsBetweenStops == 0 && stop()))
                return std::make_shared<ParsedCalendar>();
        }
    }
    return parsed;
}

QList<CalendarEventDraft> ParsedCalendar::eventsBetween(const Calendar& calendar, const QDateTime& from,
                                                        const QDateTime& to, const QTimeZone& floatingZone,
                                                        const std::function<bool()>& stop, ReadNotes* notes)
{
    if (notes) {
        notes->endsEarly = m_endsEarly;
        notes->notACalendar = m_notACalendar;
    }
    if (!m_refusedZone.isEmpty() || m_tooManyRules) {
        if (notes) {
            notes->refusedZone = m_refusedZone;
            notes->tooManyRules = m_tooManyRules;
        }
        return {};
    }
    // The zones' changes for the window's years, a year either side.
    QString failedZone;
    const ZoneDefinitions::Cover covered =
        m_zones->cover(from.toUTC().date().year() - 1, to.toUTC().date().year() + 1, stop, failedZone);
    if (covered != ZoneDefinitions::Cover::done) {
        if (notes && covered == ZoneDefinitions::Cover::tooManyChanges)
            notes->refusedZone = failedZone;
        return {};
    }

    // Moved or cancelled single occurrences replace their place in the series.
    QHash<QString, QSet<QDateTime>> replaced;
    for (const Event& event : m_events) {
        if (const std::optional<QDateTime> original = toDateTime(event.recurrenceId, floatingZone))
            replaced[event.uid].insert(*original);
    }

    QList<CalendarEventDraft> found;
    int looked = 0;
    qint64 rules = 0;
    for (const Event& event : std::as_const(m_events))
        rules += event.rules.size();
    ReadSteps read(rules);
    // The rules of this event and the later ones.
    qint64 rulesFromHere = rules;
    QSet<QString> cutShort;
    for (Event& event : m_events) {
        const qint64 rulesOfEvent = event.rules.size();
        const auto onToTheNext = qScopeGuard([&] { rulesFromHere -= rulesOfEvent; });
        read.rulesAfter = rulesFromHere - rulesOfEvent;
        if (stop && ++looked % eventsBetweenStops == 0 && stop())
            return {};
        if (event.cancelled)
            continue;
        const std::optional<QDateTime> start = toDateTime(event.start, floatingZone);
        if (!start)
            continue;
        // Before the event begins its rules give nothing: they are neither
        // checked nor walked, nor named.
        const bool begun = *start < to;
        RecurrenceRules::Walk walk = RecurrenceRules::Walk::complete;
        const std::optional<QDateTime> end = toDateTime(event.end, floatingZone);
        qint64 length = end ? start->secsTo(*end) : 0;
        if (end && event.duration)
            length = durationLength(event.start, *start, *event.duration, floatingZone);
        // An event moved out of the skipped hour keeps its length on the clock
        // of its zone.
        else if (end && event.end.zone == event.start.zone && !icaltime_is_utc(event.end) &&
                 inSkippedHour(event.start, floatingZone))
            length = qint64(icaltime_as_timet(event.end) - icaltime_as_timet(event.start));
        length = std::max<qint64>(0, length);

        if (const std::optional<QDateTime> original = toDateTime(event.recurrenceId, floatingZone)) {
            if (*start < to && start->addSecs(length) > from)
                found.append(draft(event.uid + u'@' + occurrenceKey(*original), event.facts, calendar, *start,
                                   start->addSecs(length)));
            continue;
        }
        const QSet<QDateTime> moved = replaced.value(event.uid);
        // A DURATION of days or weeks is that many days on the calendar from each occurrence: across a
        // change of the clocks it is an hour longer or shorter than from the first.
        const bool nominalDays = end && event.duration && (event.duration->days || event.duration->weeks);
        const auto endOf = [&](const QDateTime& occurrence) {
            if (!nominalDays)
                return occurrence.addSecs(length);
            const icaltimetype wall = atWall(event.start, wallOf(occurrence, event.start, floatingZone));
            return occurrence.addSecs(
                std::max<qint64>(0, durationLength(wall, occurrence, *event.duration, floatingZone)));
        };
        // Occurrences that began before the window and still run count too; one that ends as the window
        // begins does not.
        const QDateTime earliest = from.addSecs(1 - std::max<qint64>(0, length + (nominalDays ? 86400 : 0)));
        const QList<QDateTime> starts =
            occurrenceStarts(event, *start, earliest, to, floatingZone, begun, stop, read, walk);
        if (walk == RecurrenceRules::Walk::stopped)
            return {};
        // A rule cut short, or one of more occurrences than a window keeps, is named.
        const bool partly = walk == RecurrenceRules::Walk::cutShort || walk == RecurrenceRules::Walk::capped;
        if (partly && notes && !cutShort.contains(event.facts.title)) {
            cutShort.insert(event.facts.title);
            if (notes->cutShort.size() < cutShortNamed)
                notes->cutShort.append(event.facts.title);
            else
                ++notes->moreCutShort;
        }
        // Extra dates written as periods last to their own ends.
        const std::optional<QList<OwnSpan>> periods = extraPeriodsWithin(event, from, to, floatingZone, stop);
        if (!periods)
            return {};
        QSet<QDateTime> ownEnds;
        QList<OwnSpan> spans;
        for (const OwnSpan& period : *periods) {
            if (!ownEnds.contains(period.start)) {
                ownEnds.insert(period.start);
                spans.append(period);
            }
        }
        for (const QDateTime& occurrence : starts) {
            if (!ownEnds.contains(occurrence))
                spans.append({occurrence, endOf(occurrence)});
        }
        for (const OwnSpan& span : std::as_const(spans)) {
            if (!(span.start < to && span.end > from) || moved.contains(span.start))
                continue;
            QString id = event.uid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                             : event.uid;
            if (event.series && !event.uid.isEmpty())
                id += u'@' + occurrenceKey(span.start);
            found.append(draft(id, event.facts, calendar, span.start, span.end));
        }
    }
    return found;
}

QList<CalendarEventDraft> eventsBetween(const QByteArray& icsText, const Calendar& calendar,
                                        const QDateTime& from, const QDateTime& to,
                                        const QTimeZone& floatingZone, ReadNotes* notes)
{
    return ParsedCalendar::parse(icsText)->eventsBetween(calendar, from, to, floatingZone, {}, notes);
}

Calendar calendarProperties(const QByteArray& icsText)
{
    return ParsedCalendar::parse(icsText)->properties();
}

} // namespace IcsReader
