/*
 * Parses the JSON that describes a published release and derives change lists from it. Decoding is
 * all or nothing: a missing required field or a wrongly typed known field gives no manifest, while
 * unknown keys are ignored. The two list methods work on the decoded data, preferring the history
 * and falling back to the release's own notes when the history is absent or empty.
 */
#include "updater/UpdateManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Only the type is checked, so an empty string passes as present.
std::optional<QString> requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A JSON number without a fraction that fits a signed 64-bit integer.
std::optional<qint64> requiredInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bounds lie just inside the signed 64-bit limit of about 9.22e18, which keeps the cast
    // below defined. 412.0 is accepted as 412, while 412.5 is refused because trunc changes it.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9.2e18 || number > 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// Absent and null give an empty optional; any other type fails the manifest.
bool optionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    // An absent key reads as undefined. In that case and for null, `out` is left as it was.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<UpdateManifest::Change> decodeChange(const QJsonValue& entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    const auto version = requiredText(object, u"version"_s);
    const auto build = requiredInteger(object, u"build"_s);
    const auto notes = requiredText(object, u"notes"_s);
    if (!version || !build || !notes)
        return std::nullopt;
    return UpdateManifest::Change{*version, *build, *notes};
}

// Takes its own copy to sort, so the manifest's order is untouched. The stable sort keeps entries
// with equal builds in the order they were listed.
QList<UpdateManifest::Change> highestFirst(QList<UpdateManifest::Change> changes)
{
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const UpdateManifest::Change& a, const UpdateManifest::Change& b) { return a.build > b.build; });
    return changes;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A document whose top level is an array is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto version = requiredText(object, u"version"_s);
    const auto build = requiredInteger(object, u"build"_s);
    const auto url = requiredText(object, u"url"_s);
    if (!version || !build || !url)
        return std::nullopt;
    UpdateManifest manifest;
    manifest.version = *version;
    manifest.build = *build;
    manifest.url = *url;
    if (!optionalText(object, u"notes"_s, manifest.notes) ||
        !optionalText(object, u"sha256"_s, manifest.sha256))
        return std::nullopt;
    const QJsonValue history = object.value(u"history"_s);
    if (history.isArray()) {
        QList<Change> changes;
        for (const QJsonValue& entry : history.toArray()) {
            const auto change = decodeChange(entry);
            // One malformed entry fails the whole manifest instead of being dropped from the list.
            if (!change)
                return std::nullopt;
            changes.append(*change);
        }
        // An empty array is stored as a present but empty list; the list methods treat it like an
        // absent one.
        manifest.history = changes;
    } else if (!history.isUndefined() && !history.isNull()) {
        return std::nullopt;
    }
    return manifest;
}

QList<UpdateManifest::Change> UpdateManifest::changelog(qint64 runningBuild) const
{
    // Once there is a history, it alone decides. With build 410 running, entries 409, 411 and 412
    // give 412, 411; if none is newer the result is empty, even when `notes` has text.
    if (history && !history->isEmpty()) {
        QList<Change> newer;
        std::copy_if(history->begin(), history->end(), std::back_inserter(newer),
                     [runningBuild](const Change& change) { return change.build > runningBuild; });
        return highestFirst(newer);
    }
    // The fallback does not compare builds: the notes are returned whatever `runningBuild` is, as
    // a single change carrying the manifest's own version and build.
    if (notes && !notes->isEmpty())
        return {Change{version, build, *notes}};
    return {};
}

QList<UpdateManifest::Change> UpdateManifest::fullHistory() const
{
    // Unlike changelog(), this keeps the entries up to and including the running build.
    if (history && !history->isEmpty())
        return highestFirst(*history);
    if (notes && !notes->isEmpty())
        return {Change{version, build, *notes}};
    return {};
}
