#pragma once

#include "text/TextTable.h"

#include <QString>

// The recorder screens' own texts beyond the general ones: the question
// before a running recording is thrown away, and the choices for audio kept
// after a failed transcription.
QString recorderText(const QString& key, const QString& lang);
const LanguageTables& recorderLocales();
