/*
 * Clicks through the account deletion panel and sheet against a running server, with the request
 * altered on its way to provoke each failure. routed() wraps AccountDeletion::live: it counts the
 * request, waits at a gate if there is one, changes one part and sends it on. init() gives each
 * test and each data row a fresh signed-in account and a zero count, so the numbers in m_sent
 * belong to one row. The results are read from the panel, from the session store and from the
 * server's own data file.
 */
#include "ScreensFixture.h"
#include "accounts/views/AccountDeletedAlert.h"
#include "accounts/views/DeleteAccountPanel.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Holds deletion requests back until the test lets them go.
class DeletionGate : public QObject
{
    Q_OBJECT

signals:
    void opened();
};

namespace {

enum class Route { asIs, wrongWord, rejectedToken, closedPort };

// The application's transfer with the request changed on the way, counting
// the requests; waits at `gate` first when one is given.
AccountDeletion::Send routed(Route route, int& sent, DeletionGate* gate = nullptr)
{
    // A coroutine lambda reads its captures from the lambda object even after a wait, so the Send
    // holding it must live until the request ends, and so must `sent` and `gate`.
    return [route, &sent, gate](Supabase::PreparedRequest request) -> QCoro::Task<HttpAnswer> {
        // Counted before the wait, so a test can see a request that is still held. Once the count
        // is 1, the coroutine is already waiting at the gate.
        ++sent;
        // A signal emitted before this wait begins is not seen, so a test opens the gate only when
        // the deletion is under way.
        if (gate)
            co_await qCoro(gate, &DeletionGate::opened);
        switch (route) {
        case Route::asIs:
            break;
        case Route::wrongWord:
            request.body = R"({"confirm":"please"})";
            break;
        case Route::rejectedToken:
            // Replaces the header of this one request; the store keeps its real token and stays
            // signed in.
            request.request.setRawHeader("Authorization", "Bearer not-a-token");
            break;
        case Route::closedPort: {
            QUrl url = request.request.url();
            // Only the port changes, so the connection itself fails and no answer arrives.
            url.setPort(9);
            request.request.setUrl(url);
            break;
        }
        }
        co_return co_await AccountDeletion::live(request);
    };
}

QMessageBox* deletedAlert()
{
    // A closed alert may exist for a while before it is destroyed, so only a visible one counts.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(AccountDeletedAlert::objectName) && window->isVisible())
            return qobject_cast<QMessageBox*>(window);
    }
    return nullptr;
}

} // namespace

// The deletion panel and sheet with every outcome, against vornelo-server.
class DeletionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_fx.start(); }
    void init()
    {
        // Cleared before the store is made, so that no session of an earlier row is found.
        clearSessionItems();
        m_auth = m_fx.makeAuth();
        ScreensFixture::signUp(*m_auth, u"leaving"_s);
        m_sent = 0;
    }
    void cleanup()
    {
        // Runs after a failed row too; an alert left open would be taken for the next row's.
        if (QMessageBox* alert = deletedAlert())
            alert->close();
    }

    void outcomes_data();
    void outcomes();
    void doubleClickDeletesOnce();
    void cancelReturnsToTheStart();
    void sheetClosesWithEscapeButNotWhileDeleting();

private:
    std::unique_ptr<DeleteAccountPanel> showPanel(Route route, DeletionGate* gate = nullptr)
    {
        auto panel = std::make_unique<DeleteAccountPanel>(*m_auth, false, std::function<void()>(),
                                                          routed(route, m_sent, gate));
        panel->resize(460, 200);
        panel->show();
        // QVERIFY returns without a value and cannot be used in a function that has a result, so a
        // panel that does not show ends the run.
        if (!QTest::qWaitForWindowExposed(panel.get()))
            qFatal("the panel was not shown");
        return panel;
    }

    qint64 usersWithId(const QString& id)
    {
        // Reads the data file instead of asking through the client, so the answer does not depend
        // on the session: 1 while the account exists, 0 once it is gone.
        return ServerDataFile(m_fx.plain().dataFile())
            .count(u"SELECT count(*) FROM auth_users WHERE id = ?1"_s, id);
    }

    ScreensFixture m_fx;
    // Declared after m_fx, so it is destroyed before the clients and servers it works with.
    std::unique_ptr<AuthStore> m_auth;
    int m_sent = 0;
};

void DeletionTest::outcomes_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("failure"); // empty: deleted
    QTest::addColumn<bool>("offersSignIn");
    QTest::newRow("deleted") << Route::asIs << QString() << false;
    QTest::newRow("refused by the function")
        << Route::wrongWord << u"Your account was not deleted. Try again in a moment."_s << false;
    QTest::newRow("token rejected")
        << Route::rejectedToken
        << u"Your session has expired, so your account was not deleted. Sign in again and retry."_s << true;
    QTest::newRow("no connection")
        << Route::closedPort
        << u"No connection. Your account was not deleted. Try again when you are online."_s << false;
}

void DeletionTest::outcomes()
{
    QFETCH(Route, route);
    QFETCH(QString, failure);
    QFETCH(bool, offersSignIn);
    // Taken before the deletion, because a successful one signs the store out.
    const QString userId = m_auth->userId().value();
    std::unique_ptr<DeleteAccountPanel> panel = showPanel(route);
    QVERIFY(!panel->isConfirming());
    QVERIFY(clickNamed(panel.get(), u"Delete account"_s));
    QVERIFY(panel->isConfirming());
    QVERIFY(clickNamed(panel.get(), u"Delete permanently"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isDeleting(), 20000);
    QCOMPARE(m_sent, 1);

    if (failure.isEmpty()) {
        QVERIFY(!panel->failure());
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(usersWithId(userId), 0);
        // Must follow without a wait: any event loop run before this line could let the alert
        // appear and fail the check.
        QVERIFY(!deletedAlert()); // it follows a moment later
        QTRY_VERIFY(deletedAlert());
        QCOMPARE(deletedAlert()->text(), u"Account deleted"_s);
        QCOMPARE(deletedAlert()->informativeText(), u"Your account and all your data have been deleted."_s);
        // Over the window whose action deleted the account.
        QCOMPARE(deletedAlert()->parentWidget(), panel->window());
        return;
    }
    QCOMPARE(panel->failureLine()->text(), failure);
    QVERIFY(panel->failureLine()->isVisibleTo(panel.get()));
    QCOMPARE(usersWithId(userId), 1);
    QVERIFY(m_auth->isSignedIn());
    QVERIFY(panel->isConfirming()); // the user may try again at once
    QVERIFY(panel->deletePermanentlyButton()->isEnabled());
    // byName gives null for a missing or hidden button, so the row's flag is compared with whether
    // the user can see it.
    QCOMPARE(bool(byName<QPushButton>(panel.get(), u"Sign in again"_s)), offersSignIn);
    if (offersSignIn) {
        QVERIFY(clickNamed(panel.get(), u"Sign in again"_s));
        QVERIFY(!m_auth->isSignedIn());
        // The button ends the session but leaves the remembered e-mail in place.
        QVERIFY(QCoro::waitFor(AuthStore::rememberedEmail()));
    }
}

void DeletionTest::doubleClickDeletesOnce()
{
    // Declared before the panel, so it outlives the request that waits on it.
    DeletionGate gate;
    std::unique_ptr<DeleteAccountPanel> panel = showPanel(Route::wrongWord, &gate);
    QVERIFY(clickNamed(panel.get(), u"Delete account"_s));
    // With the gate shut the first request cannot finish, so the further clicks all fall into a
    // running deletion.
    QTest::mouseDClick(panel->deletePermanentlyButton(), Qt::LeftButton);
    QTest::mouseClick(panel->deletePermanentlyButton(), Qt::LeftButton);
    QTRY_COMPARE(m_sent, 1);
    QVERIFY(panel->isDeleting());
    QVERIFY(!panel->deletePermanentlyButton()->isEnabled());
    QVERIFY(!panel->cancelButton()->isEnabled());
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QVERIFY(panel->isConfirming());
    emit gate.opened();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isDeleting(), 20000);
    // Counted again at the end, in case a click was kept and sent a second request after the
    // first.
    QCOMPARE(m_sent, 1);
    QCOMPARE(panel->failure(), AccountDeletion::Outcome::failed);
}

void DeletionTest::cancelReturnsToTheStart()
{
    // The closed port gives a failure that Cancel then has to clear.
    std::unique_ptr<DeleteAccountPanel> panel = showPanel(Route::closedPort);
    QVERIFY(clickNamed(panel.get(), u"Delete account"_s));
    QVERIFY(clickNamed(panel.get(), u"Delete permanently"_s));
    QTRY_VERIFY_WITH_TIMEOUT(panel->failure(), 20000);
    QVERIFY(clickNamed(panel.get(), u"Cancel"_s));
    QVERIFY(!panel->isConfirming());
    QVERIFY(!panel->failure());
    QVERIFY(!panel->failureLine()->isVisibleTo(panel.get()));
    QVERIFY(byName<QPushButton>(panel.get(), u"Delete account"_s));
    // Opening the confirmation again must not bring the old failure back.
    QVERIFY(clickNamed(panel.get(), u"Delete account"_s));
    QVERIFY(!panel->failureLine()->isVisibleTo(panel.get()));
    // Escape has no meaning for the panel in the settings.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    QVERIFY(panel->isConfirming());
}

void DeletionTest::sheetClosesWithEscapeButNotWhileDeleting()
{
    DeletionGate gate;
    DeleteAccountSheet sheet(*m_auth, routed(Route::wrongWord, m_sent, &gate));
    QSignalSpy closed(&sheet, &QDialog::finished);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(sheet.panel()->isConfirming()); // the sheet starts at the confirmation
    QVERIFY(clickNamed(&sheet, u"Delete permanently"_s));
    QTRY_VERIFY(sheet.panel()->isDeleting());
    // QDialog closes on Escape by default; the sheet has to hold that back while a request is out,
    // and finished() must stay silent.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QCOMPARE(closed.count(), 0);
    emit gate.opened();
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.panel()->isDeleting(), 20000);
    QVERIFY(sheet.panel()->failure());
    // The same key closes the sheet once the deletion has failed, and the account stays signed in.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(m_auth->isSignedIn());
}

VORNELO_TEST_MAIN(DeletionTest)
#include "tst_deletion.moc"
