#pragma once

#include "composer/Composition.h"
#include "pricing/Vat.h"
#include "store/InvoiceDraft.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;
class ThemeColor;

// What every pane of the composer shows, computed once per change.
struct ComposerFrame
{
    Composition::Result composition;
    InvoiceDraft draft;
    Earnings::VatResult vat;
    QString currency;
    QString lang;
};

// Small pieces the composer's panes share.
namespace ComposerWidgets {

// A text of the composer's table in the current language.
QString text(const char* key);
// A text of the general table in the current language.
QString general(const char* key);
// A label that shows its text as plain text.
QLabel* label(const QString& content, qreal size, int weight, const ThemeColor& color);
// An upper-cased small title: 10 points, heavy, spaced.
QLabel* sectionLabel(const QString& content);
// A plain text button in the deep primary colour.
QPushButton* linkButton(const QString& content);

} // namespace ComposerWidgets
