// The shared controls as an assistive tool reaches them: over the
// accessibility bus (AT-SPI) of a private X server's session, with Qt's xcb
// platform and its bridge, each call waiting for its answer no longer than a
// tool does. A press answers before what the click opens (a modal dialog)
// closes, and the click then happens; the cycler and the dropdowns are read
// (their value) and changed; a tool button's menu opens, and its entries are
// reached and act as a click on them does; a list's row acts as a click on it
// does; a message is read whole, not as its kind; every window's tree is read
// whole while its content changes, at each screen size.
#include "AssistiveTool.h"
#include "ChangingWindow.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"
#include "ui/Accessibility.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/QELCycler.h"
#include "ui/QELDropdown.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How long a call waits for its answer; a tool gives up on a silent program sooner.
constexpr int answerTimeout = 10000;

} // namespace

class AccessibilityBusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pressAnswersBeforeTheDialogItOpensCloses_data();
    void pressAnswersBeforeTheDialogItOpensCloses();
    void cyclerIsReadAndStepped();
    void dropdownsAreReadAndOpened();
    void toolButtonMenusOpenAndTheirEntriesAct_data();
    void toolButtonMenusOpenAndTheirEntriesAct();
    void listRowsActAsAClickDoes();
    void messagesAreReadWhole();
    void treesAreReadWhileTheyChange_data();
    void treesAreReadWhileTheyChange();

private:
    // Shows `control` in a window of its own and finds it on the bus by its name.
    std::optional<AssistiveTool::Node> showAndFind(QWidget* control, const QString& name);

    std::unique_ptr<AssistiveTool> m_tool;
    AssistiveTool::Node m_application;
    std::unique_ptr<QWidget> m_window;
};

void AccessibilityBusTest::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
             "needs a D-Bus session with the accessibility bus (scripts/with-test-session)");
    // As the program does at its start.
    Accessibility::install();
    m_tool = std::make_unique<AssistiveTool>(answerTimeout);
    const QString failure = m_tool->connectToBus();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The bridge registers the program once a window shows.
    QWidget first;
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    std::optional<AssistiveTool::Node> application;
    QTRY_VERIFY_WITH_TIMEOUT((application = AssistiveTool::run([this] { return m_tool->ownApplication(); })),
                             20000);
    m_application = *application;
}

std::optional<AssistiveTool::Node> AccessibilityBusTest::showAndFind(QWidget* control, const QString& name)
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(control);
    control->setAccessibleName(name);
    m_window->resize(320, 120);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return std::nullopt;
    // The bridge tells the bus of a new window as its events come in.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (auto found = AssistiveTool::run([&] { return m_tool->find(m_application, name); }))
            return found;
        QTest::qWait(50);
    }
    return std::nullopt;
}

void AccessibilityBusTest::pressAnswersBeforeTheDialogItOpensCloses_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("confirmation") << u"confirmation"_s;
    QTest::newRow("file picker") << u"file picker"_s;
}

void AccessibilityBusTest::pressAnswersBeforeTheDialogItOpensCloses()
{
    QFETCH(QString, dialog);
    auto* button = new QPushButton(u"Pick PDF"_s);
    bool dialogEnded = false;
    connect(button, &QPushButton::clicked, button, [button, dialog, &dialogEnded] {
        if (dialog == u"confirmation"_s) {
            QMessageBox box(QMessageBox::Question, u"Pick PDF"_s, u"Replace the brand?"_s,
                            QMessageBox::Yes | QMessageBox::No, button);
            box.exec();
        } else {
            QFileDialog picker(button, u"Pick PDF"_s);
            picker.setOption(QFileDialog::DontUseNativeDialog);
            picker.exec();
        }
        dialogEnded = true;
    });
    const std::optional<AssistiveTool::Node> node = showAndFind(button, u"Pick PDF"_s);
    QVERIFY(node);

    // The dialog is closed once the tool has its answer, or has given up
    // waiting for it: the answer must not wait for the dialog.
    std::atomic<bool> toolDone = false;
    QString shownDialog;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&toolDone, &shownDialog] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && toolDone) {
            shownDialog = modal->windowTitle();
            modal->close();
        }
    });
    closer.start(20);
    const std::optional<bool> answer = AssistiveTool::run([&] {
        const std::optional<bool> answered = m_tool->doAction(*node, u"Press"_s);
        toolDone = true;
        return answered;
    });
    QVERIFY2(answer, "no answer to the press while the dialog it opened was shown");
    QVERIFY(*answer);
    // The press clicked: the dialog was shown, and closed.
    QTRY_VERIFY(dialogEnded);
    QCOMPARE(shownDialog, u"Pick PDF"_s);
}

void AccessibilityBusTest::cyclerIsReadAndStepped()
{
    auto* cycler = new QELCycler;
    cycler->setOptions(QList<std::pair<QString, QString>>{{u"EUR"_s, u"EUR"_s}, {u"USD"_s, u"USD"_s}});
    cycler->setSelection(u"EUR"_s);
    const std::optional<AssistiveTool::Node> node = showAndFind(cycler, u"Currency"_s);
    QVERIFY(node);

    QCOMPARE(AssistiveTool::run([&] { return m_tool->text(*node); }), std::optional(u"EUR"_s));
    QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*node, u"Increase"_s); }), std::optional(true));
    QTRY_COMPARE(cycler->selection().toString(), u"USD"_s);
    QCOMPARE(AssistiveTool::run([&] { return m_tool->text(*node); }), std::optional(u"USD"_s));
    QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*node, u"Increase"_s); }), std::optional(true));
    QTRY_COMPARE(cycler->selection().toString(), u"EUR"_s);
    QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*node, u"Decrease"_s); }), std::optional(true));
    QTRY_COMPARE(cycler->selection().toString(), u"USD"_s);
}

void AccessibilityBusTest::dropdownsAreReadAndOpened()
{
    auto* owner = new QELDropdown;
    owner->setOptions(QList<std::pair<QString, QString>>{{u"Personal"_s, QString()}, {u"R&D"_s, u"team"_s}});
    owner->setSelection(u"team"_s);
    std::optional<AssistiveTool::Node> node = showAndFind(owner, u"Owner"_s);
    QVERIFY(node);
    QCOMPARE(AssistiveTool::run([&] { return m_tool->text(*node); }), std::optional(u"R&D"_s));
    QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*node, u"ShowMenu"_s); }), std::optional(true));
    QTRY_VERIFY(owner->menu() && owner->menu()->isVisible());
    owner->menu()->close();

    auto* language = new LanguagePickerDropdown;
    language->setSelection(u"nl"_s);
    node = showAndFind(language, u"Language"_s);
    QVERIFY(node);
    QCOMPARE(AssistiveTool::run([&] { return m_tool->text(*node); }), std::optional(u"Nederlands"_s));
    QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*node, u"Press"_s); }), std::optional(true));
    QTRY_VERIFY(language->isOpen());
    language->setOpen(false);
}

void AccessibilityBusTest::toolButtonMenusOpenAndTheirEntriesAct_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("clicks");
    // The person menu, New, Live sync and a project's More menu are instant menus.
    QTest::newRow("instant menu, show menu") << int(QToolButton::InstantPopup) << u"ShowMenu"_s << false;
    QTest::newRow("instant menu, press") << int(QToolButton::InstantPopup) << u"Press"_s << false;
    QTest::newRow("menu beside the button, show menu")
        << int(QToolButton::MenuButtonPopup) << u"ShowMenu"_s << false;
    QTest::newRow("menu beside the button, press") << int(QToolButton::MenuButtonPopup) << u"Press"_s << true;
}

void AccessibilityBusTest::toolButtonMenusOpenAndTheirEntriesAct()
{
    QFETCH(int, mode);
    QFETCH(QString, action);
    QFETCH(bool, clicks);
    auto* button = new QToolButton;
    button->setPopupMode(QToolButton::ToolButtonPopupMode(mode));
    auto* menu = new QMenu(button);
    int profiles = 0;
    bool confirmed = false;
    menu->addAction(u"Profile"_s, button, [&profiles] { ++profiles; });
    // An entry that asks first, as Sign out does: a modal question.
    menu->addAction(u"Sign out"_s, button, [button, &confirmed] {
        QMessageBox box(QMessageBox::Question, u"Sign out"_s, u"Sign out?"_s,
                        QMessageBox::Yes | QMessageBox::No, button);
        box.exec();
        confirmed = true;
    });
    button->setMenu(menu);
    int clicked = 0;
    connect(button, &QToolButton::clicked, button, [&clicked] { ++clicked; });
    const std::optional<AssistiveTool::Node> node = showAndFind(button, u"Account and more"_s);
    QVERIFY(node);
    QVERIFY(AssistiveTool::run([&] { return m_tool->actionNames(*node); }).contains(action));

    if (clicks) {
        QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*node, action); }), std::optional(true));
        QTRY_COMPARE(clicked, 1);
        QVERIFY(!menu->isVisible());
        return;
    }

    // The menu runs until it closes, and the question of the entry after it
    // until it is answered, so the tool's whole turn runs on its own thread:
    // it opens the menu, finds the entry among the application's windows and
    // presses it. Each call must answer at once.
    struct Turn
    {
        std::optional<bool> opened;
        bool menuShown = false;
        QStringList entryActions;
        std::optional<bool> pressed;
    };
    std::atomic<bool> menuShown = false;
    std::atomic<bool> toolDone = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        menuShown = menuShown || menu->isVisible();
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && toolDone)
            modal->close();
    });
    watcher.start(20);
    const Turn turn = AssistiveTool::run([&] {
        Turn seen;
        seen.opened = m_tool->doAction(*node, action);
        std::optional<AssistiveTool::Node> entry;
        for (int tries = 0; tries < 200 && !entry; ++tries) {
            QThread::msleep(50);
            if (menuShown)
                entry = m_tool->find(m_application, u"Sign out"_s);
        }
        seen.menuShown = menuShown;
        if (entry) {
            seen.entryActions = m_tool->actionNames(*entry);
            seen.pressed = m_tool->doAction(*entry, u"Press"_s);
        }
        toolDone = true;
        return seen;
    });
    QCOMPARE(turn.opened, std::optional(true));
    QVERIFY2(turn.menuShown, "the menu did not open");
    QVERIFY2(turn.entryActions.contains(u"Press"_s), qPrintable(turn.entryActions.join(u", "_s)));
    QVERIFY2(turn.pressed, "no answer to the entry's press while the question it asked was shown");
    // The entry acted as a click does: the menu closed and its question was asked.
    QTRY_VERIFY(confirmed);
    QVERIFY(!menu->isVisible());
    QCOMPARE(profiles, 0);
    QCOMPARE(clicked, 0);
}

void AccessibilityBusTest::listRowsActAsAClickDoes()
{
    auto* list = new QListView;
    auto* model = new QStringListModel(QStringList{u"Write the brief"_s, u"Call Smit & Zn"_s}, list);
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    QList<int> opened;
    connect(list, &QListView::activated, list,
            [&opened](const QModelIndex& index) { opened.append(index.row()); });
    QVERIFY(showAndFind(list, u"Tasks"_s));
    std::optional<AssistiveTool::Node> row;
    QTRY_VERIFY((row = AssistiveTool::run([&] { return m_tool->find(m_application, u"Call Smit & Zn"_s); })));
    QCOMPARE(AssistiveTool::run([&] { return m_tool->actionNames(*row); }), QStringList{u"Press"_s});
    QCOMPARE(AssistiveTool::run([&] { return m_tool->doAction(*row, u"Press"_s); }), std::optional(true));
    QTRY_COMPARE(opened, QList<int>{1});
    QCOMPARE(list->currentIndex().row(), 1);
}

void AccessibilityBusTest::messagesAreReadWhole()
{
    const QString refusal = u"Invalid login credentials. Check your email and password."_s;
    auto* line = new QLabel;
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    const std::optional<AssistiveTool::Node> node = showAndFind(line, u"Error"_s);
    QVERIFY(node);
    line->setText(refusal);
    QTRY_COMPARE(AssistiveTool::run([&] { return m_tool->name(*node); }), refusal);
}

void AccessibilityBusTest::treesAreReadWhileTheyChange_data()
{
    ChangingWindow::addScreenSizeRows();
}

void AccessibilityBusTest::treesAreReadWhileTheyChange()
{
    QFETCH(QSize, size);
    m_window.reset();
    auto* window = new ChangingWindow;
    m_window.reset(window);
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(AssistiveTool::run([&] { return m_tool->find(m_application, u"Pages"_s); }));

    // The program goes on between the tool's questions: a change, and what it
    // brings on the next turns (the scroll bars shown and hidden, the layout),
    // so that the tree stays as it is until the next change.
    bool barShown = false;
    bool barHidden = false;
    const auto between = [window, &barShown, &barHidden] {
        window->change();
        for (const QEvent::Type brought : {QEvent::MetaCall, QEvent::LayoutRequest, QEvent::MetaCall})
            QCoreApplication::sendPostedEvents(nullptr, brought);
        const bool shown = window->pages()->verticalScrollBar()->isVisible();
        barShown = barShown || shown;
        barHidden = barHidden || !shown;
    };
    for (int round = 0; round < 2; ++round) {
        int nodes = 0;
        const QStringList faults =
            AssistiveTool::run([&] { return m_tool->readTree(m_application, between, &nodes); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
        QVERIFY2(nodes > 12, qPrintable(QString::number(nodes)));
    }
    QVERIFY(barShown && barHidden);
}

namespace {

int accessibilityBusTestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.startForQt("ui_accessibility_bus", 1920, 1080))
        return 1;
    // The bridge serves the bus whether or not a screen reader asked for it.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    AccessibilityBusTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(AccessibilityBusTest, accessibilityBusTestMain)

#include "tst_accessibilitybus.moc"
