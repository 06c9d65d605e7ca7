#pragma once

class QListView;

// Sets `list` up for rows that its delegate paints on the ground behind it:
// no frame, no selection, no editing, no horizontal scroll bar, and a
// viewport that fills no background of its own.
void setUpRowList(QListView* list);
