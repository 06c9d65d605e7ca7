/*
 * Maps a time entry to and from JSON, putting the id before the columns that timeEntryColumns()
 * shares with a new entry's body.
 */
#include "records/TimeEntry.h"

#include "records/TimeEntryFields.h"

#include <tuple>

namespace {

constexpr auto entryFields =
    std::tuple_cat(std::tuple(Json::field("id", &TimeEntry::id)), timeEntryColumns<TimeEntry>());

} // namespace

TimeEntry TimeEntry::fromJson(const Json::Value& json)
{
    return Json::readFields<TimeEntry>(json, entryFields);
}

QJsonObject TimeEntry::toJson() const
{
    return Json::writeFields(*this, recordName, entryFields);
}
