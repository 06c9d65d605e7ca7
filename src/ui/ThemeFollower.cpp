/*
 * Runs the restyle callback once, then ties it and a repaint to the shared appearance signal until
 * the widget is destroyed.
 */
#include "ThemeFollower.h"

#include "platform/appearance/Appearance.h"

#include <QWidget>

void followAppearance(QWidget* widget, std::function<void()> restyle)
{
    if (restyle) {
        restyle();
    }
    // The widget is also the connection's context, so Qt drops the connection with it and the
    // captured pointer is not used afterwards.
    QObject::connect(&Appearance::shared(), &Appearance::schemeChanged, widget, [widget, restyle] {
        if (restyle) {
            restyle();
        }
        widget->update();
    });
}
