/*
 * Sets up a push button whose checked state is its selection.
 */
#include "PillButton.h"

#include "Accessibility.h"
#include "ButtonStyles.h"

PillButton::PillButton(const QString& text, bool selected, QWidget* parent) : QPushButton(text, parent)
{
    Accessibility::install();
    // Must precede setChecked(), which does nothing on an uncheckable button.
    setCheckable(true);
    setChecked(selected);
    PillButtonStyle::apply(this);
}

#include "moc_PillButton.cpp"
