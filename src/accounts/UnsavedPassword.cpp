/*
 * Keeps a flag in the settings that is set while a password is being saved and removed once that
 * is settled.
 */
#include "accounts/UnsavedPassword.h"

#include "records/UserDefaults.h"

namespace {

const QString unsavedPasswordKey = QStringLiteral("vornelo.passwordSaving");

} // namespace

namespace UnsavedPassword {

void saving()
{
    QSettings settings = UserDefaults::open();
    settings.setValue(unsavedPasswordKey, true);
    // On disk before the program can end.
    settings.sync();
}

void settled()
{
    QSettings settings = UserDefaults::open();
    // With no flag set there is nothing to remove, and the write to disk is spared.
    if (!settings.contains(unsavedPasswordKey))
        return;
    settings.remove(unsavedPasswordKey);
    settings.sync();
}

bool wasLeft()
{
    return UserDefaults::open().value(unsavedPasswordKey, false).toBool();
}

} // namespace UnsavedPassword
