#pragma once

class QWidget;

// Shows the pointing hand while the mouse is over the widget. Qt restores the
// previous cursor when the mouse leaves or the widget goes away.
QWidget* pointerCursor(QWidget* widget);
