/*
 * Sets a label's font once and its text colours through followAppearance, calling `color` again on
 * each run so that the palette matches the current scheme.
 */
#include "ThemedText.h"

#include "ThemeFollower.h"

#include <QLabel>

void applyTextStyle(QLabel* label, const QFont& font, const ThemeColor& color)
{
    label->setFont(font);
    followAppearance(label, [label, color] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color());
        palette.setColor(QPalette::Text, color());
        label->setPalette(palette);
    });
}
