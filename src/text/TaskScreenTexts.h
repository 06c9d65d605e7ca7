#pragma once

#include "text/TextTable.h"

#include <QString>

// The task screens: the welcome screen, the task list with its row menu and
// quick-add bar, the task editor sheet, and the task detail view with its
// header, fields, figures, time entries, long entries, assignees and steps.
// English and Dutch, read like the other feature tables. Placeholders:
// "{currency}", "{name}", "{email}", "{title}", "{median}", "{times}",
// "{entry}", "{n}", filled with TextFill::braces. "dueDate", "whoWorkedOnThis"
// and the row menu's "invoice..." texts read in Dutch in English too.
QString taskScreenText(const QString& key, const QString& lang);
const LanguageTables& taskScreenLocales();
