// The floating timer on a whole screen of the size $VORNELO_TEST_SCREEN
// ("1280x720"): where it first settles, its card in the screen's free area
// with the corner's inset, and a picture of the screen with it, running, in
// each look.
#include "TimerTestSupport.h"
#include "accounts/AuthStore.h"
#include "records/UserDefaults.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "timer/CornerSnap.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/FloatingWidget.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads the size from the environment. An unset variable, or one that does not split into two
// parts, gives an invalid size, and a side that is no number becomes 0. isEmpty() is true for all
// of these, which the main function relies on.
QSize floatingScreenSize()
{
    const QStringList sides = qEnvironmentVariable("VORNELO_TEST_SCREEN").split(u'x');
    return sides.size() == 2 ? QSize(sides.at(0).toInt(), sides.at(1).toInt()) : QSize();
}

} // namespace

class FloatingScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Proves that the offscreen platform took up the configured screen before any position is
    // judged against it.
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->size(), floatingScreenSize()); }
    void cleanupTestCase() { Loc::shared().setLang(u"en"_s); }
    void pictures_data() { UiTest::addLookRows(); }
    void pictures();
};

void FloatingScreenTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    const UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    // A remembered position would win over the first placement, so it is cleared before the window
    // is made.
    UserDefaults::open().remove(FloatingTimerWindow::positionKey());
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    AuthStore auth;
    // The store gets a bare pointer. The timer is declared before the store and so is destroyed
    // after it.
    store.tasks().setTimerStore(timer.get());
    LocalRows::seed(
        store, {LocalRows::project(u"p1"_s, u"Garden renovation"_s)},
        {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune the hedges along the drive"_s, time.clock.now(), 3540)});
    // 3540 stored seconds plus 75 running ones make 3615, so the card shows a time just over the
    // hour, 1:00:15.
    time.advance(75);

    FloatingTimerWindow window(store, auth, *timer);
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect free = window.screen()->availableGeometry();
    // cardRect() is relative to the window, and the window's position turns it into screen
    // coordinates. The see-through margin stays out of the check.
    const QRect card = FloatingWidget::cardRect().translated(window.pos());
    QVERIFY(free.contains(card));
    // QRect's right() is the last pixel inside on both sides, so the difference is the exact gap.
    QCOMPARE(free.right() - card.right(), CornerSnap::inset);
    QCOMPARE(card.top() - free.top(), CornerSnap::inset);

    // The screen, and the window on it where it stands.
    QWidget desktop;
    // This widget stands in for the screen and is never shown: it is painted in the theme's
    // background, with the grabbed window laid on top.
    desktop.setAutoFillBackground(true);
    QPalette ground = desktop.palette();
    ground.setColor(QPalette::Window, Theme::background());
    desktop.setPalette(ground);
    desktop.setGeometry(window.screen()->geometry());
    auto* shown = new QLabel(&desktop);
    shown->setPixmap(window.grab());
    shown->setGeometry(QRect(window.pos() - desktop.pos(), window.size()));
    const QSize size = floatingScreenSize();
    const QString name = u"floating-timer-on-%1x%2"_s.arg(size.width()).arg(size.height());
    QVERIFY(!Screenshots::save(&desktop, name + UiTest::lookSuffix(scheme, language)).isNull());
}

namespace {

// The test's one screen, made by the offscreen platform before the application starts.
int floatingScreenTestMain(int argc, char** argv)
{
    const QSize size = floatingScreenSize();
    if (size.isEmpty()) {
        qCritical("timer_floating_screen: VORNELO_TEST_SCREEN gives no size");
        return 1;
    }
    // The folder is removed when this object goes, so it lives until the tests have run.
    QTemporaryDir folder;
    const QString config = folder.filePath(u"screen.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // With both DPI values equal and a pixel ratio of 1, nothing is scaled and the screen has
    // exactly the requested size.
    file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    // Flushes the file before the platform plugin reads it.
    file.close();
    // QApplication picks its platform in its constructor, so the variable has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + config).toUtf8());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    FloatingScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(FloatingScreenTest, floatingScreenTestMain)

#include "tst_floatingscreen.moc"
