#pragma once

#include "text/TextTable.h"

#include <QString>

// The self-updater's texts: its messages, the version row, the progress block
// and the version history. They are the same in every interface language, in
// the mix of Dutch and English the updater has always shown, but for the
// version row's English words, which Dutch has in Dutch; the update notice
// of the sign-in screen follows the language and lives in the account screens'
// table. Placeholders: "{version}", "{build}", "{n}", "{name}", "{folder}",
// "{reason}".
QString updaterText(const QString& key, const QString& lang);
const LanguageTables& updaterLocales();
