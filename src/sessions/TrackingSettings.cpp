/*
 * Keeps the choices and records of session tracking in the QSettings that UserDefaults::open()
 * gives. Machine-wide values lie under fixed keys, an account's values under keys built by
 * accountKey(). Each structured value has a pair of converters, one from QVariant that tolerates
 * malformed data and one back, and the public functions are mostly thin wrappers that join these
 * to stored() and store(). A setter replaces the whole value, so a change to one entry reads the
 * collection, edits the copy and stores it again. Where several values must change together, one
 * QSettings object carries them all and syncs once at the end.
 */
#include "sessions/TrackingSettings.h"

#include "records/UserDefaults.h"

#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These strings are the names in the user's saved settings: changing one leaves the value stored
// under the old name unread.
const QString enabledKey = u"claude_tracking_enabled"_s;
const QString idleGapKey = u"claude_idle_gap_seconds"_s;
const QString burstKeysGapKey = u"claude_burst_keys_gap_seconds"_s;
// What the earlier version kept for the machine's user, not per account.
const QString machineMappingsKey = u"claude_path_mappings"_s;
const QString machineProcessedKey = u"claude_processed_sessions"_s;
const QString machineSpansKey = u"claude_logged_spans"_s;
const QString machineAwaitedKey = u"claude_awaited_sessions"_s;
// Each account's values lie under this group, in a group named by its id.
const QString accountsGroup = u"claude_accounts"_s;
// The names below are the last part of an account's keys, and then the fields within one stored
// span or intent.
const QString mappingsName = u"path_mappings"_s;
const QString processedName = u"processed_sessions"_s;
const QString spansName = u"logged_spans"_s;
const QString awaitedName = u"awaited_sessions"_s;
const QString intentsName = u"burst_intents"_s;
const QString throughField = u"through"_s;
const QString projectField = u"project"_s;
const QString chosenField = u"chosen"_s;
const QString stampsSeenField = u"stamps_seen"_s;
constexpr qint64 defaultIdleGap = 900;

// Account "42" and the name "logged_spans" give "claude_accounts/42/logged_spans". QSettings takes
// the slash as a group separator, which is what lets childGroups() list the accounts, so an id
// must not contain one.
QString accountKey(const QString& account, const QString& name)
{
    return accountsGroup + u'/' + account + u'/' + name;
}

// The stored value as it is on disk now.
QVariant stored(const QString& key)
{
    QSettings settings = UserDefaults::open();
    // Brings in what another process has written to the settings since they were last loaded.
    settings.sync();
    return settings.value(key);
}

void store(const QString& key, const QVariant& value)
{
    QSettings settings = UserDefaults::open();
    settings.setValue(key, value);
    // Writes at once instead of leaving it to QSettings' own later sync, so other instances and a
    // next run find the value.
    settings.sync();
}

// A list of strings; a value of another form reads as empty.
QSet<QString> setOf(const QVariant& value)
{
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString) // a list of one, as the file keeps it
        return value.toString().isEmpty() ? QSet<QString>() : QSet<QString>{value.toString()};
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return {};
    QSet<QString> keys;
    for (const QVariant& key : value.toList()) {
        // One element that is not a string discards the whole set, not just that element.
        if (key.typeId() != QMetaType::QString)
            return {};
        keys.insert(key.toString());
    }
    return keys;
}

QVariant listOf(const QSet<QString>& values)
{
    // The order follows the set's hashing and carries no meaning; setOf() does not depend on it.
    return QStringList(values.cbegin(), values.cend());
}

// A map of strings to strings; a value of another form reads as empty.
QHash<QString, QString> mappingsOf(const QVariant& value)
{
    // An absent key gives an invalid QVariant, which fails this test too, so absent and malformed
    // both read as empty.
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, QString> mappings;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // All or nothing, as in setOf(): one value that is not a string empties the result.
        if (it->typeId() != QMetaType::QString)
            return {};
        mappings.insert(it.key(), it->toString());
    }
    return mappings;
}

QVariant mapOf(const QHash<QString, QString>& mappings)
{
    QVariantMap map;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it)
        map.insert(it.key(), *it);
    return map;
}

// A moment as stored; none when absent.
std::optional<QDateTime> momentOf(const QVariant& value)
{
    // There are three outcomes: a missing field gives none, readable text gives its moment, and
    // text such as "abc" gives the last second of the year 9999, which lies after any real work.
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A moment that does not read passes the whole session by: logging it
    // again could bill its work twice.
    return moment.isValid() ? moment : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
}

QString momentText(const QDateTime& moment)
{
    // UTC makes the text name the same instant whatever zone it is read in, and the milliseconds
    // survive the round trip. An invalid moment becomes an empty text.
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

// Reads each field on its own, and a missing one leaves the default. An empty map thus gives a
// span with no project, no end, no hand-made choice and no count.
TrackingSettings::LoggedSpan spanOf(const QVariantMap& fields)
{
    TrackingSettings::LoggedSpan span;
    span.projectId = fields.value(projectField).toString();
    span.through = momentOf(fields.value(throughField));
    span.chosen = fields.value(chosenField).toBool();
    // Tells a stored 0 from no number at all: 0 is kept as a count of 0, while a missing field,
    // text that is no number, or -3 leaves the count unknown.
    bool counted = false;
    const qint64 seen = fields.value(stampsSeenField).toLongLong(&counted);
    if (counted && seen >= 0)
        span.stampsSeen = seen;
    return span;
}

// Optional fields are written only when set, and spanOf() reads a missing one as unset, so a span
// comes back equal except for time finer than a millisecond.
QVariantMap fieldsOf(const TrackingSettings::LoggedSpan& span)
{
    QVariantMap fields{{projectField, span.projectId}};
    if (span.through)
        fields.insert(throughField, momentText(*span.through));
    if (span.chosen)
        fields.insert(chosenField, true);
    // Tests whether a count is present, not its value, so a count of 0 is written too.
    if (span.stampsSeen)
        fields.insert(stampsSeenField, *span.stampsSeen);
    return fields;
}

QHash<QString, TrackingSettings::LoggedSpan> spansOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    QHash<QString, TrackingSettings::LoggedSpan> spans;
    const QVariantMap map = value.toMap();
    // An entry that is not a map still keeps its session id, with a blank span. The session
    // therefore goes on counting as recorded, for instance in sessionsOfOthers().
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        spans.insert(it.key(), spanOf(it->toMap()));
    return spans;
}

QVariant storedSpans(const QHash<QString, TrackingSettings::LoggedSpan>& spans)
{
    QVariantMap map;
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        map.insert(it.key(), fieldsOf(*it));
    return map;
}

// Fields of a stored intent. Its own project uses the same field name as a span's; the two do not
// clash because the span is nested in a map of its own under "logged".
const QString intentSessionField = u"session"_s;
const QString intentTaskField = u"task"_s;
const QString intentEntryField = u"entry"_s;
const QString intentTitleField = u"title"_s;
const QString intentDescriptionField = u"description"_s;
const QString intentStartField = u"entry_start"_s;
const QString intentEndField = u"entry_end"_s;
const QString intentLoggedField = u"logged"_s;

QList<TrackingSettings::BurstIntent> intentsOf(const QVariant& value)
{
    QList<TrackingSettings::BurstIntent> intents;
    // A value that is no list yields no intents, but a list item that is no map yields an intent
    // with empty fields, which the check below marks.
    for (const QVariant& item : value.toList()) {
        const QVariantMap fields = item.toMap();
        TrackingSettings::BurstIntent intent;
        intent.sessionId = fields.value(intentSessionField).toString();
        intent.taskId = fields.value(intentTaskField).toString();
        intent.entryId = fields.value(intentEntryField).toString();
        intent.projectId = fields.value(projectField).toString();
        intent.title = fields.value(intentTitleField).toString();
        intent.description = fields.value(intentDescriptionField).toString();
        // Text that does not parse gives an invalid QDateTime, which the check below catches; the
        // far-future stand-by of momentOf() is not used for entry times.
        intent.entryStart =
            QDateTime::fromString(fields.value(intentStartField).toString(), Qt::ISODateWithMs);
        intent.entryEnd = QDateTime::fromString(fields.value(intentEndField).toString(), Qt::ISODateWithMs);
        intent.logged = spanOf(fields.value(intentLoggedField).toMap());
        // One that does not read whole cannot be finished: its session stays
        // held by it, never logged twice.
        if (intent.sessionId.isEmpty() || intent.taskId.isEmpty() || intent.entryId.isEmpty() ||
            intent.projectId.isEmpty() || !intent.entryStart.isValid() || !intent.entryEnd.isValid())
            intent.projectId.clear();
        // An unreadable intent is kept in the list with its project cleared. When the list is
        // stored again the empty project goes with it, so the next read marks the intent the same
        // way.
        intents.append(intent);
    }
    return intents;
}

QVariant storedIntents(const QList<TrackingSettings::BurstIntent>& intents)
{
    QVariantList list;
    for (const TrackingSettings::BurstIntent& intent : intents) {
        list.append(QVariantMap{{intentSessionField, intent.sessionId},
                                {intentTaskField, intent.taskId},
                                {intentEntryField, intent.entryId},
                                {projectField, intent.projectId},
                                {intentTitleField, intent.title},
                                {intentDescriptionField, intent.description},
                                {intentStartField, momentText(intent.entryStart)},
                                {intentEndField, momentText(intent.entryEnd)},
                                {intentLoggedField, fieldsOf(intent.logged)}});
    }
    return list;
}

} // namespace

namespace TrackingSettings {

bool enabled()
{
    const QVariant value = stored(enabledKey);
    // The settings may hand back a real bool or its text, depending on how they are stored. Only
    // the exact text "true" counts; a missing value reads as off.
    return value.typeId() == QMetaType::Bool ? value.toBool() : value.toString() == "true"_L1;
}

void setEnabled(bool enabled)
{
    store(enabledKey, enabled);
}

std::optional<qint64> storedIdleGap()
{
    bool ok = false;
    const qint64 seconds = stored(idleGapKey).toLongLong(&ok);
    // Zero and negative numbers are passed on as they are; only a missing value or one that is no
    // number gives none.
    return ok ? std::optional(seconds) : std::nullopt;
}

void setIdleGap(qint64 seconds)
{
    store(idleGapKey, seconds);
}

qint64 effectiveIdleGap()
{
    const std::optional<qint64> seconds = storedIdleGap();
    // A stored 600 gives 600; a stored 0 or -5, or nothing stored, gives 900.
    return seconds && *seconds > 0 ? *seconds : defaultIdleGap;
}

QHash<QString, QString> pathMappings(const QString& account)
{
    return account.isEmpty() ? QHash<QString, QString>()
                             : mappingsOf(stored(accountKey(account, mappingsName)));
}

void setPathMappings(const QString& account, const QHash<QString, QString>& mappings)
{
    // The map given replaces the stored one, so folders left out of it lose their mapping.
    if (!account.isEmpty())
        store(accountKey(account, mappingsName), mapOf(mappings));
}

QSet<QString> processedKeys(const QString& account)
{
    return account.isEmpty() ? QSet<QString>() : setOf(stored(accountKey(account, processedName)));
}

void setProcessedKeys(const QString& account, const QSet<QString>& keys)
{
    if (!account.isEmpty())
        store(accountKey(account, processedName), listOf(keys));
}

// The test is for ":seg" anywhere in a key: "abc:seg2" is a burst key, the bare session id "abc"
// is not.
bool holdsBurstKeys(const QSet<QString>& keys)
{
    return std::any_of(keys.cbegin(), keys.cend(),
                       [](const QString& key) { return key.contains(":seg"_L1); });
}

bool anyBurstKeys()
{
    QSettings settings = UserDefaults::open();
    settings.sync();
    if (holdsBurstKeys(setOf(settings.value(machineProcessedKey))))
        return true;
    // beginGroup() prefixes the keys that follow, so the group must be closed before the lookups
    // below, which use full paths from accountKey().
    settings.beginGroup(accountsGroup);
    const QStringList accounts = settings.childGroups();
    settings.endGroup();
    return std::any_of(accounts.cbegin(), accounts.cend(), [&settings](const QString& account) {
        return holdsBurstKeys(setOf(settings.value(accountKey(account, processedName))));
    });
}

std::optional<qint64> burstKeysGap()
{
    bool ok = false;
    const qint64 seconds = stored(burstKeysGapKey).toLongLong(&ok);
    // Unlike storedIdleGap(), a gap of 0 or less counts as not kept.
    return ok && seconds > 0 ? std::optional(seconds) : std::nullopt;
}

void setBurstKeysGap(std::optional<qint64> seconds)
{
    // Clearing removes the key itself, so burstKeysGap() then finds nothing to read.
    if (!seconds) {
        QSettings settings = UserDefaults::open();
        settings.remove(burstKeysGapKey);
        settings.sync();
        return;
    }
    store(burstKeysGapKey, *seconds);
}

QHash<QString, LoggedSpan> loggedSpans(const QString& account)
{
    return account.isEmpty() ? QHash<QString, LoggedSpan>() : spansOf(stored(accountKey(account, spansName)));
}

void setLoggedSpans(const QString& account, const QHash<QString, LoggedSpan>& spans)
{
    // Replaces the spans of all the account's sessions: to change one, start from loggedSpans()
    // and pass the full map back.
    if (!account.isEmpty())
        store(accountKey(account, spansName), storedSpans(spans));
}

QSet<QString> awaitedSessions(const QString& account)
{
    return account.isEmpty() ? QSet<QString>() : setOf(stored(accountKey(account, awaitedName)));
}

void setAwaitedSessions(const QString& account, const QSet<QString>& sessionIds)
{
    if (!account.isEmpty())
        store(accountKey(account, awaitedName), listOf(sessionIds));
}

QList<BurstIntent> burstIntents(const QString& account)
{
    return account.isEmpty() ? QList<BurstIntent>() : intentsOf(stored(accountKey(account, intentsName)));
}

void addBurstIntent(const QString& account, const BurstIntent& intent)
{
    if (account.isEmpty())
        return;
    // Appends without looking for an intent of the same task. The task id is what
    // dropBurstIntent() and completeBurstIntent() match by, so it has to be unique to the burst.
    QList<BurstIntent> intents = burstIntents(account);
    intents.append(intent);
    store(accountKey(account, intentsName), storedIntents(intents));
}

void dropBurstIntent(const QString& account, const QString& taskId)
{
    if (account.isEmpty())
        return;
    QList<BurstIntent> intents = burstIntents(account);
    // An id that matches nothing leaves the list as it was.
    intents.removeIf([&taskId](const BurstIntent& intent) { return intent.taskId == taskId; });
    store(accountKey(account, intentsName), storedIntents(intents));
}

void completeBurstIntent(const QString& account, const BurstIntent& intent)
{
    if (account.isEmpty())
        return;
    // One QSettings object serves both values here; going through store() twice would sync between
    // them and could leave the intent dropped with its span unrecorded.
    QSettings settings = UserDefaults::open();
    settings.sync();
    QList<BurstIntent> intents = intentsOf(settings.value(accountKey(account, intentsName)));
    intents.removeIf([&intent](const BurstIntent& kept) { return kept.taskId == intent.taskId; });
    QHash<QString, LoggedSpan> spans = spansOf(settings.value(accountKey(account, spansName)));
    // Overwrites the session's earlier span rather than merging with it, so the intent's span must
    // already cover what was logged of the session before this burst.
    spans.insert(intent.sessionId, intent.logged);
    // Both values go to the file in one write: a stop leaves both or neither.
    settings.setValue(accountKey(account, intentsName), storedIntents(intents));
    settings.setValue(accountKey(account, spansName), storedSpans(spans));
    settings.sync();
}

QSet<QString> sessionsOfOthers(const QString& account)
{
    QSettings settings = UserDefaults::open();
    settings.sync();
    QSet<QString> sessionIds;
    // Spans still in the per-machine record count whichever account asks, until
    // adoptMachineRecords() moves them to one.
    const QHash<QString, LoggedSpan> machineSpans = spansOf(settings.value(machineSpansKey));
    for (auto it = machineSpans.cbegin(); it != machineSpans.cend(); ++it)
        sessionIds.insert(it.key());
    settings.beginGroup(accountsGroup);
    const QStringList accounts = settings.childGroups();
    settings.endGroup();
    for (const QString& other : accounts) {
        // With an empty account nothing is skipped, and the sessions of all stored accounts are
        // returned.
        if (other == account)
            continue;
        const QHash<QString, LoggedSpan> spans = spansOf(settings.value(accountKey(other, spansName)));
        for (auto it = spans.cbegin(); it != spans.cend(); ++it)
            sessionIds.insert(it.key());
        // A burst being logged has no span of its own yet, so its intent is what holds the
        // session. An intent with its project cleared still counts by its session id.
        for (const BurstIntent& intent : intentsOf(settings.value(accountKey(other, intentsName))))
            sessionIds.insert(intent.sessionId);
    }
    return sessionIds;
}

void adoptMachineRecords(const QString& account, const QSet<QString>& projectIds)
{
    if (account.isEmpty())
        return;
    QSettings settings = UserDefaults::open();
    settings.sync();
    const QStringList machineKeys{machineMappingsKey, machineProcessedKey, machineSpansKey,
                                  machineAwaitedKey};
    // Once no per-machine key is left, later calls end here without writing. This is why emptied
    // records are removed below rather than stored empty.
    if (std::none_of(machineKeys.cbegin(), machineKeys.cend(),
                     [&settings](const QString& key) { return settings.contains(key); }))
        return;

    QHash<QString, QString> machineMappings = mappingsOf(settings.value(machineMappingsKey));
    QHash<QString, QString> mappings = mappingsOf(settings.value(accountKey(account, mappingsName)));
    // Moves entries while filtering: returning true takes the entry out of the machine's copy.
    // With projects {p1}, a folder mapped to p1 moves, while one mapped to p2 stays behind for
    // another account.
    machineMappings.removeIf([&](const QHash<QString, QString>::iterator& it) {
        if (!projectIds.contains(it.value()))
            return false;
        // A mapping the account already has wins; the machine's entry for that folder is then
        // dropped.
        if (!mappings.contains(it.key()))
            mappings.insert(it.key(), it.value());
        return true;
    });

    // Sessions logged by hand waited for their last burst: their project was chosen.
    QSet<QString> machineAwaited = setOf(settings.value(machineAwaitedKey));
    QSet<QString> awaited = setOf(settings.value(accountKey(account, awaitedName)));
    QHash<QString, LoggedSpan> machineSpans = spansOf(settings.value(machineSpansKey));
    QHash<QString, LoggedSpan> spans = spansOf(settings.value(accountKey(account, spansName)));
    // A span without a project goes to whichever account comes first; one that names a project
    // outside `projectIds` stays.
    machineSpans.removeIf([&](const QHash<QString, LoggedSpan>::iterator& it) {
        if (!it->projectId.isEmpty() && !projectIds.contains(it->projectId))
            return false;
        LoggedSpan span = *it;
        // remove() returns whether the id was in the set, so this one call both sets the flag and
        // takes the id out of what will be left waiting.
        span.chosen = machineAwaited.remove(it.key());
        if (span.chosen)
            awaited.insert(it.key());
        // The account's own span for the session is kept over the machine's, which leaves the
        // machine's record either way.
        if (!spans.contains(it.key()))
            spans.insert(it.key(), span);
        return true;
    });

    // These keys name no project to sort them by, so the whole set joins the account's and the
    // machine's key is removed unconditionally below.
    QSet<QString> processed = setOf(settings.value(accountKey(account, processedName)));
    processed.unite(setOf(settings.value(machineProcessedKey)));

    const auto putOrRemove = [&settings](const QString& key, bool empty, const QVariant& value) {
        if (empty)
            settings.remove(key);
        else
            settings.setValue(key, value);
    };
    // Up to here only copies in memory were changed; the stored values are replaced from this
    // point on.
    settings.setValue(accountKey(account, mappingsName), mapOf(mappings));
    settings.setValue(accountKey(account, spansName), storedSpans(spans));
    settings.setValue(accountKey(account, awaitedName), listOf(awaited));
    settings.setValue(accountKey(account, processedName), listOf(processed));
    putOrRemove(machineMappingsKey, machineMappings.isEmpty(), mapOf(machineMappings));
    putOrRemove(machineSpansKey, machineSpans.isEmpty(), storedSpans(machineSpans));
    // What waits of another account's sessions goes with them.
    putOrRemove(machineAwaitedKey, machineAwaited.isEmpty(), listOf(machineAwaited));
    settings.remove(machineProcessedKey);
    // One write: the records move whole, never both kept nor lost.
    settings.sync();
}

// Folder mappings and burst intents stay: a burst whose logging was interrupted can still be
// finished under its ids. The per-machine records are not touched either.
void forgetLogged(const QString& account)
{
    if (account.isEmpty())
        return;
    QSettings settings = UserDefaults::open();
    settings.remove(accountKey(account, processedName));
    settings.remove(accountKey(account, spansName));
    settings.remove(accountKey(account, awaitedName));
    settings.sync();
}

} // namespace TrackingSettings
