#pragma once

#include "text/TextTable.h"

#include <QString>

// The fixed English texts of recording and transcription: the recorder's
// warnings and errors, the transcription errors and the speaker names,
// keyed by camel-case names. They are the same in every interface language,
// so the table holds English only; "{locale}" and "{reason}" are filled with
// TextFill::braces.
QString transcriptionText(const QString& key);
const LanguageTables& transcriptionLocales();
