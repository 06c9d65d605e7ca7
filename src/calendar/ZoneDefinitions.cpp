#include "calendar/ZoneDefinitions.h"

#include "calendar/IcalLists.h"
#include "calendar/RecurrenceRules.h"

#include <QDate>
#include <QList>

#include <optional>

namespace {

// The rule steps one cover may take, asking `stop` now and then.
class ZoneStepBudget
{
public:
    ZoneStepBudget(int steps, const std::function<bool()>& stop) : m_left(steps), m_stop(stop) {}

    bool take()
    {
        if (m_left <= 0)
            return false;
        --m_left;
        if (m_stop && m_left % 256 == 0 && m_stop()) {
            m_stopped = true;
            return false;
        }
        return true;
    }

    bool stopped() const { return m_stopped; }

private:
    int m_left;
    const std::function<bool()>& m_stop;
    bool m_stopped = false;
};

icaltimetype startOfYear(icaltimetype like, int year)
{
    like.year = year;
    like.month = 1;
    like.day = 1;
    like.hour = 0;
    like.minute = 0;
    like.second = 0;
    return like;
}

// The onsets of one observance rule that matter for [firstYear, lastYear]:
// those within, the last one before and the first one after; none when the
// budget ran out first.
std::optional<QList<icaltimetype>> onsetsNear(icalrecurrencetype rule, icaltimetype start, int offsetFrom,
                                              int firstYear, int lastYear, ZoneStepBudget& budget)
{
    QList<icaltimetype> onsets;
    // An UNTIL in UTC is read with the offset in force before the change, as libical does.
    if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)) {
        rule.until.zone = nullptr;
        icaltime_adjust(&rule.until, 0, 0, 0, offsetFrom);
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start);
    if (!iterator)
        return onsets;
    if (rule.count == 0) {
        // From the year before, for the change in force when the years begin.
        int from = firstYear - 1;
        if (!icaltime_is_null_time(rule.until) && rule.until.year < from)
            from = rule.until.year;
        if (start.year < from)
            icalrecur_iterator_set_start(iterator, startOfYear(start, from));
    }
    std::optional<icaltimetype> before;
    bool complete = true;
    for (;;) {
        if (!budget.take()) {
            complete = false;
            break;
        }
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        if (next.year < firstYear) {
            before = next;
            continue;
        }
        onsets.append(next);
        if (next.year > lastYear)
            break;
    }
    icalrecur_iterator_free(iterator);
    if (!complete)
        return std::nullopt;
    if (before)
        onsets.prepend(*before);
    return onsets;
}

// A copy of `definition` whose observance rules are replaced by the dates of
// their onsets near [firstYear, lastYear] (by none when firstYear is after
// lastYear); none when the budget ran out first.
icalcomponent* writtenOut(icalcomponent* definition, int firstYear, int lastYear, ZoneStepBudget& budget)
{
    icalcomponent* copy = icalcomponent_new_clone(definition);
    for (icalcomponent* observance : IcalLists::children(copy, ICAL_ANY_COMPONENT)) {
        const QList<icalproperty*> rules = IcalLists::properties(observance, ICAL_RRULE_PROPERTY);
        if (rules.isEmpty())
            continue;
        QList<icaltimetype> onsets;
        icalproperty* dtstart = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
        if (dtstart && firstYear <= lastYear) {
            const icaltimetype start = icalproperty_get_dtstart(dtstart);
            icalproperty* offsetFrom =
                icalcomponent_get_first_property(observance, ICAL_TZOFFSETFROM_PROPERTY);
            icalproperty* offsetTo = icalcomponent_get_first_property(observance, ICAL_TZOFFSETTO_PROPERTY);
            const int before = offsetFrom ? icalproperty_get_tzoffsetfrom(offsetFrom)
                               : offsetTo ? icalproperty_get_tzoffsetto(offsetTo)
                                          : 0;
            for (icalproperty* rule : rules) {
                const std::optional<QList<icaltimetype>> near =
                    onsetsNear(icalproperty_get_rrule(rule), start, before, firstYear, lastYear, budget);
                if (!near) {
                    icalcomponent_free(copy);
                    return nullptr;
                }
                onsets += *near;
            }
        }
        for (icalproperty* rule : rules) {
            icalcomponent_remove_property(observance, rule);
            icalproperty_free(rule);
        }
        for (const icaltimetype& onset : onsets) {
            icaldatetimeperiodtype date;
            date.time = onset;
            date.period = icalperiodtype_null_period();
            icalcomponent_add_property(observance, icalproperty_new_rdate(date));
        }
    }
    return copy;
}

} // namespace

ZoneDefinitions::~ZoneDefinitions()
{
    for (const Zone& zone : std::as_const(m_zones)) {
        icaltimezone_free(zone.zone, 1);
        icalcomponent_free(zone.definition);
    }
}

ZoneDefinitions::Added ZoneDefinitions::add(const QString& tzid, const icalcomponent* vtimezone,
                                            const std::function<bool()>& stop)
{
    auto* definition = const_cast<icalcomponent*>(vtimezone);
    for (icalcomponent* observance : IcalLists::children(definition, ICAL_ANY_COMPONENT)) {
        for (icalproperty* rule : IcalLists::properties(observance, ICAL_RRULE_PROPERTY)) {
            if (RecurrenceRules::isFinerThanDaily(icalproperty_get_rrule(rule)))
                return Added::refused;
        }
    }
    Zone zone;
    zone.definition = icalcomponent_new_clone(definition);
    // Rules that can never match are left out once, here, rather than at each cover.
    for (icalcomponent* observance : IcalLists::children(zone.definition, ICAL_ANY_COMPONENT)) {
        icalproperty* dtstart = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
        const icaltimetype start = dtstart ? icalproperty_get_dtstart(dtstart) : icaltime_null_time();
        for (icalproperty* rule : IcalLists::properties(observance, ICAL_RRULE_PROPERTY)) {
            const RecurrenceRules::Match match = RecurrenceRules::canMatch(
                icalproperty_get_rrule(rule), QDate(start.year, start.month, start.day), stop);
            if (match == RecurrenceRules::Match::stopped) {
                icalcomponent_free(zone.definition);
                return Added::stopped;
            }
            if (match == RecurrenceRules::Match::never) {
                icalcomponent_remove_property(observance, rule);
                icalproperty_free(rule);
            }
        }
    }
    zone.zone = icaltimezone_new();
    // Its rules are written out by the first cover.
    const std::function<bool()> never;
    ZoneStepBudget none(0, never);
    icaltimezone_set_component(zone.zone, writtenOut(zone.definition, 1, 0, none));
    m_zones.insert(tzid, zone);
    m_firstYear = 0;
    m_lastYear = -1;
    return Added::added;
}

icaltimezone* ZoneDefinitions::zone(const QString& tzid) const
{
    const auto found = m_zones.constFind(tzid);
    return found == m_zones.cend() ? nullptr : found->zone;
}

ZoneDefinitions::Cover ZoneDefinitions::cover(int firstYear, int lastYear, const std::function<bool()>& stop,
                                              QString& failed)
{
    if (m_firstYear <= firstYear && lastYear <= m_lastYear)
        return Cover::done;
    ZoneStepBudget budget(changeLimit, stop);
    for (auto zone = m_zones.cbegin(); zone != m_zones.cend(); ++zone) {
        icalcomponent* written = writtenOut(zone->definition, firstYear, lastYear, budget);
        if (!written) {
            failed = zone.key();
            m_firstYear = 0;
            m_lastYear = -1;
            return budget.stopped() ? Cover::stopped : Cover::tooManyChanges;
        }
        icaltimezone_set_component(zone->zone, written);
    }
    m_firstYear = firstYear;
    m_lastYear = lastYear;
    return Cover::done;
}
