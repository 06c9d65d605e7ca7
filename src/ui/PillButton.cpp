#include "PillButton.h"

#include "ButtonStyles.h"

PillButton::PillButton(const QString& text, bool selected, QWidget* parent) : QPushButton(text, parent)
{
    setCheckable(true);
    setChecked(selected);
    PillButtonStyle::apply(this);
}
