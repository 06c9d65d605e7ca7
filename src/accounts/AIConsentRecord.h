#pragma once

#include "records/RawEnum.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// A user's decision about sending data to AI services.
enum class AIConsentState { unknown, granted, declined };

template <>
struct RawValues<AIConsentState>
{
    static constexpr std::array table{
        std::pair{AIConsentState::unknown, "unknown"},
        std::pair{AIConsentState::granted, "granted"},
        std::pair{AIConsentState::declined, "declined"},
    };
};

// The AI consent that a user gave or refused on this machine, kept as JSON
// text in the user defaults under "vornelo.aiConsent." followed by the user
// id, one record per user. It is the working copy of the decision; the
// profile's onboarding object carries grants to the user's other machines.
struct AIConsentRecord
{
    AIConsentState state = AIConsentState::unknown;
    // When the decision was made (ISO 8601 with milliseconds, UTC), or the
    // backend's own text for a grant taken over from it.
    std::optional<QString> at;
    // The backend reflects the record, or there is nothing to send.
    bool synced = false;
    // Written by a withdrawal.
    std::optional<bool> withdrawn;

    bool operator==(const AIConsentRecord&) const = default;

    bool isGrant() const { return state == AIConsentState::granted; }
    bool isWithdrawal() const { return withdrawn == true; }
    bool isPendingGrant() const { return isGrant() && !synced; }
    bool isPendingWithdrawal() const { return isWithdrawal() && !synced; }

    static QString settingsKey(const QString& userId);

    // The user's record; none when there is none, when it does not decode or
    // when its state is unknown.
    static std::optional<AIConsentRecord> read(const QString& userId);
    // Stores the record; a record that cannot be encoded is not stored.
    static void write(const AIConsentRecord& record, const QString& userId);
    // Removes the user's record and tells AIConsentRecordEvents; nothing
    // else happens when there is none.
    static void forget(const QString& userId);

    // The stored text, and the record read back from it.
    QString toText() const;
    static std::optional<AIConsentRecord> fromText(const QString& text);
};

// Announces removed records, so that the consent store in memory lets go of
// a user whose account was deleted. Main thread only.
class AIConsentRecordEvents : public QObject
{
    Q_OBJECT

public:
    static AIConsentRecordEvents& shared();

signals:
    void forgotten(const QString& userId);

private:
    AIConsentRecordEvents() = default;
};
