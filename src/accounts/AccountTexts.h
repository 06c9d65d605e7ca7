#pragma once

#include "ui/text/TextTable.h"

#include <QString>

// The texts of team invitations by key and language code, with the common
// fallback (English, then the key). "{email}" comes back unfilled: use
// TextFill::braces. Pass the language as Loc::currentCode().
QString accountText(const QString& key, const QString& lang);

const LanguageTables& accountLocales();
