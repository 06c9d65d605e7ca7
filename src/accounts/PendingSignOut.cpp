/*
 * Keeps a three-list record of unfinished sign-out work in one settings group. A change loads the
 * whole record with stored(), edits it in memory and hands it to storeRecord(), which rewrites the
 * group. add() puts entries in; the functions after it take entries out as the keychain work is
 * confirmed or an account returns. No copy is held between calls, so the settings are the only
 * state.
 */
#include "accounts/PendingSignOut.h"

#include "accounts/KeychainItems.h"
#include "records/UserDefaults.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcPendingSignOut, "com.ostrivagen.vornelo.accounts")

const QString pendingSignOutGroup = QStringLiteral("vornelo.pendingSignOut");
const QString pendingItemsKey = QStringLiteral("items");
const QString pendingUnlistedKey = QStringLiteral("unlisted");
const QString pendingSignedOutKey = QStringLiteral("signedOut");

bool storeRecord(const PendingSignOut::Record& record)
{
    QSettings settings = UserDefaults::open();
    // The old group goes first, so an empty record leaves no keys behind and a later stored()
    // reads three empty lists.
    settings.remove(pendingSignOutGroup);
    if (!record.isEmpty()) {
        settings.beginGroup(pendingSignOutGroup);
        settings.setValue(pendingItemsKey, record.items);
        settings.setValue(pendingUnlistedKey, record.unlisted);
        settings.setValue(pendingSignedOutKey, record.signedOut);
        settings.endGroup();
    }
    // On disk before the program can end.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcPendingSignOut) << "The sign-out's record could not be written to" << settings.fileName();
    return false;
}

void appendOnce(QStringList& list, const QString& value)
{
    if (!list.contains(value))
        list.append(value);
}

} // namespace

namespace PendingSignOut {

Record stored()
{
    QSettings settings = UserDefaults::open();
    settings.beginGroup(pendingSignOutGroup);
    return Record{settings.value(pendingItemsKey).toStringList(),
                  settings.value(pendingUnlistedKey).toStringList(),
                  settings.value(pendingSignedOutKey).toStringList()};
}

bool add(const std::optional<QString>& userId, const QStringList& items)
{
    // New entries are merged into what an earlier sign-out left, so its unfinished work is not
    // lost.
    Record record = stored();
    for (const QString& item : items)
        appendOnce(record.items, item);
    if (userId) {
        appendOnce(record.unlisted, *userId);
        appendOnce(record.signedOut, *userId);
    }
    return storeRecord(record);
}

void itemRemoved(const QString& item)
{
    Record record = stored();
    if (!record.items.removeAll(item))
        return;
    if (item == KeychainItems::session())
        record.signedOut.clear();
    storeRecord(record);
}

void listStored(const QStringList& listed)
{
    Record record = stored();
    // removeIf returns how many ids it dropped, and 0 means there is nothing to write. With
    // unlisted {a, b} and listed {b, c}, a is dropped and b stays pending.
    if (!record.unlisted.removeIf([&](const QString& id) { return !listed.contains(id); }))
        return;
    storeRecord(record);
}

void rememberedAgain(const QString& userId)
{
    Record record = stored();
    const qsizetype unlisted = record.unlisted.removeAll(userId);
    const qsizetype signedOut = record.signedOut.removeAll(userId);
    if (unlisted == 0 && signedOut == 0)
        return;
    storeRecord(record);
}

} // namespace PendingSignOut
