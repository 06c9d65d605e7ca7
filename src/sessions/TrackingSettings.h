#pragma once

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

// Bare session ids and burst keys ("<session id>:seg<index>").
QSet<QString> processedKeys();
void setProcessedKeys(const QSet<QString>& keys);

} // namespace TrackingSettings
