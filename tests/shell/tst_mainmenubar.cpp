// The main window's menu bar against vornelo-server: its menus and entries in
// the interface language, relabelled when the language changes while the
// window is open; the File menu's new-project entry and Ctrl+N; its text
// readable on its ground in the light and the dark look, also when the
// desktop's own colours are the other way round; pictures with a menu open;
// the main view a language change makes anew handed on as the first was.
#include "projects/views/NewProjectSheet.h"
#include "shell/SessionFlow.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/RootView.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The main window over a session, shown; signed in when `launched`.
struct ShownWindow
{
    ShownWindow(StoreFixture& fx, bool launched)
        : session(fx.auth(), fx.store(), timer, [](const std::optional<QString>&) {}), window(session)
    {
        if (launched)
            session.launch();
        window.show();
    }

    bool signedIn() const { return window.mainView() && !window.rootView()->splash(); }
    QMenu* menu(int index) const { return window.menuBar()->actions().at(index)->menu(); }

    TimerStore timer;
    SessionFlow session;
    MainWindow window;
};

// What a screen reader reads of a menu bar's or a menu's entries, in order.
QStringList accessibleNames(QWidget* menu)
{
    QStringList names;
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(menu);
    for (int index = 0; shown && index < shown->childCount(); ++index) {
        const QAccessibleInterface* entry = shown->child(index);
        if (entry->role() != QAccessible::Separator)
            names.append(entry->text(QAccessible::Name));
    }
    return names;
}

// Gives the application the colours of a desktop in the other look, as long as it lives.
class DesktopColours
{
public:
    explicit DesktopColours(bool dark) : m_saved(QApplication::palette())
    {
        if (dark)
            QApplication::setPalette(QPalette(QColor(48, 48, 48)));
    }
    ~DesktopColours() { QApplication::setPalette(m_saved); }
    DesktopColours(const DesktopColours&) = delete;
    DesktopColours& operator=(const DesktopColours&) = delete;

private:
    QPalette m_saved;
};

// Opens a menu of the menu bar as a click on its title does.
void openMenu(QMenuBar* bar, QMenu* menu)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
}

} // namespace

class MainMenuBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    void cleanup() { Loc::shared().setLang(u"en"_s); }
    void followsTheLanguage_data();
    void followsTheLanguage();
    void newProjectFromTheFileMenu_data();
    void newProjectFromTheFileMenu();
    void newProjectOnlyWithASession();
    void languageChangeHandsOnTheNewMainView();
    void textStandsOutFromItsGround_data();
    void textStandsOutFromItsGround();
    void pictures_data() { UiTest::addLookRows(); }
    void pictures();

private:
    StoreFixture m_fx;
};

void MainMenuBarTest::followsTheLanguage_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::newRow("Dutch, then English") << u"nl"_s << u"en"_s;
    QTest::newRow("English, then German") << u"en"_s << u"de"_s;
}

// The menus' titles and entries as they are shown and read, in the language
// the window was opened in and after a switch while it is open.
void MainMenuBarTest::followsTheLanguage()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    const QHash<QString, QList<QStringList>> expected{
        {u"en"_s,
         {{u"File"_s, u"Help"_s}, {u"New project (by details)."_s, u"Quit Vornelo"_s}, {u"Vornelo site"_s}}},
        {u"nl"_s,
         {{u"Bestand"_s, u"Help"_s},
          {u"Nieuw project (met details)."_s, u"Vornelo afsluiten"_s},
          {u"Vornelo site"_s}}},
        {u"de"_s,
         {{u"Datei"_s, u"Hilfe"_s},
          {u"Neues Projekt (mit Details)."_s, u"Vornelo beenden"_s},
          {u"Vornelo site"_s}}},
    };
    Loc::shared().setLang(first);
    ShownWindow shown(m_fx, false);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QMenuBar* bar = shown.window.menuBar();
    const auto check = [&](const QString& language) {
        QCOMPARE(accessibleNames(bar), expected[language].at(0));
        QCOMPARE(accessibleNames(shown.menu(0)), expected[language].at(1));
        QCOMPARE(accessibleNames(shown.menu(1)), expected[language].at(2));
        // Each title opens its menu from the keyboard.
        for (QAction* title : bar->actions())
            QVERIFY2(!QKeySequence::mnemonic(title->text()).isEmpty(), qPrintable(title->text()));
    };
    check(first);
    Loc::shared().setLang(then);
    check(then);
}

void MainMenuBarTest::newProjectFromTheFileMenu_data()
{
    QTest::addColumn<bool>("fromTheMenu");
    QTest::newRow("the File menu's entry") << true;
    QTest::newRow("Ctrl+N") << false;
}

// The File menu's first entry and Ctrl+N open the new-project sheet; Ctrl+N
// is one shortcut, whichever of the menu's and the toolbar's entries shows it.
void MainMenuBarTest::newProjectFromTheFileMenu()
{
    QFETCH(bool, fromTheMenu);
    ShownWindow shown(m_fx, true);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.signedIn(), 20000);
    const auto sheets = [&shown] {
        const QList<NewProjectSheet*> all = shown.window.findChildren<NewProjectSheet*>();
        return std::count_if(all.cbegin(), all.cend(),
                             [](const QWidget* sheet) { return sheet->isVisible(); });
    };
    QCOMPARE(sheets(), 0);
    if (fromTheMenu) {
        QMenu* file = shown.menu(0);
        openMenu(shown.window.menuBar(), file);
        QTRY_VERIFY(file->isVisible());
        QAction* first = file->actions().value(0);
        QVERIFY(first);
        QCOMPARE(first->text(), u"New project (by details)."_s);
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(first).center());
        QTRY_VERIFY(!file->isVisible());
    } else {
        QTest::keySequence(&shown.window, QKeySequence(Qt::CTRL | Qt::Key_N));
    }
    QTRY_COMPARE(sheets(), 1);
    for (NewProjectSheet* sheet : shown.window.findChildren<NewProjectSheet*>())
        sheet->close();
}

// File › New project and Ctrl+N are offered only while a session shows: not
// on the sign-in screen, again after a sign-in (also after a language
// switch), not after a sign-out.
void MainMenuBarTest::newProjectOnlyWithASession()
{
    awaitTask(m_fx.auth().signOut());
    ShownWindow shown(m_fx, true);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QAction* entry = shown.menu(0)->actions().value(0);
    QVERIFY(entry);
    const auto sheets = [&shown] {
        const QList<NewProjectSheet*> all = shown.window.findChildren<NewProjectSheet*>();
        return std::count_if(all.cbegin(), all.cend(),
                             [](const QWidget* sheet) { return sheet->isVisible(); });
    };
    QTRY_VERIFY(shown.window.rootView() && shown.window.rootView()->signInScreen());
    QVERIFY(!entry->isEnabled());
    QTest::keySequence(&shown.window, QKeySequence(Qt::CTRL | Qt::Key_N));
    QTest::qWait(100);
    QCOMPARE(sheets(), 0);

    awaitTask(m_fx.auth().signIn(m_fx.me().email, testPassword()));
    QTRY_VERIFY_WITH_TIMEOUT(shown.signedIn(), 20000);
    QTRY_VERIFY(entry->isEnabled());
    Loc::shared().setLang(u"nl"_s);
    QTRY_VERIFY(shown.signedIn());
    QTest::qWait(50);
    QVERIFY(entry->isEnabled());
    QTest::keySequence(&shown.window, QKeySequence(Qt::CTRL | Qt::Key_N));
    QTRY_COMPARE(sheets(), 1);
    for (NewProjectSheet* sheet : shown.window.findChildren<NewProjectSheet*>())
        sheet->close();

    awaitTask(m_fx.auth().signOut());
    QTRY_VERIFY(shown.window.rootView() && shown.window.rootView()->signInScreen());
    QTRY_VERIFY(!entry->isEnabled());
}

// What runs beside the main view (the AI sessions page and its sidebar entry,
// the hot key) attaches to each main view the window hands on: also to the
// one a change of language builds while signed in.
void MainMenuBarTest::languageChangeHandsOnTheNewMainView()
{
    ShownWindow shown(m_fx, true);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.signedIn(), 20000);
    QList<QPointer<MainView>> handed;
    connect(&shown.window, &MainWindow::mainViewCreated, this,
            [&handed](MainView* view) { handed.append(view); });
    for (const QString& language : {u"de"_s, u"nl"_s}) {
        const QPointer<MainView> before = shown.window.mainView();
        Loc::shared().setLang(language);
        QTRY_VERIFY(!before && shown.window.mainView());
        QVERIFY(!handed.isEmpty());
        QCOMPARE(handed.constLast().data(), shown.window.mainView());
    }
    QCOMPARE(handed.size(), 2);
}

void MainMenuBarTest::textStandsOutFromItsGround_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("darkDesktop");
    QTest::newRow("light") << ColorScheme::light << false;
    QTest::newRow("dark") << ColorScheme::dark << false;
    QTest::newRow("light on a dark desktop") << ColorScheme::light << true;
    QTest::newRow("dark on a dark desktop") << ColorScheme::dark << true;
}

// Every title of the menu bar, and every entry of its menus, as drawn: the
// text's colour against the ground behind it, at least the 4.5 to 1 that
// text needs to be read.
void MainMenuBarTest::textStandsOutFromItsGround()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, darkDesktop);
    const DesktopColours desktop(darkDesktop);
    UiTest::SchemeScope look(scheme);
    ShownWindow shown(m_fx, false);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QMenuBar* bar = shown.window.menuBar();
    const auto readable = [](QWidget* shownMenu, const QList<QAction*>& entries, auto geometry) {
        const QImage picture = shownMenu->grab().toImage();
        for (QAction* entry : entries) {
            if (entry->isSeparator())
                continue;
            const double ratio = UiTest::textContrast(picture, geometry(entry));
            QVERIFY2(ratio >= 4.5, qPrintable(u"%1: %2 to 1"_s.arg(entry->text()).arg(ratio, 0, 'f', 2)));
        }
    };
    readable(bar, bar->actions(), [bar](QAction* title) { return bar->actionGeometry(title); });
    if (QTest::currentTestFailed())
        return;
    for (int index = 0; index < bar->actions().size(); ++index) {
        QMenu* menu = shown.menu(index);
        openMenu(bar, menu);
        QTRY_VERIFY(menu->isVisible());
        readable(menu, menu->actions(), [menu](QAction* entry) { return menu->actionGeometry(entry); });
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
        if (QTest::currentTestFailed())
            return;
    }
}

// The signed-in window's top left with its File menu open.
void MainMenuBarTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    ShownWindow shown(m_fx, true);
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.signedIn(), 20000);
    QMenu* file = shown.menu(0);
    openMenu(shown.window.menuBar(), file);
    QTRY_VERIFY(file->isVisible());
    QCoreApplication::processEvents();

    QImage picture = shown.window.grab(QRect(0, 0, shown.window.width(), 200)).toImage();
    QPainter painter(&picture);
    painter.drawPixmap(shown.window.mapFromGlobal(file->mapToGlobal(QPoint(0, 0))), file->grab());
    painter.end();
    file->close();
    QVERIFY(
        !Screenshots::save(picture, u"main-menu-bar-file"_s + UiTest::lookSuffix(scheme, language)).isNull());
}

VORNELO_TEST_MAIN(MainMenuBarTest)
#include "tst_mainmenubar.moc"
