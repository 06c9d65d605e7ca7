#pragma once

#include <QString>

class QLabel;
class QWidget;

// The small caption above a form control: the label in capitals, 10-point
// medium, muted, 4 points above the control. Returns the column holding
// both; the control gets the label as its accessible name when it has none.
QWidget* qelFieldLabel(const QString& label, QWidget* control);

// The caption alone, as qelFieldLabel() draws it.
QLabel* fieldCaption(const QString& label);
