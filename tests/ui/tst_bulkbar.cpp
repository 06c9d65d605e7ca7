/*
 * Drives a bulk action bar through its setters, real mouse and key events and rendered pictures.
 * Several tests select the same three tasks, attach a recorder that turns each signal into a line
 * of text, use one of the buttons and compare the whole list of lines. Requests and selection
 * changes land in one list, so their order is checked along with their content. The other tests
 * look at how the bar takes part in a layout, how the move menu names a project and which colours
 * end up at given pixels.
 */
#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "ui/BulkActionBar.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

using Action = BulkActionBar::Action;
using UiTest::picture;
using UiTest::pixel;

namespace {

Project project(const QString& id, const QString& name, ProjectStatus status)
{
    Project made;
    made.id = id;
    made.user_id = QStringLiteral("u1");
    made.name = name;
    made.status = status;
    return made;
}

// A QSet has no fixed order, so the expected texts count on the log sorting the ids.
const QSet<QString> threeTasks{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};

// Every request and selection change of the bar, in the order they came.
struct BarLog : QObject
{
    QStringList events;

    // Attach the log after the bar has been set up, otherwise the selection set there would be the
    // first recorded event. The log is the context object of each connection, so its destruction
    // ends them.
    explicit BarLog(BulkActionBar& bar)
    {
        // Generic because invoiceRequested hands over a QStringList and the other signals a QSet.
        // Sorting hides the hash order: t3, t1, t2 becomes "t1,t2,t3". An empty set gives an empty
        // text, which is logged as "selection {}".
        const auto ids = [](const auto& set) {
            QStringList sorted(set.cbegin(), set.cend());
            sorted.sort();
            return sorted.join(u',');
        };
        connect(&bar, &BulkActionBar::statusRequested, this,
                [this, ids](const QSet<QString>& tasks, TaskStatus status) {
                    events << QStringLiteral("status %1 %2").arg(toRaw(status), ids(tasks));
                });
        connect(&bar, &BulkActionBar::moveRequested, this,
                [this, ids](const QSet<QString>& tasks, const QString& to) {
                    events << QStringLiteral("move %1 %2").arg(to, ids(tasks));
                });
        connect(&bar, &BulkActionBar::invoiceRequested, this, [this, ids](const QStringList& tasks) {
            events << QStringLiteral("invoice %1").arg(ids(tasks));
        });
        connect(&bar, &BulkActionBar::deleteRequested, this, [this, ids](const QSet<QString>& tasks) {
            events << QStringLiteral("delete %1").arg(ids(tasks));
        });
        connect(&bar, &BulkActionBar::selectedTaskIdsChanged, this, [this, ids](const QSet<QString>& tasks) {
            events << QStringLiteral("selection {%1}").arg(ids(tasks));
        });
    }
};

} // namespace

class TestBulkBar : public QObject
{
    Q_OBJECT

private slots:
    void showsOnlyWithASelection();
    void actions_data();
    void actions();
    void moveMenuOffersProjectsThatAreNotArchived();
    void moveMenuShowsAnAmpersand();
    void deletingTwiceAsksTwice();
    void buttonsWorkFromTheKeyboard();
    // Qt Test runs a slot once for each row that the function of the same name with _data adds.
    void look_data() { UiTest::addSchemeRows(); }
    void look();
};

void TestBulkBar::showsOnlyWithASelection()
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* list = new QWidget;
    list->setMinimumHeight(100);
    layout->addWidget(list);
    auto* bar = new BulkActionBar;
    layout->addWidget(bar);
    column.show();

    // isHidden() is about the widget itself, not its parent. Showing the column would have shown
    // the bar too, had the bar not hidden itself for lack of a selection.
    QVERIFY(bar->isHidden());
    // A box layout leaves hidden widgets out of its size hint, so this is the height of the list
    // and the margins without the bar.
    const int alone = column.sizeHint().height();

    bar->setSelectedTaskIds({QStringLiteral("t1")});
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->countText(), QStringLiteral("1 selected"));
    QVERIFY(column.sizeHint().height() > alone);

    bar->setSelectedTaskIds(threeTasks);
    QCOMPARE(bar->countText(), QStringLiteral("3 selected"));

    // Another writer empties the selection: the bar goes away.
    bar->setSelectedTaskIds({});
    QVERIFY(bar->isHidden());
    // The same height as before the first selection: a hidden bar leaves no gap behind.
    QCOMPARE(column.sizeHint().height(), alone);
}

void TestBulkBar::actions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("staysShown");
    // The events are listed in the order expected: the request goes out with the task ids first,
    // and the selection is emptied after it.
    QTest::newRow("done") << Action::done
                          << QStringList{QStringLiteral("status completed t1,t2,t3"),
                                         QStringLiteral("selection {}")}
                          << false;
    QTest::newRow("reopen") << Action::reopen
                            << QStringList{QStringLiteral("status not_started t1,t2,t3"),
                                           QStringLiteral("selection {}")}
                            << false;
    QTest::newRow("invoice") << Action::invoice
                             << QStringList{QStringLiteral("invoice t1,t2,t3"),
                                            QStringLiteral("selection {}")}
                             << false;
    // A delete request leaves the selection as it is, so no selection line follows and the bar
    // stays shown.
    QTest::newRow("delete") << Action::remove << QStringList{QStringLiteral("delete t1,t2,t3")} << true;
    QTest::newRow("clear") << Action::clear << QStringList{QStringLiteral("selection {}")} << false;
}

void TestBulkBar::actions()
{
    QFETCH(Action, action);
    QFETCH(QStringList, events);
    QFETCH(bool, staysShown);
    BulkActionBar bar;
    bar.setSelectedTaskIds(threeTasks);
    bar.show();
    BarLog log(bar);
    QCOMPARE(bar.button(action)->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(bar.button(action), Qt::LeftButton);
    QCOMPARE(log.events, events);
    QCOMPARE(bar.isVisible(), staysShown);
    QCOMPARE(bar.selectedTaskIds().isEmpty(), !staysShown);
}

void TestBulkBar::moveMenuOffersProjectsThatAreNotArchived()
{
    BulkActionBar bar;
    // The archived project sits between the two offered ones, so leaving it out shifts the
    // positions: p3 is third in the list but has index 1 in the menu. A completed project is still
    // offered.
    bar.setProjects({project(QStringLiteral("p1"), QStringLiteral("Website"), ProjectStatus::active),
                     project(QStringLiteral("p2"), QStringLiteral("Old shop"), ProjectStatus::archived),
                     project(QStringLiteral("p3"), QStringLiteral("Launch"), ProjectStatus::completed)});
    bar.setSelectedTaskIds(threeTasks);
    bar.show();
    BarLog log(bar);

    QTest::mouseClick(bar.button(Action::move), Qt::LeftButton);
    QVERIFY(bar.moveMenu()->isVisible());
    QStringList titles;
    for (QAction* entry : bar.moveMenu()->actions()) {
        titles << entry->text();
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("Website"), QStringLiteral("Launch")}));
    bar.moveMenu()->actions().at(1)->trigger();
    QCOMPARE(log.events, QStringList{QStringLiteral("move p3 t1,t2,t3")});
    // The move clears the selection itself once it has finished.
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.selectedTaskIds(), threeTasks);
    bar.moveMenu()->close();

    // A new project list replaces the entries.
    bar.setProjects({project(QStringLiteral("p4"), QStringLiteral("Blog"), ProjectStatus::active)});
    QCOMPARE(bar.moveMenu()->actions().size(), 1);
}

void TestBulkBar::moveMenuShowsAnAmpersand()
{
    BulkActionBar bar;
    bar.setProjects({project(QStringLiteral("p1"), QStringLiteral("R&D"), ProjectStatus::active)});
    // Qt reads a single & in an action's text as the mark of a shortcut letter and does not draw
    // it. The test therefore compares the text as shown, not the raw text of the entry.
    QCOMPARE(UiTest::shownMenuText(bar.moveMenu()->actions().at(0)->text()), QStringLiteral("R&D"));
}

void TestBulkBar::deletingTwiceAsksTwice()
{
    BulkActionBar bar;
    bar.setSelectedTaskIds(threeTasks);
    bar.show();
    BarLog log(bar);
    QTest::mouseClick(bar.button(Action::remove), Qt::LeftButton);
    // The first request changed neither the selection nor the button, so the second click sends
    // the same three ids again.
    QTest::mouseClick(bar.button(Action::remove), Qt::LeftButton);
    QCOMPARE(log.events, (QStringList{QStringLiteral("delete t1,t2,t3"), QStringLiteral("delete t1,t2,t3")}));
}

void TestBulkBar::buttonsWorkFromTheKeyboard()
{
    BulkActionBar bar;
    bar.setSelectedTaskIds(threeTasks);
    bar.show();
    BarLog log(bar);
    QCOMPARE(bar.button(Action::done)->focusPolicy(), Qt::StrongFocus);
    // The key event goes straight to the button, so the test needs no active window or focus
    // first.
    QTest::keyClick(bar.button(Action::clear), Qt::Key_Space);
    QCOMPARE(log.events, QStringList{QStringLiteral("selection {}")});
}

void TestBulkBar::look()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    BulkActionBar bar;
    bar.setSelectedTaskIds(threeTasks);
    bar.resize(760, bar.sizeHint().height());
    const QImage shown = picture(&bar);
    // The lowest 14 rows are room for the shadow, so the middle is taken over the rest: a height
    // of 64 gives row 25.
    const int middle = (bar.height() - 14) / 2;
    // From the deep primary at the leading end to the primary at the trailing end.
    QCOMPARE_COLOR(pixel(shown, QPoint(19, middle)), Theme::primaryDeep.in(scheme));
    QCOMPARE_COLOR(pixel(shown, QPoint(bar.width() - 20, middle)), Theme::primary.in(scheme));
    // Room outside the bar: 18 at the sides, 14 below; the shadow falls there.
    QCOMPARE(qAlpha(shown.pixel(5, 0)), 0);
    // The third row of the room below the bar, where nothing but the shadow can give a pixel some
    // opacity.
    QVERIFY(qAlpha(shown.pixel(bar.width() / 2, bar.height() - 12)) > 0);
    // White count, titles and symbols.
    QVERIFY(UiTest::contains(shown, QRect(32, 10, 70, bar.height() - 34), Qt::white, 20));
    const QRect done = bar.button(Action::done)->geometry();
    QVERIFY(UiTest::contains(shown, done, Qt::white, 20));
    const QRect clear = bar.button(Action::clear)->geometry();
    QVERIFY(UiTest::contains(shown, clear, Qt::white, 20));
    // The bar's painted part ends 18 before the widget's right edge, so the clear button must
    // reach to within about 22 pixels of that end.
    QVERIFY(clear.right() > bar.width() - 40);
}

VORNELO_TEST_MAIN(TestBulkBar)
#include "tst_bulkbar.moc"
