#include "accounts/AIConsentRecord.h"

#include "records/UserDefaults.h"

namespace AIConsentRecord {

QString settingsKey(const QString& userId)
{
    return QStringLiteral("vornelo.aiConsent.") + userId;
}

void forget(const QString& userId)
{
    UserDefaults::open().remove(settingsKey(userId));
}

} // namespace AIConsentRecord
