// The time-entry editor over the task inspector on a private X server with a
// window manager (Xvfb and openbox, started by the test itself): a date typed
// into its date field after a click on it lands there, with the mouse and the
// keys going through the X server (XTEST).
#include "BoardFixture.h"
#include "platform/hotkey/X11KeyGrab.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"
#include "tasks/views/TaskDetailView.h"
#include "tasks/views/TimeEntriesCard.h"
#include "timer/views/TimeEntryEditor.h"

#include <QApplication>
#include <QDateEdit>
#include <QScopeGuard>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

namespace {

xcb_connection_t* entryPopoverConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A click of the left button at a point of the screen, as a mouse makes it.
void entryPopoverClick(QPoint at)
{
    xcb_connection_t* connection = entryPopoverConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

// Types text as a keyboard does: each character a press and a release of the key that yields it.
void entryPopoverType(const QString& text)
{
    xcb_connection_t* connection = entryPopoverConnection();
    for (const QChar character : text) {
        const std::optional<xcb_keycode_t> key = X11KeyGrab::keycodeOf(connection, character.unicode());
        QVERIFY2(key, qPrintable(QString(character)));
        xcb_test_fake_input(connection, XCB_KEY_PRESS, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_flush(connection);
}

} // namespace

class EntryPopoverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_board.reset(); }
    void clickedDayTakesTypedDigits_data();
    void clickedDayTakesTypedDigits();

private:
    BoardFixture m_board;
};

void EntryPopoverTest::clickedDayTakesTypedDigits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("German, dd.MM.yy") << u"de_DE"_s;
    QTest::newRow("Dutch, dd-MM-yy") << u"nl_NL"_s;
}

// The user clicks into the day of the entry's date and types another day.
void EntryPopoverTest::clickedDayTakesTypedDigits()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    const auto systemLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    const TaskItem task = m_board.addTask(u"Dated"_s);
    StoreFixture::insertEntry(m_board.me(), task, QDateTime(QDate(2026, 12, 16), QTime(15, 0), Qt::LocalTime),
                              3600);
    m_board.showBoard(QSize(1000, 700));
    QWidget* board = m_board.column().window();
    board->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(board));
    m_board.store().view().setSelectedTaskId(task.id);
    QCoreApplication::processEvents();
    TimeEntriesCard* card = m_board.column().inspector()->timeEntriesCard();
    QTRY_COMPARE(card->list()->model()->rowCount(), 1);
    card->list()->setFocus();
    card->list()->setCurrentIndex(card->list()->model()->index(0, 0));
    QTest::keyClick(card->list(), Qt::Key_Return);
    QTRY_VERIFY(card->entryEditor() && card->entryEditor()->isVisible());
    const TimeEntryEditor* editor = card->entryEditor();
    QVERIFY(QTest::qWaitForWindowExposed(editor->window()));
    auto* day = editor->findChild<QDateEdit*>();
    QVERIFY(day);
    QCOMPARE(day->date(), QDate(2026, 12, 16));

    entryPopoverClick(day->mapToGlobal(QPoint(8, day->height() / 2)));
    QTRY_COMPARE(QApplication::focusWidget(), day);
    entryPopoverType(u"09"_s);
    QTRY_COMPARE(day->date(), QDate(2026, 12, 9));
    QCOMPARE(editor->startedAt().toLocalTime(), QDateTime(QDate(2026, 12, 9), QTime(14, 0), Qt::LocalTime));
}

namespace {

int entryPopoverTestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.startForQt("entry popover", 1280, 720))
        return 1;
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "entry popover: openbox did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    EntryPopoverTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(EntryPopoverTest, entryPopoverTestMain)
#include "tst_entrypopover.moc"
