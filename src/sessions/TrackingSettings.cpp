#include "sessions/TrackingSettings.h"

#include "records/UserDefaults.h"

#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString enabledKey = u"claude_tracking_enabled"_s;
const QString mappingsKey = u"claude_path_mappings"_s;
const QString idleGapKey = u"claude_idle_gap_seconds"_s;
const QString processedKey = u"claude_processed_sessions"_s;
const QString spansKey = u"claude_logged_spans"_s;
const QString burstKeysGapKey = u"claude_burst_keys_gap_seconds"_s;
const QString awaitedKey = u"claude_awaited_sessions"_s;
const QString throughField = u"through"_s;
const QString projectField = u"project"_s;
constexpr qint64 defaultIdleGap = 900;

// The stored value as it is on disk now.
QVariant stored(const QString& key)
{
    QSettings settings = UserDefaults::open();
    settings.sync();
    return settings.value(key);
}

void store(const QString& key, const QVariant& value)
{
    QSettings settings = UserDefaults::open();
    settings.setValue(key, value);
    settings.sync();
}

// A stored list of strings; a value of another form reads as empty.
QSet<QString> storedSet(const QString& key)
{
    const QVariant value = stored(key);
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString) // a list of one, as the file keeps it
        return value.toString().isEmpty() ? QSet<QString>() : QSet<QString>{value.toString()};
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return {};
    QSet<QString> keys;
    for (const QVariant& key : value.toList()) {
        if (key.typeId() != QMetaType::QString)
            return {};
        keys.insert(key.toString());
    }
    return keys;
}

void storeSet(const QString& key, const QSet<QString>& values)
{
    store(key, QStringList(values.cbegin(), values.cend()));
}

} // namespace

namespace TrackingSettings {

bool enabled()
{
    const QVariant value = stored(enabledKey);
    return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == "true"_L1;
}

void setEnabled(bool enabled)
{
    store(enabledKey, enabled);
}

QHash<QString, QString> pathMappings()
{
    const QVariant value = stored(mappingsKey);
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, QString> mappings;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->typeId() != QMetaType::QString)
            return {};
        mappings.insert(it.key(), it->toString());
    }
    return mappings;
}

void setPathMappings(const QHash<QString, QString>& mappings)
{
    QVariantMap map;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it)
        map.insert(it.key(), *it);
    store(mappingsKey, map);
}

std::optional<qint64> storedIdleGap()
{
    bool ok = false;
    const qint64 seconds = stored(idleGapKey).toLongLong(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}

void setIdleGap(qint64 seconds)
{
    store(idleGapKey, seconds);
}

qint64 effectiveIdleGap()
{
    const std::optional<qint64> seconds = storedIdleGap();
    return seconds && *seconds > 0 ? *seconds : defaultIdleGap;
}

QSet<QString> processedKeys()
{
    return storedSet(processedKey);
}

void setProcessedKeys(const QSet<QString>& keys)
{
    storeSet(processedKey, keys);
}

bool holdsBurstKeys(const QSet<QString>& keys)
{
    return std::any_of(keys.cbegin(), keys.cend(),
                       [](const QString& key) { return key.contains(":seg"_L1); });
}

std::optional<qint64> burstKeysGap()
{
    bool ok = false;
    const qint64 seconds = stored(burstKeysGapKey).toLongLong(&ok);
    return ok && seconds > 0 ? std::optional(seconds) : std::nullopt;
}

void setBurstKeysGap(std::optional<qint64> seconds)
{
    if (!seconds) {
        QSettings settings = UserDefaults::open();
        settings.remove(burstKeysGapKey);
        settings.sync();
        return;
    }
    store(burstKeysGapKey, *seconds);
}

QHash<QString, LoggedSpan> loggedSpans()
{
    const QVariant value = stored(spansKey);
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, LoggedSpan> spans;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariantMap fields = it->toMap();
        LoggedSpan span;
        span.projectId = fields.value(projectField).toString();
        const QString through = fields.value(throughField).toString();
        if (!through.isEmpty()) {
            span.through = QDateTime::fromString(through, Qt::ISODateWithMs);
            // A moment that does not read passes the whole session by: logging
            // it again could bill its work twice.
            if (!span.through->isValid())
                span.through = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        }
        spans.insert(it.key(), span);
    }
    return spans;
}

void setLoggedSpans(const QHash<QString, LoggedSpan>& spans)
{
    QVariantMap map;
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        QVariantMap fields{{projectField, it->projectId}};
        if (it->through)
            fields.insert(throughField, it->through->toUTC().toString(Qt::ISODateWithMs));
        map.insert(it.key(), fields);
    }
    store(spansKey, map);
}

QSet<QString> awaitedSessions()
{
    return storedSet(awaitedKey);
}

void setAwaitedSessions(const QSet<QString>& sessionIds)
{
    storeSet(awaitedKey, sessionIds);
}

} // namespace TrackingSettings
