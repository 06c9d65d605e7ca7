#pragma once

#include "text/TextTable.h"

#include <QString>

// The texts of trips and travel charging, of trips on invoices and of the
// company and address search, keyed by camel-case names ("travelCosts",
// "companySearch"). Read like the other feature tables: the language, else
// English, else the key, with placeholders unfilled ("{km}", "{n}",
// "{source}"); fill them with TextFill::braces.
QString tripText(const QString& key, const QString& lang);
const LanguageTables& tripLocales();
