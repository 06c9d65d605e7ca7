#pragma once

class QWidget;

// A line one point high across its layout, in the divider colour of the
// appearance shown.
QWidget* dividerLine(QWidget* parent = nullptr);
