#pragma once

#include "backend/QueryItems.h"

#include <QString>

#include <optional>

// The row filters of task and timer writes. Query lists are made in plain
// functions, outside the coroutines: g++ 12 cannot keep the array of a
// braced list alive across a suspension.
namespace TaskQueries {

// The whole row of one task.
QueryItems row(const QString& id);
// The task while its timer does not run: a start or a status write never
// overwrites a running timer.
QueryItems notRunning(const QString& id);
// The task as long as nothing changed it since the read that answered
// `updatedAt`; without a stamp, the task.
QueryItems unchangedSince(const QString& id, const std::optional<QString>& updatedAt);
// The task while it is in progress without a start time.
QueryItems runningWithoutStart(const QString& id);
// The task while no start time is set.
QueryItems stopped(const QString& id);
// The task only while it runs with that start time.
QueryItems claimQuery(const QString& taskId, const QString& startedAt);
// The task only while its stored total is `total`: a total is written only
// over the one it was computed from.
QueryItems holdingTotal(const QString& id, qint64 total);
// claimQuery() and holdingTotal() together.
QueryItems claimQueryHoldingTotal(const QString& taskId, const QString& startedAt, qint64 total);

} // namespace TaskQueries
