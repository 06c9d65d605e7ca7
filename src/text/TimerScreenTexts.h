#pragma once

#include "text/TextTable.h"

#include <QString>

// The timer's own windows: the tray and its menu bar window, the floating
// widget, the task switcher, the quick-task composer and the sticky bar over
// the main window. English and Dutch, read like the other feature tables.
// Placeholders: "{task}", "{query}", filled with TextFill::braces. The menu
// bar window's idle line "menuIdle" reads "Geen timer actief" in English too.
QString timerScreenText(const QString& key, const QString& lang);
const LanguageTables& timerScreenLocales();
