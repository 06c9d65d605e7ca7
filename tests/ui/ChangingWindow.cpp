/*
 * A window whose parts appear, vanish and change size, one small change per call. The constructor
 * sets up five areas with accessible names, and change goes round them in a cycle of six steps,
 * using the number of the cycle to vary what each step does.
 */
#include "ChangingWindow.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The widgets are created without a parent; the layout and setWidget take them over in the body.
ChangingWindow::ChangingWindow()
    : m_pages(new QAbstractScrollArea)
    , m_scroll(new QScrollArea)
    , m_scrolled(new QWidget)
    , m_stack(new QStackedWidget)
    , m_split(new QSplitter)
    , m_rows(new QStringListModel(this))
{
    setAccessibleName(u"Changing window"_s);
    auto* column = new QVBoxLayout(this);
    m_pages->setAccessibleName(u"Pages"_s);
    column->addWidget(m_pages, 2);

    auto* inside = new QVBoxLayout(m_scrolled);
    inside->addWidget(new QPushButton(u"Inside the scroll area"_s));
    m_scrolled->resize(60, 60);
    m_scroll->setWidget(m_scrolled);
    m_scroll->setAccessibleName(u"Scrolled"_s);
    column->addWidget(m_scroll, 1);

    // One page from the start: change never deletes the last one, so its modulo by the page count
    // cannot divide by zero.
    m_stack->addWidget(new QLabel(u"First page"_s));
    m_stack->setAccessibleName(u"Stack"_s);
    column->addWidget(m_stack);

    m_split->addWidget(new QPushButton(u"First pane"_s));
    m_split->setAccessibleName(u"Split"_s);
    column->addWidget(m_split);

    auto* list = new QListView;
    list->setModel(m_rows);
    list->setAccessibleName(u"Rows"_s);
    column->addWidget(list, 1);
}

void ChangingWindow::addScreenSizeRows()
{
    // Adds to the current test's data table, so it has to be called from a test's data function.
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void ChangingWindow::change()
{
    // Taken before m_step goes up: step 13 is round 2, case 1.
    const int round = m_step / 6;
    switch (m_step++ % 6) {
    case 0:
        // Shown on the next turn of the event loop, as Qt shows a scroll bar.
        m_pages->verticalScrollBar()->setRange(0, round % 2 ? 0 : 900);
        // With the vertical range alternating each round and this one every two, four rounds show
        // both bars, only the horizontal, only the vertical, and none.
        m_pages->horizontalScrollBar()->setRange(0, round % 4 < 2 ? 300 : 0);
        break;
    case 1:
        m_scrolled->resize(round % 2 ? QSize(60, 60) : QSize(3000, 2000));
        break;
    case 2:
        // From one page, an even round adds a second, which the next case shows, and the following
        // odd round deletes it while it is showing.
        if (m_stack->count() >= 4 || (m_stack->count() > 1 && round % 2))
            delete m_stack->widget(m_stack->count() - 1);
        else
            m_stack->addWidget(new QLabel(u"Page %1"_s.arg(m_stack->count() + 1)));
        break;
    case 3:
        m_stack->setCurrentIndex((m_stack->currentIndex() + 1) % m_stack->count());
        break;
    case 4:
        // The first pane always stays. An odd round with just that pane adds one instead of
        // removing it.
        if (m_split->count() > 1 && round % 2)
            delete m_split->widget(m_split->count() - 1);
        else if (m_split->count() < 4)
            m_split->addWidget(new QPushButton(u"Pane %1"_s.arg(m_split->count() + 1)));
        break;
    default: {
        QStringList rows;
        // Zero to three rows, then zero again: round 6 gives two. The whole list is replaced,
        // which resets the model instead of inserting single rows.
        for (int row = 0; row < round % 4; ++row)
            rows.append(u"Row %1"_s.arg(row + 1));
        m_rows->setStringList(rows);
        break;
    }
    }
}
