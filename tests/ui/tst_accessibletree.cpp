// Every window's accessible tree read through QAccessible as an assistive
// tool's cache reads it, while the window's content changes between the
// questions: scroll bars come and go, pages are added, removed and switched,
// panes come and go, rows are reset. Every child asked for is the one there
// or none, also past the end of a count read before the change, at each
// screen size.
#include "AccessibleTreeReader.h"
#include "ChangingWindow.h"
#include "support/TestMain.h"
#include "ui/Accessibility.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

class AccessibleTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Accessibility::install(); }
    void treesAreReadWhileTheyChange_data();
    void treesAreReadWhileTheyChange();
};

void AccessibleTreeTest::treesAreReadWhileTheyChange_data()
{
    ChangingWindow::addScreenSizeRows();
}

void AccessibleTreeTest::treesAreReadWhileTheyChange()
{
    QFETCH(QSize, size);
    ChangingWindow window;
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool barShown = false;
    bool barHidden = false;
    AccessibleTreeReader reader([&] {
        window.change();
        QCoreApplication::processEvents();
        const bool shown = window.pages()->verticalScrollBar()->isVisible();
        barShown = barShown || shown;
        barHidden = barHidden || !shown;
    });
    for (int round = 0; round < 4; ++round) {
        const QStringList faults = reader.read();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }
    // The reads met the scroll bars while they showed, and the window's parts.
    QVERIFY(barShown && barHidden);
    for (const QString& part : {u"qt_scrollarea_vcontainer"_s, u"qt_scrollarea_hcontainer"_s,
                                u"QStackedWidget"_s, u"QSplitter"_s, u"QListView"_s})
        QVERIFY2(reader.reached().contains(part), qPrintable(part));
}

VORNELO_TEST_MAIN(AccessibleTreeTest)

#include "tst_accessibletree.moc"
