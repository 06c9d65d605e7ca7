#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QFont>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QWidget;

// Pieces shared by the sessions page and the tracking sheet.
namespace SessionViewKit {

// A feature text in the interface language.
QString text(const QString& key);
// A feature text with its placeholders filled.
QString text(const QString& key, const QHash<QString, QString>& values);

// A small caption over a larger value; the value label is named after the caption.
QWidget* stat(const QString& caption, const QString& value, const ThemeColor& color);
// A short vertical divider between statistics.
QWidget* statDivider();
// A working folder on one line, shortened to "~" under the home folder and
// in its middle where it does not fit, with the whole path as its tooltip.
QLabel* folderPath(const QString& cwd, const QFont& font, const ThemeColor& color);
// A borderless button with a symbol and a title that opens `menu` (owned by the button).
QPushButton* menuButton(SymbolName symbol, const QString& title, const QString& accessibleName, QMenu* menu);

} // namespace SessionViewKit
