#pragma once

#include "ui/Theme.h"

class QWidget;

// Keeps a menu bar or a menu in the theme's colours, light or dark: the text
// colour on `ground`, the entry being opened or chosen on the highlight, and
// entries that are off faint. A menu opens as a window of its own, which takes
// no colours from the window it belongs to, so each menu is given them itself.
void followMenuColours(QWidget* menu, const ThemeColor& ground);
