// The hot key on a private X server: presses typed through XTEST reach the
// action whichever lock keys are on, a held key fires once, other
// combinations pass, another client holding the combination refuses the
// grab, and unregistering gives it back. The grab takes the combination's
// presses and the releases that end them, and leaves the key's other events
// to the application, also while the key repeats.
#include "XTestKeyboard.h"
#include "platform/hotkey/GlobalHotkey.h"
#include "platform/hotkey/X11KeyGrab.h"
#include "support/EventQueue.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

using XTestKeys::Keysym;
using OtherClient = XTestKeys::Keyboard;
using enum XTestKeys::Keysym;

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

// One event of the Space key as the X server reports it.
struct HotkeyKeyStep
{
    bool press = true;
    uint16_t state = 0;
    xcb_timestamp_t time = 0;
    X11KeyGrab::Event expected = X11KeyGrab::Event::other;
};

constexpr uint16_t hotkeyControlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

HotkeyKeyStep hotkeyPress(uint16_t state, xcb_timestamp_t time, X11KeyGrab::Event expected)
{
    return {true, state, time, expected};
}

HotkeyKeyStep hotkeyRelease(uint16_t state, xcb_timestamp_t time, X11KeyGrab::Event expected)
{
    return {false, state, time, expected};
}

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
    void grabTakesOnlyItsOwnEvents_data();
    void grabTakesOnlyItsOwnEvents();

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

void HotkeyX11Test::grabTakesOnlyItsOwnEvents_data()
{
    using enum X11KeyGrab::Event;
    QTest::addColumn<QList<HotkeyKeyStep>>("steps");

    QTest::newRow("plain tap") << QList<HotkeyKeyStep>{hotkeyPress(0, 100, other),
                                                       hotkeyRelease(0, 150, other)};
    QTest::newRow("combination, then a plain tap") << QList<HotkeyKeyStep>{
        hotkeyPress(hotkeyControlAlt, 100, press), hotkeyRelease(hotkeyControlAlt, 150, held),
        hotkeyPress(0, 300, other), hotkeyRelease(0, 350, other)};
    QTest::newRow("modifiers let go before the key")
        << QList<HotkeyKeyStep>{hotkeyPress(hotkeyControlAlt, 100, press), hotkeyRelease(0, 200, held),
                                hotkeyPress(0, 300, other), hotkeyRelease(0, 400, other)};
    QTest::newRow("caps lock on") << QList<HotkeyKeyStep>{
        hotkeyPress(hotkeyControlAlt | XCB_MOD_MASK_LOCK, 100, press),
        hotkeyRelease(hotkeyControlAlt | XCB_MOD_MASK_LOCK, 150, held)};
    // A held key repeats as a release and a press of the same time.
    QTest::newRow("key repeat") << QList<HotkeyKeyStep>{
        hotkeyPress(hotkeyControlAlt, 100, press), hotkeyRelease(hotkeyControlAlt, 600, held),
        hotkeyPress(hotkeyControlAlt, 600, held),  hotkeyRelease(hotkeyControlAlt, 640, held),
        hotkeyPress(hotkeyControlAlt, 640, held),  hotkeyRelease(hotkeyControlAlt, 700, held),
        hotkeyPress(hotkeyControlAlt, 900, press), hotkeyRelease(hotkeyControlAlt, 950, held)};
    QTest::newRow("key repeat without releases") << QList<HotkeyKeyStep>{
        hotkeyPress(hotkeyControlAlt, 100, press), hotkeyPress(hotkeyControlAlt, 600, held),
        hotkeyPress(hotkeyControlAlt, 640, held), hotkeyRelease(hotkeyControlAlt, 700, held)};
    // Space went down alone, Control and Alt came after: the key is the application's.
    QTest::newRow("modifiers pressed after the key")
        << QList<HotkeyKeyStep>{hotkeyPress(0, 100, other), hotkeyRelease(hotkeyControlAlt, 200, other)};
    QTest::newRow("with shift") << QList<HotkeyKeyStep>{
        hotkeyPress(hotkeyControlAlt | XCB_MOD_MASK_SHIFT, 100, other),
        hotkeyRelease(hotkeyControlAlt | XCB_MOD_MASK_SHIFT, 150, other)};
}

void HotkeyX11Test::grabTakesOnlyItsOwnEvents()
{
    QFETCH(QList<HotkeyKeyStep>, steps);

    xcb_connection_t* connection = xcb_connect(displayName.c_str(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::optional<xcb_keycode_t> keycode = X11KeyGrab::keycodeOf(connection, space);
    QVERIFY(keycode);
    X11KeyGrab grab(connection, root);
    QVERIFY(grab.grab(space, hotkeyControlAlt));

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const HotkeyKeyStep& step = steps.at(i);
        xcb_key_press_event_t event{};
        event.response_type = step.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        event.detail = *keycode;
        event.time = step.time;
        event.root = root;
        event.event = root;
        event.state = step.state;
        event.same_screen = 1;
        const X11KeyGrab::Event got = grab.match(reinterpret_cast<const xcb_generic_event_t*>(&event));
        QVERIFY2(got == step.expected, qPrintable(u"step %1"_s.arg(i)));
    }
}

namespace {

int hotkeyX11TestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.startForQt("hotkey_x11"))
        return 1;
    displayName = server.display();
    QGuiApplication app(argc, argv);
    HotkeyX11Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(HotkeyX11Test, hotkeyX11TestMain)

#include "tst_hotkey_x11.moc"
