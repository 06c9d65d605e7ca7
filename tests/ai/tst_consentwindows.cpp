// The consent question under a window manager: on a private X server with
// openbox, a question asked by a window that is not the main one (the
// invoice design, right after its file picker closed) opens over that window,
// also when the main window is the active one by then, and once answered that
// window is the active one again, where the user's typing goes. Asked again
// and again, with the window closed and opened anew.
#include "AiTestSupport.h"
#include "ConsentFixture.h"
#include "ai/views/AIConsentSheet.h"
#include "ai/views/AIConsentSheetPresenter.h"
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "support/PrivateXServer.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

const QString consentWindowsUser = u"0b7e4a9c-0000-4000-8000-00000000001c"_s;

QDialog* shownConsentWindow()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* sheet = qobject_cast<AIConsentSheet*>(widget); sheet && sheet->isVisible())
            return qobject_cast<QDialog*>(sheet->window());
    }
    return nullptr;
}

// The window the X server gives the keyboard to.
xcb_window_t consentKeyboardFocus()
{
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

// The invoice design window: its pane asks, after the user picked a file.
class ConsentInvoiceWindow : public QWidget
{
public:
    explicit ConsentInvoiceWindow(AIConsentStore& consent) : m_consent(consent)
    {
        setWindowTitle(u"Invoice design"_s);
        auto* column = new QVBoxLayout(this);
        m_pick = new QPushButton(u"Pick PDF"_s);
        m_client = new QLineEdit;
        m_client->setAccessibleName(u"Client name"_s);
        column->addWidget(m_pick);
        column->addWidget(m_client);
        resize(640, 420);
        connect(m_pick, &QPushButton::clicked, this, [this] { pickThenAsk(); });
    }

    QLineEdit* client() const { return m_client; }
    QPushButton* pick() const { return m_pick; }
    const std::optional<bool>& answer() const { return m_answer; }
    void forgetAnswer() { m_answer.reset(); }

private:
    void pickThenAsk()
    {
        // The file picker, modal on this window, cancelled as soon as it shows.
        QTimer::singleShot(300, this, [] {
            if (QWidget* picker = QApplication::activeModalWidget())
                static_cast<QDialog*>(picker)->reject();
        });
        QFileDialog::getOpenFileName(m_pick, u"Pick PDF"_s, QString(), u"PDF (*.pdf)"_s);
        QCoro::connect(m_consent.ensure(m_pick), this, [this](bool allowed) { m_answer = allowed; });
    }

    AIConsentStore& m_consent;
    QPushButton* m_pick;
    QLineEdit* m_client;
    std::optional<bool> m_answer;
};

} // namespace

class ConsentWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void questionOverTheWindowThatAsked();

private:
    AiTest::PrivateDefaults m_defaults;
    FakeProfiles m_profiles;
};

void ConsentWindowsTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
}

void ConsentWindowsTest::questionOverTheWindowThatAsked()
{
    AIConsentStore consent(
        m_profiles.onboarding(), [] { return std::optional<QString>(consentWindowsUser); },
        &AIConsentSheetPresenter::present);
    QMainWindow main;
    main.setWindowTitle(u"Vornelo"_s);
    main.resize(1000, 640);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    for (int round = 0; round < 6; ++round) {
        // Opened anew each round, over the main window.
        auto invoice = std::make_unique<ConsentInvoiceWindow>(consent);
        invoice->show();
        invoice->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(invoice.get()));

        // Two questions while the window is open, each right after its
        // picker: the first while the user turned to the main window as the
        // file was read, the second with the invoice window in front.
        for (int question = 0; question < 2; ++question) {
            const QString where = u"round %1, question %2"_s.arg(round).arg(question);
            invoice->forgetAnswer();
            QTest::mouseClick(invoice->pick(), Qt::LeftButton);
            if (question == 0) {
                main.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&main));
            }
            QTRY_VERIFY2_WITH_TIMEOUT(shownConsentWindow(), qPrintable(where), 10000);
            QDialog* sheet = shownConsentWindow();
            QVERIFY2(sheet->parentWidget() == invoice.get(), qPrintable(where));
            QVERIFY(sheet->windowHandle()->transientParent() == invoice->windowHandle());
            QTRY_VERIFY2(QApplication::activeWindow() == sheet, qPrintable(where));

            QTest::mouseClick(sheet->findChild<AIConsentSheet*>()->notNowButton(), Qt::LeftButton);
            QTRY_VERIFY(invoice->answer().has_value());
            QCOMPARE(*invoice->answer(), false);
            QTRY_VERIFY2(!shownConsentWindow(), qPrintable(where));
            // The invoice window has the keyboard again, at the X server too.
            QTRY_VERIFY2(QApplication::activeWindow() == invoice.get(), qPrintable(where));
            QTRY_VERIFY2(consentKeyboardFocus() == xcb_window_t(invoice->winId()), qPrintable(where));
            invoice->client()->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), u"Bakker"_s);
            QCOMPARE(invoice->client()->text(), u"Bakker"_s);
            invoice->client()->clear();
        }
        invoice->close();
        invoice.reset();
        QTRY_VERIFY(QApplication::activeWindow() == &main);
    }
}

namespace {

// The test's own X server with its window manager, made before the application starts.
int consentWindowsTestMain(int argc, char** argv)
{
    PrivateXServer server;
    if (!server.startForQt("consent windows", 1280, 720))
        return 1;
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "consent windows: openbox did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    ConsentWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(ConsentWindowsTest, consentWindowsTestMain)
#include "tst_consentwindows.moc"
