#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Small secret texts (tokens, the remembered password and accounts, AI
// provider keys) in the desktop's Secret Service, one item per name under the
// service "com.ostrivagen.quelmarintijdlijst". Nothing is kept in memory and
// nothing is ever written in the clear: without a Secret Service, reads give
// none and writes fail. Secrets never reach the log.
//
// The Secret Service may take its time (it asks the user to unlock the
// keyring, or to make one the first time), so every call runs on the
// keychain's own thread and the caller awaits it: the window's thread never
// waits. The calls run one at a time in the order they were made, so a read
// sees every write made before it, awaited or not. A write whose outcome does
// not matter may be started without awaiting it. A call the service leaves
// unanswered until the bus gives up on it (25 s; the environment variable
// VORNELO_KEYCHAIN_TIMEOUT_MS sets another time in milliseconds) is made again until the
// service answers, and the calls made meanwhile wait for it and then run: no
// write or delete is dropped because an earlier call was slow. A write or
// delete of an item made while an earlier one of that item still waits takes
// its place: the item ends as the last call asked, and each caller is told
// that outcome. At the end of the program the calls still asked are made, but
// a service that holds its answer is waited for two seconds or so at most.
// A locked keyring is unlocked when a call needs it, which the Secret Service
// asks the user; when the user declines, no later call of the run asks again
// and each fails at once.
namespace Keychain {

// The text stored under `name`; none when there is no such item, the
// service cannot be reached, or the stored bytes are not UTF-8.
QCoro::Task<std::optional<QString>> get(QString name);

// A read that tells an item that is not there from one that could not be read.
struct Read
{
    // The stored text; none when there is no such item or it could not be read.
    std::optional<QString> text;
    // The keyring could not be asked (no Secret Service, its unlock declined,
    // the lookup failed) or the stored bytes are not UTF-8: an item may be
    // there all the same.
    bool unreadable = false;
};
QCoro::Task<Read> read(QString name);

// Stores `value` under `name`, replacing the stored value in place, so a
// failed write leaves the previous value as it was. An empty text is stored
// as such. False, with a log line naming the item and the cause, when the
// value could not be stored.
QCoro::Task<bool> set(QString name, QString value);

// How a delete ended.
enum class Removal {
    // The item is gone, or there was none.
    removed,
    // No Secret Service can be reached (no session bus, or none on it that
    // provides one): there is no keyring that could hold the item.
    noService,
    // The keyring is there but the item may still be in it: it stays locked
    // (its unlock was declined) or the delete failed.
    failed,
};

// Deletes the item stored under `name`; nothing happens when there is none.
// Unless removed, a log line says why.
QCoro::Task<Removal> remove(QString name);

} // namespace Keychain
