#pragma once

#include "text/TextTable.h"

#include <QString>

// The review of an AI draft before it is created: what exists, what is made
// and with which values, and on which task time goes. Placeholders:
// "{name}", "{time}", "{task}", "{project}".
QString draftReviewText(const QString& key, const QString& lang);
const LanguageTables& draftReviewLocales();
