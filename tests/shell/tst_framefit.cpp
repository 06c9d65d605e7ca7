// Windows fit the screen with the frame the desktop puts around them: on a
// private X server with a window manager (openbox), the main window and the
// windows its person menu opens lie within the screen's free area, frame and
// title bar included, once the window manager has framed them. The screen's
// size comes from VORNELO_TEST_SCREEN ("1280x720"); pictures of the whole
// screen show the frames.
#include "ShellTestSupport.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/views/ClaudeTrackingView.h"
#include "shell/SessionFlow.h"
#include "shell/WindowFrame.h"
#include "shell/views/AboutView.h"
#include "shell/views/MainToolbar.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/RootView.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/PopupMenus.h"
#include "support/PrivateXServer.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QSize screenSize()
{
    const QStringList parts = qEnvironmentVariable("VORNELO_TEST_SCREEN", u"1280x720"_s).split(u'x');
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

QString describe(const QRect& frame)
{
    return u"frame %1,%2 %3 x %4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// The shown window of a class, any top-level one.
QWidget* shownWindow(const QString& className)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == className)
            return widget;
    }
    return nullptr;
}

} // namespace

class FrameFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowFitsWithItsFrame_data();
    void mainWindowFitsWithItsFrame();
    void personMenuWindowsFitWithTheirFrames_data();
    void personMenuWindowsFitWithTheirFrames();

private:
    // Waits until the window manager has framed `window` and the frame lies
    // within the screen's free area.
    void verifyFramedWithinReach(QWidget* window);
    QString pictureName(const QString& what) const
    {
        return u"frame-fit-%1x%2-%3"_s.arg(m_screen.width()).arg(m_screen.height()).arg(what);
    }

    const QSize m_screen = screenSize();
    StoreFixture m_fx;
    TimerStore m_timer;
    std::unique_ptr<SessionFlow> m_session;
    std::unique_ptr<MainWindow> m_signedIn;
    QTemporaryDir m_sessionLogs;
    std::unique_ptr<ClaudeWatcher> m_watcher;
};

void FrameFitTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(QPoint(0, 0), m_screen));
    StoreFixture::startServer();
    m_fx.reset();
    // As the program does at its start.
    ScreenFit::install();
}

void FrameFitTest::cleanupTestCase()
{
    m_signedIn.reset();
    m_session.reset();
}

void FrameFitTest::verifyFramedWithinReach(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    QTRY_VERIFY(handle->isExposed());
    QTRY_VERIFY2(!handle->frameMargins().isNull(), "the window manager puts a frame around the window");
    const QRect area = window->screen()->availableGeometry();
    QTRY_VERIFY2(area.contains(handle->frameGeometry()), qPrintable(describe(handle->frameGeometry())));
    // The title bar is on the screen: the window can be taken by it and moved.
    QVERIFY(handle->frameGeometry().top() >= area.top());
    QVERIFY(handle->frameMargins().top() > 0);
}

void FrameFitTest::mainWindowFitsWithItsFrame_data()
{
    QTest::addColumn<QString>("saved");
    QTest::newRow("a fresh start") << QString();
    QTest::newRow("saved filling the screen") << u"0 0 %1 %2"_s.arg(m_screen.width()).arg(m_screen.height());
    QTest::newRow("saved with its top above the screen") << u"43 -46 1180 860"_s;
    // Wholly on a screen of 1,366 by 768, against its right edge, and on one of 1,920 by 1,080.
    QTest::newRow("saved at the right edge of a larger screen") << u"86 24 1280 700 0 0 1366 768"_s;
    QTest::newRow("saved at the bottom right of a larger screen") << u"740 300 1180 760 0 0 1920 1080"_s;
}

void FrameFitTest::mainWindowFitsWithItsFrame()
{
    QFETCH(QString, saved);
    if (saved.isEmpty())
        UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    else
        UserDefaults::open().setValue(QLatin1StringView(WindowFrame::savedFrameKey), saved);
    SessionFlow session(m_fx.auth(), m_fx.store(), m_timer, [](const std::optional<QString>&) {});
    QRect closedAt;
    // Closed, it saves where it was; opened again, it comes back there.
    for (int opened = 0; opened < 2; ++opened) {
        MainWindow window(session);
        window.show();
        verifyFramedWithinReach(&window);
        if (opened == 1)
            QTRY_COMPARE(window.geometry(), closedAt);
        // Its minimum leaves room for the frame.
        const QMargins frame = window.windowHandle()->frameMargins();
        QVERIFY(window.minimumHeight() + frame.top() + frame.bottom() <= m_screen.height());
        closedAt = window.geometry();
        window.close();
    }
}

void FrameFitTest::personMenuWindowsFitWithTheirFrames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("opened");
    QList<std::pair<QString, QString>> personMenu = ShellTest::personMenuWindows();
    // The two the application itself answers.
    personMenu += {{u"Auto-track Claude sessions."_s, u"ClaudeTrackingView"_s}, {u"About"_s, u"AboutView"_s}};
    for (const auto& [entry, opened] : personMenu)
        QTest::newRow(qPrintable(entry)) << entry << opened;
}

void FrameFitTest::personMenuWindowsFitWithTheirFrames()
{
    QFETCH(QString, entry);
    QFETCH(QString, opened);

    if (!m_signedIn) {
        UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
        StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s);
        m_session = std::make_unique<SessionFlow>(m_fx.auth(), m_fx.store(), m_timer,
                                                  [](const std::optional<QString>&) {});
        m_signedIn = std::make_unique<MainWindow>(*m_session);
        // The two entries the application itself answers, as it does.
        MainWindowActions& actions = m_signedIn->actions();
        connect(actions.about(), &QAction::triggered, this, [this] { AboutView::present(m_signedIn.get()); });
        m_watcher = std::make_unique<ClaudeWatcher>(m_sessionLogs.path(), m_sessionLogs.filePath(u"lock"_s));
        actions.claudeTracking()->setVisible(true);
        connect(actions.claudeTracking(), &QAction::triggered, this, [this] {
            auto* sheet = new ClaudeTrackingView(*m_watcher, m_fx.store(), m_signedIn.get());
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
        });
        m_session->launch();
        m_signedIn->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_signedIn->mainView() && !m_signedIn->rootView()->splash(), 20000);
        verifyFramedWithinReach(m_signedIn.get());
        QVERIFY(!Screenshots::saveScreen(m_signedIn->screen(), pictureName(u"main-window"_s)).isNull());
    }

    QToolButton* person = m_signedIn->mainView()->toolbar()->overflowButton();
    const QStringList offered = chooseInPopup([person] { QTest::mouseClick(person, Qt::LeftButton); }, entry);
    QVERIFY2(offered.contains(entry), qPrintable(offered.join(u" | "_s)));
    QWidget* window = nullptr;
    QTRY_VERIFY((window = shownWindow(opened)));
    verifyFramedWithinReach(window);
    QTRY_VERIFY(Screenshots::laidOut(window));
    window->repaint();
    const QString name = opened.chopped(opened.endsWith(u"View"_s) ? 4 : 0).toLower();
    QVERIFY(!Screenshots::saveScreen(window->screen(), pictureName(name)).isNull());
    window->close();
    QTRY_VERIFY(!shownWindow(opened));
}

namespace {

// The test's own X server with its window manager, made before the application starts.
int frameFitTestMain(int argc, char** argv)
{
    const QSize screen = screenSize();
    PrivateXServer server;
    if (!server.startForQt("frame fit", screen.width(), screen.height()))
        return 1;
    if (!server.startWindowManager()) {
        std::fprintf(stderr, "frame fit: openbox did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    FrameFitTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(FrameFitTest, frameFitTestMain)
#include "tst_framefit.moc"
