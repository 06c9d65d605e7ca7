/*
 * Resolves palette colours for the current appearance, makes the design's fonts and has the scroll
 * bar style installed at startup.
 */
#include "Theme.h"

#include "ScrollBarStyle.h"
#include "platform/appearance/Appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// Every scroll bar of the application takes the design's look.
void styleScrollBars()
{
    ScrollBarStyle::installForApplication();
}

} // namespace

// Runs when the application object is constructed, so the filter is there before any widget is.
Q_COREAPP_STARTUP_FUNCTION(styleScrollBars)

QColor ThemeColor::operator()() const
{
    return in(Appearance::shared().scheme());
}

QColor ThemeColor::withOpacity(qreal opacity) const
{
    QColor color = (*this)();
    // Scales the colour's own alpha: 0.5 on a colour at 0.06 gives 0.03.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

namespace Theme {

QFont systemFont(qreal pixels, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(pixels));
    font.setWeight(weight);
    return font;
}

} // namespace Theme
