// The floating timer window on a private X server with a window manager
// (openbox), which puts a frame around it: the card alone takes the mouse
// (its input shape and that of the frame, as the X server holds them), while
// the window still paints its see-through room; a click there reaches the
// window under it.
#include "accounts/AuthStore.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"
#include "timer/CornerSnap.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/FloatingWidget.h"

#include <QApplication>
#include <QPushButton>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

namespace {

xcb_connection_t* floatingX11Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The shape of `kind` of an X window as the X server answers for it.
QRegion floatingX11Shape(xcb_window_t window, xcb_shape_sk_t kind)
{
    xcb_connection_t* connection = floatingX11Connection();
    const xcb_shape_get_rectangles_cookie_t cookie = xcb_shape_get_rectangles(connection, window, kind);
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(connection, cookie, nullptr);
    QRegion shape;
    if (!reply)
        return shape;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        shape += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    std::free(reply);
    return shape;
}

QRegion floatingX11Shape(const QWidget& window, xcb_shape_sk_t kind)
{
    return floatingX11Shape(xcb_window_t(window.winId()), kind);
}

// The window the window manager put around `window` (its child of the root
// window), or the window itself when it is not framed.
xcb_window_t floatingX11TopLevel(const QWidget& window)
{
    xcb_connection_t* connection = floatingX11Connection();
    xcb_window_t current = xcb_window_t(window.winId());
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
        if (!tree)
            return current;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            return current;
        current = parent;
    }
}

// A click of the X server's own pointer at `at` on the screen, as a user's.
void floatingX11Click(const QPoint& at)
{
    xcb_connection_t* connection = floatingX11Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_flush(connection);
    // A hand's click takes a moment: the window manager answers each step first.
    QTest::qWait(30);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
    QTest::qWait(30);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

// Where the X server shows `window`'s top-left point on the screen.
QPoint floatingX11ScreenPosition(const QWidget& window)
{
    xcb_connection_t* connection = floatingX11Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    std::free(reply);
    return at;
}

} // namespace

class FloatingWindowX11Test : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheCardTakesTheMouse();
    void clicksOnTheRoomReachTheWindowsUnder();
    void cardComesBackWhollyOnASmallerScreen_data();
    void cardComesBackWhollyOnASmallerScreen();
};

void FloatingWindowX11Test::onlyTheCardTakesTheMouse()
{
    AppStore store;
    AuthStore auth;
    TimerStore timer;
    // A button of another window, under the room left below the card for its shadow.
    const QRect card = FloatingWidget::cardRect();
    const QPoint place(200, 150);
    QPushButton under(QStringLiteral("Under"));
    under.setWindowFlags(Qt::FramelessWindowHint);
    under.setGeometry(QRect(place + QPoint(card.left(), card.bottom() - 10), QSize(card.width(), 40)));
    under.show();
    QVERIFY(QTest::qWaitForWindowExposed(&under));
    QSignalSpy clicked(&under, &QPushButton::clicked);

    UserDefaults::open().setValue(FloatingTimerWindow::positionKey(), place);
    FloatingTimerWindow window(store, auth, timer);
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pos(), place);

    // The card takes the mouse; the whole window, its shadow too, is painted.
    QCOMPARE(floatingX11Shape(window, XCB_SHAPE_SK_INPUT), QRegion(card));
    QCOMPARE(floatingX11Shape(window, XCB_SHAPE_SK_BOUNDING), QRegion(window.rect()));

    // A click on the see-through room below the card reaches the button under it.
    QVERIFY(window.geometry().bottom() > place.y() + card.bottom() + 4);
    floatingX11Click(place + QPoint(card.center().x(), card.bottom() + 4));
    QTRY_COMPARE(clicked.count(), 1);
    // One on the card's edge over the same button does not.
    floatingX11Click(place + QPoint(card.center().x(), card.bottom() - 2));
    floatingX11Click(place + QPoint(card.center().x(), card.bottom() + 6));
    QTRY_COMPARE(clicked.count(), 2);
    QCOMPARE(clicked.count(), 2);

    // Closed and shown again, it keeps the shape.
    window.close();
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(floatingX11Shape(window, XCB_SHAPE_SK_INPUT), QRegion(card));
}

// Under the window manager, whatever lies under the room around the card
// takes the clicks made there: the frame the window manager put around the
// window takes the mouse only where the card is, and a button of an ordinary
// window under the room below the card is clicked. Also once the window was
// closed and shown again.
void FloatingWindowX11Test::clicksOnTheRoomReachTheWindowsUnder()
{
    AppStore store;
    AuthStore auth;
    TimerStore timer;
    const QRect card = FloatingWidget::cardRect();
    const QPoint place(300, 200);

    QWidget under;
    under.setWindowTitle(QStringLiteral("Under"));
    auto* button = new QPushButton(QStringLiteral("Under"), &under);
    under.move(place + QPoint(card.left(), card.bottom() - 40));
    under.resize(card.width(), 120);
    button->setGeometry(under.rect());
    under.show();
    QVERIFY(QTest::qWaitForWindowExposed(&under));
    QSignalSpy clicked(button, &QPushButton::clicked);
    under.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&under));

    UserDefaults::open().setValue(FloatingTimerWindow::positionKey(), place);
    FloatingTimerWindow window(store, auth, timer);
    for (int shown = 0; shown < 2; ++shown) {
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.geometry().topLeft(), place);
        // The window manager framed it.
        QTRY_VERIFY(floatingX11TopLevel(window) != xcb_window_t(window.winId()));
        // The frame around the card takes the mouse only where the card is.
        const QPoint inFrame = window.mapToGlobal(QPoint(0, 0)) - window.frameGeometry().topLeft();
        QTRY_COMPARE(floatingX11Shape(floatingX11TopLevel(window), XCB_SHAPE_SK_INPUT),
                     QRegion(card.translated(inFrame)));

        const QPoint below = place + QPoint(card.center().x() + 40 * shown, card.bottom() + 6);
        QVERIFY(QRect(under.mapToGlobal(QPoint(0, 0)), under.size()).contains(below));
        const qsizetype before = clicked.count();
        floatingX11Click(below);
        QTRY_COMPARE(clicked.count(), before + 1);

        window.close();
        QTRY_VERIFY(!window.isVisible());
    }
}

void FloatingWindowX11Test::cardComesBackWhollyOnASmallerScreen_data()
{
    QTest::addColumn<bool>("top");
    QTest::newRow("top right of 1366 by 768") << true;
    QTest::newRow("bottom right of 1366 by 768") << false;
}

// Remembered in a corner of a screen of 1,366 by 768, the card comes back
// on this one of 1,280 by 720 in the same corner, wholly on it: its buttons
// within reach, none of it off the edge.
void FloatingWindowX11Test::cardComesBackWhollyOnASmallerScreen()
{
    QFETCH(bool, top);
    AppStore store;
    AuthStore auth;
    TimerStore timer;
    const QRect card = FloatingWidget::cardRect();
    const int inset = CornerSnap::inset;
    const QRect larger(0, 0, 1366, 768);
    const QPoint cardAt(larger.right() - inset - card.width() + 1,
                        top ? inset : larger.bottom() - inset - card.height() + 1);
    UserDefaults::open().setValue(FloatingTimerWindow::positionKey(), cardAt - card.topLeft());

    FloatingTimerWindow window(store, auth, timer);
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect free = window.screen()->availableGeometry();
    QCOMPARE(free.size(), QSize(1280, 720));
    QTRY_VERIFY(floatingX11TopLevel(window) != xcb_window_t(window.winId()));
    const QRect shown = card.translated(floatingX11ScreenPosition(window));
    QVERIFY2(free.contains(shown), qPrintable(u"card at %1,%2"_s.arg(shown.x()).arg(shown.y())));
    QCOMPARE(free.right() - shown.right(), inset);
    if (top)
        QCOMPARE(shown.top() - free.top(), inset);
    else
        QCOMPARE(free.bottom() - shown.bottom(), inset);
}

namespace {

int floatingWindowX11TestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.startForQt("timer_floating_x11", 1280, 720))
        return 1;
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "timer_floating_x11: openbox did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    FloatingWindowX11Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(FloatingWindowX11Test, floatingWindowX11TestMain)

#include "tst_floatingwindow_x11.moc"
