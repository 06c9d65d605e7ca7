#pragma once

#include "records/JsonFields.h"

#include <tuple>

// The columns of a time entry but its id, which the body of a new entry
// writes too.
template <typename Record>
constexpr auto timeEntryColumns()
{
    return std::tuple(Json::field("user_id", &Record::user_id), Json::field("task_id", &Record::task_id),
                      Json::field("project_id", &Record::project_id),
                      Json::field("started_at", &Record::started_at),
                      Json::field("ended_at", &Record::ended_at),
                      Json::field("duration_seconds", &Record::duration_seconds),
                      Json::field("logged_by_user_id", &Record::logged_by_user_id),
                      Json::field("logged_by_email", &Record::logged_by_email));
}
