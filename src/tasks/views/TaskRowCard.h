#pragma once

#include "tasks/TaskRowData.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The card that stands for one task in the list, painted by the list's
// delegate: priority bar, bulk checkbox, status circle, the title with its
// tags and chips over the detail line, the saving spinner, the running time
// with Stop or a Start button, and a chevron.
namespace TaskRowCard {

// The height a row takes in the list: the card and the gap below it.
constexpr int rowHeight = 68;

// The parts of a row a click can mean.
enum class Part { card, checkbox, statusCircle, timerButton, priceChip };

struct Layout
{
    QRectF card;
    QRectF priorityBar;
    QRectF checkbox;
    QRectF statusCircle;
    QRectF title;
    QList<QRectF> tags;
    QRectF priceChip;
    QRectF invoiceChip;
    QRectF detail;
    QRectF spinner;     // empty unless saving
    QRectF elapsedPill; // empty unless running
    QRectF timerButton; // empty for a completed task
    QRectF chevron;
};

Layout layout(const QRectF& rowRect, const TaskRowData& row, const QString& elapsed);
Part partAt(const Layout& layout, const QPointF& position);

struct PaintState
{
    bool keyboardFocused = false;
    bool pressedTimer = false;
    int spinnerAngle = 0; // degrees
};

void paint(QPainter& painter, const Layout& layout, const TaskRowData& row, const QString& elapsed,
           const PaintState& state);

} // namespace TaskRowCard
