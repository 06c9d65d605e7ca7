/*
 * Builds a separator from a plain widget that fills itself with its palette's Window colour, so a
 * new palette is enough to recolour it.
 */
#include "DividerLine.h"

#include "Theme.h"
#include "ThemeFollower.h"

#include <QWidget>

QWidget* dividerLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    followAppearance(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::divider());
        line->setPalette(palette);
    });
    return line;
}
