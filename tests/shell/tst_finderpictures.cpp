// Pictures of the command palette and the search sheet over a window, in the
// light and dark looks, in English and Dutch.
#include "ShellTestSupport.h"
#include "shell/PaletteCommands.h"
#include "shell/views/CommandPalette.h"
#include "shell/views/SearchSheet.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

// Opens the palette and then the search sheet over one host window and saves a picture of each in
// two states. The test passes when each sheet settles and its picture is saved; the pictures are
// not compared with earlier ones. The fixture supplies the auth object, while the rows come from a
// store that each run fills itself. Look and language are set before any widget is made.
class FinderPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        m_fx.reset();
    }
    // A failed check leaves finders() before its last line, so English is put back here as well.
    void cleanupTestCase() { Loc::shared().setLang(u"en"_s); }
    void finders_data();
    void finders();

private:
    StoreFixture m_fx;
};

void FinderPicturesTest::finders_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QString>("lang");
    for (const QString& lang : {u"en"_s, u"nl"_s}) {
        QTest::newRow(qPrintable(u"light-"_s + lang)) << ColorScheme::light << lang;
        QTest::newRow(qPrintable(u"dark-"_s + lang)) << ColorScheme::dark << lang;
    }
}

void FinderPicturesTest::finders()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    // Held in a named variable so that it lives until the run ends; a temporary would be gone
    // before the first picture.
    const UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    const QString suffix = (scheme == ColorScheme::dark ? u"-dark-"_s : u"-light-"_s) + lang;
    AppStore store;
    ShellTest::seed(store,
                    {ShellTest::project(u"p1"_s, u"Garden renovation"_s),
                     ShellTest::project(u"p2"_s, u"Kitchen"_s),
                     ShellTest::project(u"p3"_s, u"Studio website"_s)},
                    {ShellTest::task(u"t1"_s, u"p1"_s, u"Prune the hedges along the drive"_s,
                                     TaskStatus::inProgress, 5400),
                     ShellTest::task(u"t2"_s, u"p1"_s, u"Paint the fence"_s, TaskStatus::completed, 3900),
                     ShellTest::task(u"t3"_s, u"p2"_s, u"Paint the wall"_s, TaskStatus::notStarted, 600),
                     ShellTest::task(u"t4"_s, u"p3"_s, u"Draft the home page"_s)});

    // Made after the store and therefore destroyed before it, together with the search sheet, its
    // child, which refers to the store.
    QWidget host;
    host.resize(900, 620);
    host.setAutoFillBackground(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Once the sheet has faded in, is laid out and has the cursor in its field.
    const auto picture = [&host](const QString& name, const QWidget* field) {
        // All three conditions must hold at the same moment. If they do not within the waiting
        // time, nothing is saved and the caller's check fails.
        const bool settled = QTest::qWaitFor(
            [&] { return field->hasFocus() && Screenshots::still(&host) && Screenshots::laidOut(&host); });
        return settled && !Screenshots::save(&host, name).isNull();
    };

    QPointer<CommandPalette> palette = new CommandPalette(
        store, m_fx.auth(),
        [&store, this] { return PaletteCommands::mainWindowCommands(store, m_fx.auth(), [] {}); }, &host);
    palette->open();
    QVERIFY(picture(u"command-palette"_s + suffix, palette->queryField()));
    QTest::keyClicks(palette->queryField(), u"paint"_s);
    // "Paint the fence" is completed and gives only an open row, so Down moves from it to the
    // start row of "Paint the wall".
    QTest::keyClick(palette->queryField(), Qt::Key_Down);
    QVERIFY(picture(u"command-palette-query"_s + suffix, palette->queryField()));
    QTest::keyClick(palette->queryField(), Qt::Key_Escape);
    // The pointer turns null only when the palette is deleted, so this checks that Escape removes
    // it and does not just hide it. Deletion may come later, hence the repeated try.
    QTRY_VERIFY(palette.isNull());

    QPointer<SearchSheet> search = new SearchSheet(store, &host);
    search->open();
    // No project name holds a "p" but all four task titles do, so this picture shows tasks alone.
    QTest::keyClicks(search->queryField(), u"p"_s);
    QVERIFY(picture(u"search-sheet"_s + suffix, search->queryField()));
    search->queryField()->setText(u"zzz"_s);
    QVERIFY(picture(u"search-sheet-no-matches"_s + suffix, search->queryField()));
    Loc::shared().setLang(u"en"_s);
}

VORNELO_TEST_MAIN(FinderPicturesTest)
#include "tst_finderpictures.moc"
