#pragma once

#include <functional>

class QWidget;

// Keeps a widget in step with the light or dark appearance: repaints it on
// every change, after running `restyle` (for palettes and other state derived
// from theme colours). `restyle` also runs once at once.
void followAppearance(QWidget* widget, std::function<void()> restyle = {});
