#pragma once

#include "platform/hotkey/GlobalHotkey.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the About sheet states: the program's version with its build number,
// whether the system-wide hot key works, and where the product's site is.
namespace AboutFacts {

// "Version 0.1.0 (12)" in the language; a missing or empty value shows as "?".
QString versionText(const QString& lang, const std::optional<QString>& version,
                    const std::optional<QString>& build);

// The version and build number this program was built as.
std::optional<QString> programVersion();
std::optional<QString> programBuild();

// One sentence on Ctrl+Alt+Space: that it works, or why it does not.
QString hotkeyText(GlobalHotkey::Status status, const QString& lang);

// The product's home page.
QUrl siteUrl();

} // namespace AboutFacts
