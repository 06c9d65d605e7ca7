#pragma once

#include "text/TextTable.h"

#include <QString>

// Why a request to a provider reached with the user's own key (OpenAI,
// Gemini) failed. English and Dutch, read like the other feature tables.
// Placeholders: "{provider}", "{status}", "{text}", filled with TextFill::braces.
QString providerErrorText(const QString& key, const QString& lang);
const LanguageTables& providerErrorLocales();
