// The application as a person uses it, offscreen against vornelo-server: the
// real application object with its main window, from the splash through
// signing up on the screens, a project with tasks, the timer from the
// keyboard, a second account and the switch back, to signing out; and a
// second launch handing over to the running one.
#include "accounts/KeychainItems.h"
#include "accounts/views/AuthField.h"
#include "accounts/views/SignInScreen.h"
#include "accounts/views/SignUpPages.h"
#include "accounts/views/SignUpWizard.h"
#include "app/VorneloApp.h"
#include "platform/instance/SingleInstance.h"
#include "platform/keychain/Keychain.h"
#include "shell/SidebarProjectModel.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/RootView.h"
#include "shell/views/SidebarView.h"
#include "store/StoreFixture.h"
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/StickyTimerBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

template <typename W>
W* byName(QWidget* root, const QString& name)
{
    for (W* widget : root->findChildren<W*>()) {
        if (widget->accessibleName() == name && widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

void clearSession()
{
    using namespace KeychainItems;
    for (const QString& item : QStringList{session(), password(), accounts()} + legacySession())
        QCoro::waitFor(Keychain::remove(item));
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signUpWorkSwitchAccountsAndSignOut();
    void secondLaunchRaisesTheMainWindow();

private:
    // Opens the sign-up wizard from the sign-in screen and creates the account there.
    static void signUpOnScreens(MainWindow& window, const QString& email);
    // A project with tasks, made through the store as an assistant's answer is.
    static Project createProject(VorneloApp& app, const QString& name, const QStringList& tasks);
    static QStringList storeProjects(VorneloApp& app);
    static QStringList sidebarProjects(MainWindow& window);
    // Sends a key to whatever has the focus, as typing does.
    static void press(Qt::Key key);
    static QString serverStart(const QString& taskId, const TestUser& owner);
};

void EndToEndTest::initTestCase()
{
    clearSession();
    StoreFixture::startServer();
    VorneloApp::prepareAppearance();
}

void EndToEndTest::signUpOnScreens(MainWindow& window, const QString& email)
{
    QTRY_VERIFY(window.rootView() && window.rootView()->signInScreen());
    SignInScreen* signIn = window.rootView()->signInScreen();
    QTest::mouseClick(signIn->createAccountButton(), Qt::LeftButton);
    QTRY_VERIFY(signIn->wizard());
    SignUpWizard* wizard = signIn->wizard();
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    const auto type = [wizard](const QString& field, const QString& text) {
        auto* entry = byName<AuthField>(wizard->page(), field);
        QVERIFY2(entry, qPrintable(field));
        QTest::keyClicks(entry, text);
    };
    const auto next = [wizard] {
        QVERIFY(wizard->primaryButton()->isEnabled());
        QTest::mouseClick(wizard->primaryButton(), Qt::LeftButton);
    };
    type(u"Full name"_s, u"Ada Lovelace"_s);
    next();
    type(u"Email"_s, email);
    next();
    type(u"Password"_s, testPassword());
    type(u"Confirm password"_s, testPassword());
    next();
    while (wizard->skipButton()->isVisible())
        QTest::mouseClick(wizard->skipButton(), Qt::LeftButton);
    auto* referral = byName<QAbstractButton>(wizard->page(), u"Friend or colleague"_s);
    QVERIFY(referral);
    QTest::mouseClick(referral, Qt::LeftButton);
    next();
    QTRY_VERIFY_WITH_TIMEOUT(window.mainView(), 20000);
}

Project EndToEndTest::createProject(VorneloApp& app, const QString& name, const QStringList& tasks)
{
    AIProjectDraft project;
    project.name = name;
    QList<AITaskDraft> drafts;
    for (const QString& title : tasks) {
        AITaskDraft draft;
        draft.title = title;
        drafts.append(draft);
    }
    project.tasks = drafts;
    AIParseResult answer;
    answer.intent = u"create_project"_s;
    answer.projects = QList<AIProjectDraft>{project};
    awaitTask(app.store().assistant().applyAIResult(answer, app.auth()));
    // A reload started by the sign-in may still replace the list: the live
    // feed then brings the project back.
    const auto stored = [&app, &name]() -> std::optional<Project> {
        for (const Project& project : app.store().account().projects()) {
            if (project.name == name)
                return project;
        }
        return std::nullopt;
    };
    if (!QTest::qWaitFor([&stored] { return stored().has_value(); }, 20000))
        return {};
    return *stored();
}

QStringList EndToEndTest::storeProjects(VorneloApp& app)
{
    QStringList names;
    for (const Project& project : app.store().account().projects())
        names.append(project.name);
    return names;
}

QStringList EndToEndTest::sidebarProjects(MainWindow& window)
{
    QStringList names;
    if (!window.mainView())
        return names;
    for (const SidebarRow& row : window.mainView()->sidebar()->projectModel()->rows()) {
        if (row.kind == SidebarRow::Kind::project)
            names.append(row.title);
    }
    return names;
}

void EndToEndTest::press(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key);
}

QString EndToEndTest::serverStart(const QString& taskId, const TestUser& owner)
{
    const std::optional<TaskItem> row = awaitTask(TaskArea::fetchTask(taskId, owner.token));
    return row ? row->started_at.value_or(QString()) : u"(gone)"_s;
}

void EndToEndTest::signUpWorkSwitchAccountsAndSignOut()
{
    VorneloApp app;
    app.start();
    MainWindow& window = app.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), u"Vornelo"_s);
    // At least 1080 x 760 of content, below the menu bar.
    QCOMPARE(window.minimumSize(), QSize(1080, 760 + window.menuBar()->sizeHint().height()));
    QVERIFY(window.rootView()->splash());
    QVERIFY(window.rootView()->signInScreen());
    QTRY_VERIFY_WITH_TIMEOUT(!window.rootView()->splash(), 5000);

    // The first account, signed up on the screens: the main view loads it and live sync starts.
    const QString first = u"first.e2e@example.com"_s;
    signUpOnScreens(window, first);
    QTRY_VERIFY_WITH_TIMEOUT(app.store().sync().realtimeConnected(), 20000);
    QCOMPARE(app.auth().email(), first);

    const Project work = createProject(app, u"First work"_s, {u"Write"_s, u"Review"_s});
    QVERIFY2(!app.store().lastError(), qPrintable(app.store().lastError().value_or(QString())));
    QTRY_COMPARE(sidebarProjects(window), QStringList{u"First work"_s});

    // The timer from the keyboard: the cursor onto a task, Space starts it, Space stops it.
    app.store().view().setSelectedProjectId(work.id);
    window.activateWindow();
    window.mainView()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.mainView()));
    press(Qt::Key_Down);
    const std::optional<QString> cursor = window.mainView()->keyboardFocusedTaskId();
    QVERIFY(cursor);
    const TestUser firstUser{app.auth().userId().value(), first,
                             awaitTask(app.auth().validToken(30)).value()};
    press(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(app.store().tasks().runningTask(), 10000);
    QCOMPARE(app.store().tasks().runningTask()->id, *cursor);
    QTRY_VERIFY(!serverStart(*cursor, firstUser).isEmpty());
    QTRY_VERIFY(window.mainView()->timerBar()->isVisible());
    // The floating timer window opened with the timer; the offscreen platform
    // activates every window it shows, a desktop does not activate this one.
    QTRY_VERIFY(app.floatingWindow().isVisible());
    window.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.mainView()));
    press(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!app.store().tasks().runningTask(), 10000);
    QTRY_VERIFY(serverStart(*cursor, firstUser).isEmpty());

    // A second account: the first is remembered, the sign-in screen comes back empty-handed.
    window.actions().addAccount()->trigger();
    QTRY_VERIFY(window.rootView()->signInScreen());
    QVERIFY(storeProjects(app).isEmpty());
    const QString second = u"second.e2e@example.com"_s;
    signUpOnScreens(window, second);
    const Project secondWork = createProject(app, u"Second work"_s, {u"Plan"_s});
    QTRY_COMPARE(sidebarProjects(window), QStringList{u"Second work"_s});
    const TestUser secondUser{app.auth().userId().value(), second,
                              awaitTask(app.auth().validToken(30)).value()};

    // Back to the first through the account menu: its data and feed, none of the second's.
    QMenu accounts;
    window.actions().fillAccountMenu(&accounts);
    QAction* toFirst = nullptr;
    for (QAction* entry : accounts.actions()) {
        if (entry->text() == second)
            QVERIFY2(!entry->isEnabled(), "the current account is not offered");
        if (entry->text() == first)
            toFirst = entry;
    }
    QVERIFY(toFirst);
    toFirst->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(app.auth().email(), std::optional<QString>(first), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(storeProjects(app), QStringList{u"First work"_s}, 10000);
    QTRY_COMPARE(sidebarProjects(window), QStringList{u"First work"_s});
    QVERIFY(app.store().tasks().tasksByProject().value(secondWork.id).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(app.store().sync().realtimeConnected(), 20000);

    const TaskItem fromElsewhere = StoreFixture::insertTask(firstUser, work.id, u"From another device"_s);
    const TaskItem notMine = StoreFixture::insertTask(secondUser, secondWork.id, u"The second's task"_s);
    const auto holds = [&app](const TaskItem& task) {
        const QList<TaskItem> listed = app.store().tasks().tasksByProject().value(task.project_id);
        return std::any_of(listed.cbegin(), listed.cend(),
                           [&](const TaskItem& row) { return row.id == task.id; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(holds(fromElsewhere), 10000);
    QVERIFY(!holds(notMine));

    // Signing out: the sign-in screen, no data, no live sync.
    window.actions().signOut()->trigger();
    QTRY_VERIFY(window.rootView()->signInScreen());
    QVERIFY(!window.mainView());
    QVERIFY(storeProjects(app).isEmpty());
    QVERIFY(!app.store().sync().syncAuth());
    QVERIFY(!app.store().sync().isSafetyPollRunning());
}

// A later launch asks the running application over the session bus: its
// main window, closed before, comes back.
void EndToEndTest::secondLaunchRaisesTheMainWindow()
{
    const QString service = u"app.vornelo.EndToEnd.p%1"_s.arg(QCoreApplication::applicationPid());
    VorneloApp app;
    SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"running"_s), service);
    QCOMPARE(running.claim(), SingleInstance::Claim::first);
    app.followInstance(running);
    app.start();
    QVERIFY(QTest::qWaitForWindowExposed(&app.mainWindow()));
    app.mainWindow().close();
    QVERIFY(!app.mainWindow().isVisible());

    SingleInstance later(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"later"_s), service);
    QCOMPARE(later.claim(), SingleInstance::Claim::handedOver);
    QTRY_VERIFY(app.mainWindow().isVisible());
    QDBusConnection::disconnectFromBus(u"later"_s);
    QDBusConnection::disconnectFromBus(u"running"_s);
}

VORNELO_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
