#pragma once

#include "records/TimeEntry.h"

#include <QString>

#include <optional>

// Who did the work of a time entry: its author, which no hand-over of the
// entry's row changes. An entry names its author by logged_by_user_id; one
// that names only an address (logged_by_email) is the work of an account that
// is gone, whatever user now answers for the row; one that names neither is
// its user's.
struct WorkAuthor
{
    // None for an account that is gone.
    std::optional<QString> userId;
    // The author's address as the entry keeps it; none when it keeps none.
    std::optional<QString> email;

    static WorkAuthor of(const TimeEntry& entry)
    {
        const std::optional<QString> email =
            entry.logged_by_email && !entry.logged_by_email->isEmpty() ? entry.logged_by_email : std::nullopt;
        if (entry.logged_by_user_id)
            return WorkAuthor{entry.logged_by_user_id, email};
        if (email)
            return WorkAuthor{std::nullopt, email};
        return WorkAuthor{entry.user_id, std::nullopt};
    }

    bool is(const QString& user) const { return userId == user; }
};
