#pragma once

#include "sessions/TrackingSettings.h"

#include <QCoro/QCoroTask>

class AppStore;
class AuthStore;

// A burst logged as a task with its time entry, so that a stop of the
// program anywhere on the way (a quit, a signal, a crash) neither logs it
// twice nor leaves its task without its time: the intent, with the ids of
// the task and the entry made here, is stored before the first write; the
// task and the entry are sent under those ids; and the same store that
// records the burst as logged drops the intent. The next run finishes an
// intent left behind, and sending a row again under its id stores it once.
namespace BurstLogging {

enum class Outcome {
    logged,    // the task and its time are written, the burst recorded as logged
    failed,    // nothing is left to finish: not logged (no user, the task refused)
    unfinished // kept as an intent for the next run (no answer came)
};

// Logs the burst of `intent` (its ids, texts, time and span already made)
// for the signed-in user.
QCoro::Task<Outcome> log(TrackingSettings::BurstIntent intent, AppStore& app, AuthStore& auth);

// Finishes, in order, the loggings of the signed-in user that a stop left
// unfinished; those it logged. What it cannot finish now stays stored.
QCoro::Task<QList<TrackingSettings::BurstIntent>> finishUnfinished(AppStore& app, AuthStore& auth);

} // namespace BurstLogging
