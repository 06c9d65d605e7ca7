#pragma once

// The provider in the data tables of the AI tests. The test files of a folder are compiled
// together, so a metatype they share is declared once, here.
#include "ai/AIProviderOptions.h"

#include <QMetaType>

Q_DECLARE_METATYPE(AIProvider)
