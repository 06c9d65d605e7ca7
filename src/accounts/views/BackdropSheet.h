#pragma once

#include "platform/icons/Symbols.h"

#include <QSize>

class QDialog;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

// The scrolling body of a sheet on the moving backdrop: `content` on the warm
// surface colour of the appearance, with the backdrop over that ground and
// under its other children.
QScrollArea* backdropScrollBody(QWidget* content);

// Makes `sheet` a sheet of the fixed `size`, titled and named `title`: the
// header with `symbol`, the title, `headerExtra` and a Close button that
// rejects the dialog, over a scrolling column on the moving backdrop (20
// around, 13 between items), returned for the sheet's content. A Return no
// control takes runs the sheet's main action or nothing (SheetReturnKey).
QVBoxLayout* backdropSheet(QDialog* sheet, QSize size, SymbolName symbol, const QString& title,
                           QWidget* headerExtra = nullptr);
