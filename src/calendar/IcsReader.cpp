#include "calendar/IcsReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <libical/ical.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Occurrences looked at per repeating event before giving up: a daily event
// reaches it after some 270 years.
constexpr int occurrenceLimit = 100000;

struct ComponentFree
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using ComponentHandle = std::unique_ptr<icalcomponent, ComponentFree>;

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

std::optional<QDateTime> toDateTime(icaltimetype time, const QTimeZone& floatingZone)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time) || time.is_date)
        return std::nullopt;
    if (icaltime_is_utc(time)) {
        return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second),
                         QTimeZone::utc());
    }
    if (time.zone)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone), QTimeZone::utc());
    const QDateTime local(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second),
                          floatingZone);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

std::optional<QDateTime> propertyTime(icalcomponent* event, icalproperty_kind kind, const QTimeZone& zone)
{
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return std::nullopt;
    return toDateTime(icalproperty_get_datetime_with_component(property, event), zone);
}

QString occurrenceKey(const QDateTime& start)
{
    return start.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

bool isCancelled(icalcomponent* event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

bool repeats(icalcomponent* event)
{
    return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
}

// The starts of every occurrence of a timed event up to `until`: its own
// start, its rules and extra dates, less its exceptions.
QList<QDateTime> occurrenceStarts(icalcomponent* event, icaltimetype dtstart, const QDateTime& until,
                                  const QTimeZone& zone)
{
    const std::optional<QDateTime> first = toDateTime(dtstart, zone);
    if (!first)
        return {};
    QList<QDateTime> starts{*first};
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, dtstart);
        if (!iterator)
            continue;
        for (int step = 0; step < occurrenceLimit; ++step) {
            icaltimetype next = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(next))
                break;
            next.zone = dtstart.zone;
            const std::optional<QDateTime> start = toDateTime(next, zone);
            if (!start || *start > until)
                break;
            starts.append(*start);
        }
        icalrecur_iterator_free(iterator);
    }
    for (icalproperty* extra = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); extra;
         extra = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        if (const std::optional<QDateTime> start =
                toDateTime(icalproperty_get_datetime_with_component(extra, event), zone))
            starts.append(*start);
    }
    QSet<QDateTime> excluded;
    for (icalproperty* exception = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); exception;
         exception = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        if (const std::optional<QDateTime> start =
                toDateTime(icalproperty_get_datetime_with_component(exception, event), zone))
            excluded.insert(*start);
    }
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

QList<icalcomponent*> eventsOf(icalcomponent* root)
{
    QList<icalcomponent*> events;
    for (icalcomponent* calendar : calendarsOf(root)) {
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events.append(event);
    }
    return events;
}

ComponentHandle parse(const QByteArray& icsText)
{
    return ComponentHandle(icalparser_parse_string(icsText.constData()));
}

} // namespace

namespace IcsReader {

QList<CalendarEventDraft> eventsBetween(const QByteArray& icsText, const Calendar& calendar,
                                        const QDateTime& from, const QDateTime& to,
                                        const QTimeZone& floatingZone)
{
    const ComponentHandle root = parse(icsText);
    if (!root)
        return {};
    const QList<icalcomponent*> events = eventsOf(root.get());

    // Moved or cancelled single occurrences replace their place in the series.
    QHash<QString, QSet<QDateTime>> replaced;
    for (icalcomponent* event : events) {
        if (const std::optional<QDateTime> original =
                propertyTime(event, ICAL_RECURRENCEID_PROPERTY, floatingZone))
            replaced[text(icalcomponent_get_uid(event))].insert(*original);
    }

    QList<CalendarEventDraft> found;
    for (icalcomponent* event : events) {
        if (isCancelled(event))
            continue;
        const icaltimetype dtstart = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(dtstart) || dtstart.is_date)
            continue;
        const std::optional<QDateTime> start = toDateTime(dtstart, floatingZone);
        if (!start)
            continue;
        const icaltimetype dtend = icalcomponent_get_dtend(event);
        const std::optional<QDateTime> end = toDateTime(dtend, floatingZone);
        const qint64 length = end ? start->secsTo(*end) : 0;
        const QString uid = text(icalcomponent_get_uid(event));
        const EventFacts facts = factsOf(event);

        const std::optional<QDateTime> original =
            propertyTime(event, ICAL_RECURRENCEID_PROPERTY, floatingZone);
        if (original) {
            if (*start < to && start->addSecs(length) > from)
                found.append(draft(uid + u'@' + occurrenceKey(*original), facts, calendar, *start,
                                   start->addSecs(length)));
            continue;
        }
        const bool series = repeats(event);
        const QSet<QDateTime> moved = replaced.value(uid);
        for (const QDateTime& occurrence : occurrenceStarts(event, dtstart, to, floatingZone)) {
            const QDateTime occurrenceEnd = occurrence.addSecs(length);
            if (!(occurrence < to && occurrenceEnd > from) || moved.contains(occurrence))
                continue;
            QString id = uid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : uid;
            if (series && !uid.isEmpty())
                id += u'@' + occurrenceKey(occurrence);
            found.append(draft(id, facts, calendar, occurrence, occurrenceEnd));
        }
    }
    return found;
}

Calendar calendarProperties(const QByteArray& icsText)
{
    Calendar calendar;
    const ComponentHandle root = parse(icsText);
    if (!root)
        return calendar;
    for (icalcomponent* vcalendar : calendarsOf(root.get())) {
        for (icalproperty* property = icalcomponent_get_first_property(vcalendar, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(vcalendar, ICAL_ANY_PROPERTY)) {
            const QString name = text(icalproperty_get_property_name(property)).toUpper();
            const QString value = text(icalproperty_get_value_as_string(property));
            if ((name == u"X-WR-CALNAME"_s || name == u"NAME"_s) && calendar.name.isEmpty())
                calendar.name = value;
            else if ((name == u"X-APPLE-CALENDAR-COLOR"_s || name == u"COLOR"_s) && !calendar.colorHex)
                calendar.colorHex = normalizedHex(value);
        }
    }
    return calendar;
}

std::optional<QString> normalizedHex(const QString& text)
{
    static const QRegularExpression pattern(u"^#?([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"_s);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return u'#' + match.captured(1).toUpper();
}

} // namespace IcsReader
