// The hot key on a private X server: presses typed through XTEST reach the
// action whichever lock keys are on, a held key fires once, other
// combinations pass, another client holding the combination refuses the
// grab, and unregistering gives it back.
#include "platform/hotkey/GlobalHotkey.h"
#include "platform/hotkey/X11KeyGrab.h"
#include "support/EventQueue.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

namespace {

enum Keysym : xcb_keysym_t {
    space = 0x0020,
    controlLeft = 0xffe3,
    altLeft = 0xffe9,
    shiftLeft = 0xffe1,
    capsLock = 0xffe5,
    numLock = 0xff7f,
};

// Another client of the same X server: it types keys and may hold the combination itself.
class OtherClient
{
public:
    explicit OtherClient(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    void type(const QList<std::pair<Keysym, bool>>& strokes)
    {
        for (const auto& [keysym, down] : strokes)
            xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym),
                                XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    void tap(Keysym keysym) { type({{keysym, true}, {keysym, false}}); }

    // Ctrl+Alt+Space with `extra` held too.
    void pressCombination(std::optional<Keysym> extra = std::nullopt)
    {
        QList<std::pair<Keysym, bool>> strokes{{controlLeft, true}, {altLeft, true}};
        if (extra)
            strokes.append({*extra, true});
        strokes += {{space, true}, {space, false}, {altLeft, false}, {controlLeft, false}};
        if (extra)
            strokes.append({*extra, false});
        type(strokes);
    }

    // Takes Ctrl+Alt+Space; false when another client holds it.
    bool grabCombination()
    {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                 keycode(space), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    // Returns once the server has let go of it, so a grab another client asks for next comes after.
    void releaseCombination()
    {
        const xcb_void_cookie_t cookie = xcb_ungrab_key_checked(m_connection, keycode(space), m_root,
                                                                XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        std::free(xcb_request_check(m_connection, cookie));
    }

private:
    xcb_keycode_t keycode(Keysym keysym) { return X11KeyGrab::keycodeOf(m_connection, keysym).value_or(0); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

std::string displayName;

// Returns once the X server has carried out what this program sent it before,
// such as the hot key letting go of its grab: the reply to a request comes
// after them, so a grab another client asks for next finds the key free.
void hotkeyX11Sync()
{
    xcb_connection_t* own = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
}

// A lock key switched on for one test, and off again however the test ends.
class LockOn
{
public:
    LockOn(OtherClient& client, std::optional<Keysym> key) : m_client(client), m_key(key)
    {
        if (m_key)
            m_client.tap(*m_key);
    }
    ~LockOn()
    {
        if (m_key)
            m_client.tap(*m_key);
    }

private:
    OtherClient& m_client;
    std::optional<Keysym> m_key;
};

} // namespace

class HotkeyX11Test : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup()
    {
        m_hotkey.reset();
        hotkeyX11Sync();
    }
    void pressFires_data();
    void pressFires();
    void heldKeyFiresOnce();
    void otherCombinationsPass();
    void refusedWhileAnotherClientHoldsIt();
    void unregisterGivesTheCombinationBack();

private:
    std::unique_ptr<GlobalHotkey> m_hotkey;
    std::unique_ptr<OtherClient> m_other;
    int m_fired = 0;
};

void HotkeyX11Test::init()
{
    m_other = std::make_unique<OtherClient>(displayName);
    m_hotkey = std::make_unique<GlobalHotkey>();
    m_fired = 0;
    m_hotkey->onFire = [this] { ++m_fired; };
}

void HotkeyX11Test::pressFires_data()
{
    QTest::addColumn<std::optional<Keysym>>("lockKey");

    QTest::newRow("no lock") << std::optional<Keysym>();
    QTest::newRow("caps lock on") << std::optional<Keysym>(capsLock);
    QTest::newRow("num lock on") << std::optional<Keysym>(numLock);
}

void HotkeyX11Test::pressFires()
{
    QFETCH(std::optional<Keysym>, lockKey);

    m_hotkey->registerHotkey();
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::registered);
    QVERIFY(m_hotkey->isAvailable());
    const LockOn lock(*m_other, lockKey);
    m_other->pressCombination();
    QTRY_COMPARE(m_fired, 1);
    m_other->pressCombination();
    QTRY_COMPARE(m_fired, 2);
}

void HotkeyX11Test::heldKeyFiresOnce()
{
    m_hotkey->registerHotkey();
    // Space pressed twice without a release, as a held key repeats.
    m_other->type({{controlLeft, true},
                   {altLeft, true},
                   {space, true},
                   {space, true},
                   {space, true},
                   {space, false},
                   {altLeft, false},
                   {controlLeft, false}});
    // A press after the release is a new one; once it is counted, the repeats have been seen too.
    m_other->pressCombination();
    QTRY_COMPARE(m_fired, 2);
    QVERIFY(EventQueue::passed()); // the actions the presses queued have run
    QCOMPARE(m_fired, 2);
}

void HotkeyX11Test::otherCombinationsPass()
{
    m_hotkey->registerHotkey();
    m_other->type({{controlLeft, true}, {space, true}, {space, false}, {controlLeft, false}});
    m_other->pressCombination(shiftLeft);
    m_other->tap(space);
    // Ctrl+Alt+Space comes last: once it fired, the others have been seen.
    m_other->pressCombination();
    QTRY_COMPARE(m_fired, 1);
    QVERIFY(EventQueue::passed());
    QCOMPARE(m_fired, 1);
}

void HotkeyX11Test::refusedWhileAnotherClientHoldsIt()
{
    QVERIFY(m_other->grabCombination());
    m_hotkey->registerHotkey();
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::refused);
    QVERIFY(!m_hotkey->isAvailable());

    m_other->releaseCombination();
    m_hotkey->registerHotkey();
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::registered);
}

void HotkeyX11Test::unregisterGivesTheCombinationBack()
{
    m_hotkey->registerHotkey();
    QVERIFY(!m_other->grabCombination());
    m_hotkey->registerHotkey();
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::registered);
    m_hotkey->unregisterHotkey();
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::notRegistered);
    hotkeyX11Sync();
    QVERIFY(m_other->grabCombination());
    m_other->releaseCombination();
}

namespace {

int hotkeyX11TestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.start()) {
        std::fprintf(stderr, "hotkey_x11: Xvfb did not start\n");
        return 1;
    }
    displayName = server.display();
    qputenv("DISPLAY", QByteArray::fromStdString(displayName));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("XDG_SESSION_TYPE");
    qunsetenv("WAYLAND_DISPLAY");
    QGuiApplication app(argc, argv);
    HotkeyX11Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(HotkeyX11Test, hotkeyX11TestMain)

#include "tst_hotkey_x11.moc"
