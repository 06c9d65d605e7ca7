// The shared controls as an assistive tool reaches them: over the
// accessibility bus (AT-SPI) of a private X server's session, with Qt's xcb
// platform and its bridge, each call waiting for its answer no longer than a
// tool does. A press answers before what the click opens (a modal dialog)
// closes, and the click then happens; the cycler and the dropdowns are read
// (their value) and changed.
#include "AssistiveTool.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"
#include "ui/Accessibility.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/QELCycler.h"
#include "ui/QELDropdown.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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

namespace {

int accessibilityBusTestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.startForQt("ui_accessibility_bus"))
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
