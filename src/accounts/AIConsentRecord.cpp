#include "accounts/AIConsentRecord.h"

#include <QSettings>

namespace AIConsentRecord {

QString settingsKey(const QString& userId)
{
    return QStringLiteral("vornelo.aiConsent.") + userId;
}

void forget(const QString& userId)
{
    QSettings(QStringLiteral("ostrivagen"), QStringLiteral("vornelo")).remove(settingsKey(userId));
}

} // namespace AIConsentRecord
