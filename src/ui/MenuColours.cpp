/*
 * Puts the theme's colours into a menu's own palette, from a callback handed to
 * followAppearance().
 */
#include "ui/MenuColours.h"

#include "ui/ThemeFollower.h"

#include <QPalette>
#include <QWidget>

void followMenuColours(QWidget* menu, const ThemeColor& ground)
{
    // The callback holds the ThemeColor itself, not a colour read from it, so each run asks for
    // the colour anew.
    followAppearance(menu, [menu, ground] {
        QPalette palette = menu->palette();
        for (const QPalette::ColorRole back : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(back, ground());
        for (const QPalette::ColorRole ink : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(ink, Theme::textPrimary());
            // Has to follow the line above, which writes the disabled group as well.
            palette.setColor(QPalette::Disabled, ink, Theme::textFaint());
        }
        palette.setColor(QPalette::Highlight, Theme::highlight());
        palette.setColor(QPalette::HighlightedText, Theme::textPrimary());
        menu->setPalette(palette);
    });
}
