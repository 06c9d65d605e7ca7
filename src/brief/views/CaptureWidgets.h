#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The small pieces the capture sheet and the meeting recorder draw alike.
namespace CaptureWidgets {

// Text from the user, the AI or the server: always plain, never markup.
QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false);
// An 11-point semibold upper-case caption in the muted colour.
QLabel* caption(const QString& text);
// A pill with a count in bold 10 points on the recessed surface.
QLabel* countBadge(const QString& text);
// A ghost-style button with a symbol; its accessible name is its text.
QPushButton* ghostButton(const QString& text, SymbolName symbol);
// A tinted card with the warning triangle and one line of text; `name` is its accessible name.
QWidget* warningBanner(const QString& text, const QString& name);

// Empties a layout that is rebuilt, nested layouts included. Its widgets go
// later: one of them may be the button whose click got us here.
void clear(QLayout* layout);

} // namespace CaptureWidgets
