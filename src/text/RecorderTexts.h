#pragma once

#include "text/TextTable.h"

#include <QString>

// The recorder screens' own texts beyond the general ones: the questions
// before a recording, its transcription or its kept audio is thrown away,
// and the choices for audio kept after a failed transcription.
QString recorderText(const QString& key, const QString& lang);
const LanguageTables& recorderLocales();
