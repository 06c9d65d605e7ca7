#pragma once

#include <QString>

#include <optional>

// Small secret texts (tokens, the remembered password and accounts, AI
// provider keys) in the desktop's Secret Service, one item per name under the
// service "com.ostrivagen.quelmarintijdlijst". Nothing is kept in memory and
// nothing is ever written in the clear: without a Secret Service, reads give
// none and writes fail. Secrets never reach the log.
namespace Keychain {

// The text stored under `name`; none when there is no such item, the
// service cannot be reached, or the stored bytes are not UTF-8.
std::optional<QString> get(const QString& name);

// Stores `value` under `name`, replacing the stored value in place, so a
// failed write leaves the previous value as it was. An empty text is stored
// as such. False, with a log line naming the item and the cause, when the
// value could not be stored.
bool set(const QString& name, const QString& value);

// Deletes the item stored under `name`; nothing happens when there is none.
void remove(const QString& name);

} // namespace Keychain
