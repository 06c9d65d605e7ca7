/*
 * Sets a widget's cursor and returns that widget for further use.
 */
#include "PointerCursor.h"

#include <QWidget>

QWidget* pointerCursor(QWidget* widget)
{
    widget->setCursor(Qt::PointingHandCursor);
    return widget;
}
