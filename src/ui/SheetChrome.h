#pragma once

#include "Theme.h"
#include "platform/icons/Symbols.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame shared by the main window's full-height sheets: a header bar with
// the sheet's symbol and title, its buttons and a Close button; a hero of a
// round gradient badge, a title and a subtitle; and the title row of a card.
namespace SheetChrome {

// Makes `sheet` a modal sheet of the fixed `size`, titled and named `title`,
// on the background colour of the appearance, where a Return no control takes
// runs the sheet's main action or nothing (SheetReturnKey). Returns its
// column, without margins or spacing, for the header, the body and the
// footer. On a screen too small for the sheet, the column scrolls as a whole.
QVBoxLayout* frame(QDialog* sheet, const QString& title, QSize size);

// An empty bar on the surface colour with a divider line at its bottom, for a
// layout of the caller's.
QWidget* bar();

// The bar on the surface colour with a divider line at its bottom. `buttons`
// go before Close, whose click is connected to `onClose`.
QWidget* header(SymbolName symbol, const QString& title, const QList<QPushButton*>& buttons,
                QPushButton** close = nullptr);

// The 56-point gradient circle with a white symbol, a 21-point title and a
// muted subtitle at most `subtitleWidth` wide.
QWidget* hero(SymbolName symbol, const QString& title, QLabel* subtitle, int subtitleWidth = 420);

// The sheet's scrolling body around `content`: no frame, the vertical bar
// always shown and no horizontal one.
QScrollArea* scrollBody(QWidget* content);

// A card's title row: the symbol in the primary colour and the title in muted capitals.
QWidget* cardTitle(SymbolName symbol, const QString& title);

// A label in the design's font and a theme colour.
QLabel* text(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false);

// A ghost button showing only a symbol, named for assistive technology.
QPushButton* symbolButton(SymbolName symbol, const QString& accessibleName);

} // namespace SheetChrome
