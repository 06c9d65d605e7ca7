#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QStringListModel;

// A window whose content keeps changing under an assistive tool, one change
// at each change(), in turn: a scroll area's scroll bars come and go (as the
// printed pages' do while they are drawn), a scroll area's content grows past
// it and shrinks, a stack gains and loses pages, its shown page switches, a
// splitter gains and loses panes, a list's rows are reset.
class ChangingWindow : public QWidget
{
public:
    ChangingWindow();

    // The rows of a test that reads the window at each screen size, in the column "size".
    static void addScreenSizeRows();

    void change();
    // The scroll area whose scroll bars come and go.
    QAbstractScrollArea* pages() const { return m_pages; }

private:
    int m_step = 0;
    QAbstractScrollArea* m_pages;
    QScrollArea* m_scroll;
    QWidget* m_scrolled;
    QStackedWidget* m_stack;
    QSplitter* m_split;
    QStringListModel* m_rows;
};
