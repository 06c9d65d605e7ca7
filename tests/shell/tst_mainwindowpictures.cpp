// Pictures of the signed-in main window, its project board with a running
// timer (also with the notice of a local data service that ended) and its
// earnings page, in the light and the dark look, in English
// and Dutch, against vornelo-server.
#include "backend/LocalBackend.h"
#include "shell/SessionFlow.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindowActions.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "text/TextFill.h"
#include "ui/UiTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the signed-in main window once for each look row and saves four pictures of it. A row
// resets the fixture, puts projects and tasks on the server, lets SessionFlow load them into the
// fixture's store and then leads the same window from one state to the next, so each picture rests
// on the steps before it. The language and the LocalBackend state are shared by the whole process,
// so what one row leaves there would show in the next.
class MainWindowPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void cleanupTestCase() { Loc::shared().setLang(u"en"_s); }
    void pictures_data();
    void pictures();

private:
    StoreFixture m_fx;
};

void MainWindowPicturesTest::pictures_data()
{
    UiTest::addLookRows();
}

void MainWindowPicturesTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    const QString suffix = UiTest::lookSuffix(scheme, language);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);

    m_fx.reset();
    const Project site =
        StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s, {{u"hourly_rate"_s, 90}});
    StoreFixture::insertProject(m_fx.me(), u"Brand book"_s);
    StoreFixture::insertTask(m_fx.me(), site.id, u"Design the order page"_s, {{u"priority"_s, u"high"_s}});
    // A start time 1500 seconds back makes this the task that runningTask() has to find below,
    // with about 25 minutes on its timer.
    StoreFixture::insertTask(
        m_fx.me(), site.id, u"Write the product copy"_s,
        {{u"status"_s, u"in_progress"_s},
         {u"started_at"_s, StoreFixture::isoText(QDateTime::currentDateTimeUtc().addSecs(-25 * 60))}});
    StoreFixture::insertTask(m_fx.me(), site.id, u"Set up the payment provider"_s,
                             {{u"status"_s, u"completed"_s}});

    TimerStore timer;
    SessionFlow session(m_fx.auth(), m_fx.store(), timer, [](const std::optional<QString>&) {});
    // The launch is not awaited: it goes on while the window is built, and the sessionReady spy
    // below tells when the view is ready.
    session.launch();
    // Declared after the timer and the session, so it is destroyed first and takes along the view
    // that was built on the session.
    QWidget window;
    auto* actions = new MainWindowActions(m_fx.store(), m_fx.auth(), &window);
    auto* view = new MainView(session, *actions, &window);
    QSignalSpy ready(view, &MainView::sessionReady);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(1280, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
    m_fx.store().view().setSelectedProjectId(site.id);
    QTRY_VERIFY(m_fx.store().tasks().runningTask());
    // Lets pending layout and paint events run, so that the picture shows the state just set.
    QCoreApplication::processEvents();
    QVERIFY(!Screenshots::save(&window, u"main-window"_s + suffix).isNull());

    // The notice of the application's own data service that ended: starting again, and could not.
    LocalBackend::shared().setRestarting();
    QCoreApplication::processEvents();
    QVERIFY(!Screenshots::save(&window, u"main-window-service-restarting"_s + suffix).isNull());
    const QString noPort = authScreenText(u"refusedNoPort"_s, language);
    // The reason is looked up in the row's language too, so the filled sentence does not mix two
    // languages.
    LocalBackend::shared().setStopped(
        TextFill::braces(authScreenText(u"serviceNotRestarted"_s, language), {{u"reason"_s, noPort}}));
    QCoreApplication::processEvents();
    QVERIFY(!Screenshots::save(&window, u"main-window-service-stopped"_s + suffix).isNull());
    // Without this the notice would still be set for the earnings picture and for the next row.
    LocalBackend::shared().reset();

    m_fx.store().view().setSidebarSelection(ViewState::SidebarSelection::earnings());
    QCoreApplication::processEvents();
    QVERIFY(!Screenshots::save(&window, u"main-window-earnings"_s + suffix).isNull());
}

VORNELO_TEST_MAIN(MainWindowPicturesTest)
#include "tst_mainwindowpictures.moc"
