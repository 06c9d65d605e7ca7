#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The stored choices of session tracking: the switch and the idle gap for
// the machine, and for each account (the signed-in user's id) its folder
// mappings and the records of what it logged. Every read takes the stored
// value afresh (another running instance may have changed it); a value of
// the wrong form reads as absent. Without an account (an empty id) the
// account's values read as empty and nothing is stored.
namespace TrackingSettings {

bool enabled();
void setEnabled(bool enabled);

// The stored idle gap in seconds, as stored (absent when none).
std::optional<qint64> storedIdleGap();
void setIdleGap(qint64 seconds);
// The stored idle gap when above 0, else 900 seconds.
qint64 effectiveIdleGap();

// Working folder to project id.
QHash<QString, QString> pathMappings(const QString& account);
void setPathMappings(const QString& account, const QHash<QString, QString>& mappings);

// Bare ids of the sessions passed by for good (dismissed folders), and
// burst keys ("<session id>:seg<index>") an earlier version wrote for what
// it logged.
QSet<QString> processedKeys(const QString& account);
void setProcessedKeys(const QString& account, const QSet<QString>& keys);
// Whether the keys hold burst keys of an earlier version.
bool holdsBurstKeys(const QSet<QString>& keys);
// Whether any account, or the earlier per-machine record, holds such keys.
bool anyBurstKeys();

// The idle gap in force when the earlier version's burst keys were written,
// kept when the gap changes before they are read (absent when not kept).
std::optional<qint64> burstKeysGap();
void setBurstKeysGap(std::optional<qint64> seconds);

// What was logged of a session: its work up to a moment, whatever idle gap
// cut it into bursts, and the project it went to.
struct LoggedSpan
{
    // The end of the work logged; none while nothing is logged yet.
    std::optional<QDateTime> through;
    QString projectId;
    // The project was chosen for the session by hand (logged or reviewed
    // from the sessions page), not taken from its folder's mapping.
    bool chosen = false;
    // How many timestamps the log held when this was stored: a timestamp
    // read after those that lies before `through` is work stamped by a clock
    // set back. None when not known (all read so far count as logged).
    std::optional<qint64> stampsSeen;
    bool operator==(const LoggedSpan&) const = default;
};

// Session id to what the account logged of it.
QHash<QString, LoggedSpan> loggedSpans(const QString& account);
void setLoggedSpans(const QString& account, const QHash<QString, LoggedSpan>& spans);

// Ids of the sessions logged to a project by hand whose last burst was still
// going on: it is logged there once settled, also after a restart.
QSet<QString> awaitedSessions(const QString& account);
void setAwaitedSessions(const QString& account, const QSet<QString>& sessionIds);

// A burst being logged: stored before its first write with the ids of its
// task and its time entry, made here, and removed by the same store that
// records the burst as logged. A run stopped anywhere between leaves it for
// the next run, which finishes it under the same ids: the task and the entry
// are written once, and the burst is never logged a second time.
struct BurstIntent
{
    QString sessionId;
    QString taskId;
    QString entryId;
    QString projectId;
    QString title;
    QString description;
    // The time entry, in whole seconds; no entry when they are equal.
    QDateTime entryStart;
    QDateTime entryEnd;
    // What is logged of the session once the burst is.
    LoggedSpan logged;
    bool operator==(const BurstIntent&) const = default;
};

QList<BurstIntent> burstIntents(const QString& account);
void addBurstIntent(const QString& account, const BurstIntent& intent);
// Drops the intent, its burst not logged.
void dropBurstIntent(const QString& account, const QString& taskId);
// Stores the intent's span as what is logged of its session and drops the
// intent, in one write.
void completeBurstIntent(const QString& account, const BurstIntent& intent);

// The sessions another account logged or is logging, and those the earlier
// per-machine record logged that no account has taken yet: not this
// account's to log.
QSet<QString> sessionsOfOthers(const QString& account);

// Moves to the account, once, what the earlier version kept for the
// machine's user: the mappings and logged sessions of projects the account
// holds (`projectIds`), and what names no project (passed-by sessions, old
// burst keys, sessions logged without a project) to the first account that
// takes any of it. What names another account's project waits for that account.
void adoptMachineRecords(const QString& account, const QSet<QString>& projectIds);

// Forgets what the account logged and passed by.
void forgetLogged(const QString& account);

} // namespace TrackingSettings
