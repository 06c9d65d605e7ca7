#pragma once

#include "text/TextTable.h"

#include <QString>

// The labels of the task board's rows and of its bulk-action bar, keyed by
// camel-case names ("tagHigh", "bulkMove"). Read like the other feature
// tables: the language, else English, else the key. Placeholders: "{date}"
// and "{n}", filled with TextFill::braces.
QString taskBoardText(const QString& key, const QString& lang);
const LanguageTables& taskBoardLocales();

// The labels of the panel that edits one time entry ("adjustTime",
// "quickDurations"). No placeholders.
QString entryEditorText(const QString& key, const QString& lang);
const LanguageTables& entryEditorLocales();

// The inspector's weekly recap card: its button and the recap written from
// the facts alone. Placeholders: "{time}", "{days}", "{before}", "{project}",
// filled with TextFill::braces.
QString inspectorRecapText(const QString& key, const QString& lang);
const LanguageTables& inspectorRecapLocales();
