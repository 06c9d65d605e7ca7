/*
 * Keeps each user's AI consent as one JSON text in the user defaults and reads it back strictly:
 * text that does not fit the expected shape counts as no record. Reading and writing both go
 * through the same key and the same text format, so a change to one side needs the other. Removing
 * a record is also announced by a signal.
 */
#include "accounts/AIConsentRecord.h"

#include "records/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString AIConsentRecord::settingsKey(const QString& userId)
{
    return u"vornelo.aiConsent."_s + userId;
}

std::optional<AIConsentRecord> AIConsentRecord::read(const QString& userId)
{
    const QVariant stored = UserDefaults::open().value(settingsKey(userId));
    // A key that was never written gives an invalid variant, so this covers a missing record as
    // well as one of another type.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return fromText(stored.toString());
}

void AIConsentRecord::write(const AIConsentRecord& record, const QString& userId)
{
    UserDefaults::open().setValue(settingsKey(userId), record.toText());
}

void AIConsentRecord::forget(const QString& userId)
{
    UserDefaults::open().remove(settingsKey(userId));
    // Sent after the removal, and also when no record was stored.
    emit AIConsentRecordEvents::shared().forgotten(userId);
}

QString AIConsentRecord::toText() const
{
    QJsonObject object{{u"state"_s, toRaw(state)}, {u"synced"_s, synced}};
    // Optional fields are left out instead of written as null; fromText accepts both.
    if (at)
        object.insert(u"at"_s, *at);
    if (withdrawn)
        object.insert(u"withdrawn"_s, *withdrawn);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<AIConsentRecord> AIConsentRecord::fromText(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue state = object.value(u"state"_s);
    const QJsonValue synced = object.value(u"synced"_s);
    const QJsonValue at = object.value(u"at"_s);
    const QJsonValue withdrawn = object.value(u"withdrawn"_s);
    if (!state.isString() || !synced.isBool())
        return std::nullopt;
    // Missing and null both mean "not set", but another wrong type, such as a number in "at",
    // rejects the whole record.
    if (!(at.isUndefined() || at.isNull() || at.isString()) ||
        !(withdrawn.isUndefined() || withdrawn.isNull() || withdrawn.isBool()))
        return std::nullopt;

    AIConsentRecord record;
    const std::optional<AIConsentState> decoded = fromRaw<AIConsentState>(state.toString());
    // A stored "unknown" is no decision, so it reads as no record.
    if (!decoded || *decoded == AIConsentState::unknown)
        return std::nullopt;
    record.state = *decoded;
    record.synced = synced.toBool();
    if (at.isString())
        record.at = at.toString();
    if (withdrawn.isBool())
        record.withdrawn = withdrawn.toBool();
    return record;
}

AIConsentRecordEvents& AIConsentRecordEvents::shared()
{
    // Owned by the application object, so the first call has to come after that object exists.
    static AIConsentRecordEvents* events = [] {
        auto* made = new AIConsentRecordEvents;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *events;
}

#include "moc_AIConsentRecord.cpp"
