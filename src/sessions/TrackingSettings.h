#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// The stored choices of session tracking: the switch, the folder mappings,
// the idle gap and the keys of what was logged. Every read takes the stored
// value afresh (another running instance may have changed it); a value of
// the wrong form reads as absent.
namespace TrackingSettings {

bool enabled();
void setEnabled(bool enabled);

// Working folder to project id.
QHash<QString, QString> pathMappings();
void setPathMappings(const QHash<QString, QString>& mappings);

// The stored idle gap in seconds, as stored (absent when none).
std::optional<qint64> storedIdleGap();
void setIdleGap(qint64 seconds);
// The stored idle gap when above 0, else 900 seconds.
qint64 effectiveIdleGap();

// Bare ids of the sessions passed by for good (dismissed folders), and
// burst keys ("<session id>:seg<index>") an earlier version wrote for what
// it logged.
QSet<QString> processedKeys();
void setProcessedKeys(const QSet<QString>& keys);
// Whether the keys hold burst keys of an earlier version.
bool holdsBurstKeys(const QSet<QString>& keys);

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
    bool operator==(const LoggedSpan&) const = default;
};

// Session id to what was logged of it.
QHash<QString, LoggedSpan> loggedSpans();
void setLoggedSpans(const QHash<QString, LoggedSpan>& spans);

// Ids of the sessions logged to a project by hand whose last burst was still
// going on: it is logged there once settled, also after a restart.
QSet<QString> awaitedSessions();
void setAwaitedSessions(const QSet<QString>& sessionIds);

} // namespace TrackingSettings
