#pragma once

#include "Theme.h"

class QLabel;

// Gives a label the design's font and a theme colour that follows the appearance.
void applyTextStyle(QLabel* label, const QFont& font, const ThemeColor& color);
