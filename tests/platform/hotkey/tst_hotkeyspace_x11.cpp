// The hot key and the application's own Space key on a private X server with
// a window manager: while the combination is grabbed, Space typed through
// XTEST still presses the focused button or ticks the focused check box, and
// the combination still fires without pressing them.
#include "XTestKeyboard.h"
#include "platform/hotkey/GlobalHotkey.h"
#include "support/EventQueue.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Filled in by the main function once the server runs. QTest calls its slots without arguments, so
// the display name reaches the test's XTEST keyboard through this variable.
std::string hotkeySpaceDisplay;

} // namespace

class HotkeySpaceX11Test : public QObject
{
    Q_OBJECT

private slots:
    void spaceActsOnTheFocusedControl_data();
    void spaceActsOnTheFocusedControl();
};

void HotkeySpaceX11Test::spaceActsOnTheFocusedControl_data()
{
    QTest::addColumn<bool>("checkBox");

    QTest::newRow("button") << false;
    QTest::newRow("check box") << true;
}

void HotkeySpaceX11Test::spaceActsOnTheFocusedControl()
{
    QFETCH(bool, checkBox);

    GlobalHotkey hotkey;
    int fired = 0;
    hotkey.onFire = [&fired] { ++fired; };
    hotkey.registerHotkey();
    QCOMPARE(hotkey.status(), GlobalHotkey::Status::registered);

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // The cast gives the conditional a common type, since QCheckBox* and QPushButton* do not
    // convert to each other.
    QAbstractButton* control =
        checkBox ? static_cast<QAbstractButton*>(new QCheckBox(u"Billable"_s)) : new QPushButton(u"Create"_s);
    column->addWidget(control);
    int clicked = 0;
    connect(control, &QAbstractButton::clicked, &window, [&clicked] { ++clicked; });
    window.show();
    window.activateWindow();
    // Key events go to the window with the input focus, so Space is typed only once the window is
    // active and the control focused.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    control->setFocus();
    QTRY_VERIFY(control->hasFocus());

    XTestKeys::Keyboard keyboard(hotkeySpaceDisplay);
    keyboard.tap(XTestKeys::space);
    QTRY_COMPARE(clicked, 1);
    QVERIFY(!control->isDown());
    // One Space ticks the check box, while a plain push button is not checkable and stays false,
    // so the row's flag is also the expected state.
    QCOMPARE(control->isChecked(), checkBox);

    keyboard.pressCombination();
    QTRY_COMPARE(fired, 1);
    // The click count should stay at 1, so waiting for that value would succeed at once and prove
    // nothing; it is compared after this step instead.
    QVERIFY(EventQueue::passed());
    QCOMPARE(clicked, 1);

    keyboard.tap(XTestKeys::space);
    QTRY_COMPARE(clicked, 2);
    QCOMPARE(fired, 1);
    // The second Space unticks the check box (false, true, false), so both rows expect false here.
    QVERIFY(!control->isChecked());
}

namespace {

int hotkeySpaceX11TestMain(int argc, char** argv)
{
    // Declared before the application so that it is destroyed after it, and started first because
    // QApplication connects to the display when constructed.
    PrivateXServer server;
    if (!server.startForQt("hotkey_space_x11"))
        return 1;
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "hotkey_space_x11: openbox did not start\n");
        return 1;
    }
    hotkeySpaceDisplay = server.display();
    QApplication app(argc, argv);
    HotkeySpaceX11Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(HotkeySpaceX11Test, hotkeySpaceX11TestMain)

#include "tst_hotkeyspace_x11.moc"
