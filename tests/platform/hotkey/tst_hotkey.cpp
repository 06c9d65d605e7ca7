// The hot key where no X server takes it, and the press's action.
#include "platform/hotkey/GlobalHotkey.h"
#include "support/EventQueue.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class HotkeyTest : public QObject
{
    Q_OBJECT

private slots:
    void unavailable_data();
    void unavailable();
    void pressRunsTheActionSetWhenItRuns();
};

void HotkeyTest::unavailable_data()
{
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<GlobalHotkey::Status>("status");

    QTest::newRow("no X server") << QByteArray() << QByteArray() << GlobalHotkey::Status::noX11Display;
    QTest::newRow("X11 session, offscreen")
        << QByteArrayLiteral("x11") << QByteArray() << GlobalHotkey::Status::noX11Display;
    QTest::newRow("Wayland session") << QByteArrayLiteral("wayland") << QByteArray()
                                     << GlobalHotkey::Status::waylandSession;
    QTest::newRow("Wayland display") << QByteArray() << QByteArrayLiteral("wayland-0")
                                     << GlobalHotkey::Status::waylandSession;
}

void HotkeyTest::unavailable()
{
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(GlobalHotkey::Status, status);

    qputenv("XDG_SESSION_TYPE", sessionType);
    qputenv("WAYLAND_DISPLAY", waylandDisplay);
    GlobalHotkey hotkey;
    QSignalSpy changed(&hotkey, &GlobalHotkey::statusChanged);
    hotkey.registerHotkey();
    QCOMPARE(hotkey.status(), status);
    QVERIFY(!hotkey.isAvailable());
    QCOMPARE(changed.size(), 1);
    hotkey.unregisterHotkey();
    QCOMPARE(hotkey.status(), status);
}

// A press queues the action: the one set when the queue gets to it runs, once.
void HotkeyTest::pressRunsTheActionSetWhenItRuns()
{
    GlobalHotkey hotkey;
    QStringList ran;
    hotkey.onFire = [&ran] { ran.append(u"first"_s); };
    hotkey.pressed();
    QVERIFY(ran.isEmpty());
    hotkey.onFire = [&ran] { ran.append(u"second"_s); };
    QTRY_COMPARE(ran, QStringList{u"second"_s});
    QVERIFY(EventQueue::passed());
    QCOMPARE(ran, QStringList{u"second"_s});
}

VORNELO_TEST_GUI_MAIN(HotkeyTest)
#include "tst_hotkey.moc"
