#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <libical/ical.h>

// The time zones one calendar defines. libical works out a zone's changes
// from each observance's start (often 1601) up to twenty years ahead,
// however often its rule repeats: a rule that changes the clocks every
// minute keeps it busy for hours and fills gigabytes. Here a zone whose rules
// repeat more often than once a day is refused, and a zone's rules are
// handed to libical as the dates of their changes within the years a read
// needs (with the nearest change either side); times outside those years
// take the offset of the nearest change written out.
class ZoneDefinitions
{
public:
    ZoneDefinitions() = default;
    ~ZoneDefinitions();
    ZoneDefinitions(const ZoneDefinitions&) = delete;
    ZoneDefinitions& operator=(const ZoneDefinitions&) = delete;

    enum class Added { added, refused, stopped };
    // Keeps a copy of the definition `vtimezone` under `tzid`, without its
    // rules that can never match; refused, keeping nothing, when one of its
    // rules repeats more often than once a day. `stop` is asked while its
    // rules are looked at.
    Added add(const QString& tzid, const icalcomponent* vtimezone, const std::function<bool()>& stop = {});
    bool contains(const QString& tzid) const { return m_zones.contains(tzid); }
    // The zone named `tzid`, or none; its changes are those of the last cover().
    icaltimezone* zone(const QString& tzid) const;

    enum class Cover { done, tooManyChanges, stopped };
    // Writes out every zone's changes for the years [firstYear, lastYear],
    // unless the last cover held them. It takes at most `changeLimit` rule
    // steps for all zones together: beyond that it names the zone in
    // `failed` and answers tooManyChanges. `stop` is asked now and then.
    Cover cover(int firstYear, int lastYear, const std::function<bool()>& stop, QString& failed);

    static constexpr int changeLimit = 20'000;

private:
    struct Zone
    {
        icalcomponent* definition = nullptr;
        icaltimezone* zone = nullptr;
    };

    QHash<QString, Zone> m_zones;
    int m_firstYear = 0;
    int m_lastYear = -1;
};
