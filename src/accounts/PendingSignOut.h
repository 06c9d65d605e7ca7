#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a sign-out still has to take out of the keychain, kept in the settings
// from the moment the user signs out until the keychain confirmed it: so a
// sign-out holds across a quit, a crash or a keyring that does not answer
// (or is not there yet), and the next launch finishes it before it restores
// anything. It holds no secret: the names of the keychain items and the ids
// of the accounts signed out of. Every change is read from and written to the settings at once.
namespace PendingSignOut {

struct Record
{
    // The keychain items still to remove.
    QStringList items;
    // The accounts whose entries are still to leave the stored remembered list.
    QStringList unlisted;
    // The accounts signed out of whose session may still be in the keychain.
    QStringList signedOut;

    bool isEmpty() const { return items.isEmpty() && unlisted.isEmpty() && signedOut.isEmpty(); }
};

Record stored();

// The user signs out of `userId` (none: a session without a known id), and
// `items` are to go. False when the settings could not be written.
bool add(const std::optional<QString>& userId, const QStringList& items);
// The keychain confirmed that `item` is gone. With the session's item, the
// sessions signed out of are gone too.
void itemRemoved(const QString& item);
// The keychain stored the remembered list with the accounts `listed` and no others.
void listStored(const QStringList& listed);
// The account signed in again and is remembered: its entry stays listed, and
// the session kept for it is its new one.
void rememberedAgain(const QString& userId);

} // namespace PendingSignOut
