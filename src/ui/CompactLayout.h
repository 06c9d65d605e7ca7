#pragma once

class QWidget;

// A flag a container sets for the widgets inside it; a widget reads the value
// of its nearest ancestor (itself included) that set one, false when none did.
bool isCompactLayout(const QWidget* widget);
void setCompactLayout(QWidget* container, bool compact);
