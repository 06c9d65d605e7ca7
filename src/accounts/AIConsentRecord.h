#pragma once

#include <QString>

// The AI consent that a user gave on this machine, kept in the user defaults
// under "vornelo.aiConsent." followed by the user id.
namespace AIConsentRecord {

QString settingsKey(const QString& userId);

// Removes the user's local consent record; nothing happens when there is none.
void forget(const QString& userId);

} // namespace AIConsentRecord
