/*
 * Types into the two widgets as a user would and waits for what they show once the server has
 * answered. The server is started once for all tests, and the fixture is reset before each test
 * and each data row. The sheet is checked in both languages; the picker is followed further, to a
 * place taken as typed.
 */
#include "projects/views/CompanySearchSheet.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "trips/views/AddressPicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The company search sheet and a trip's address picker against a
// vornelo-server that has no company directory nor map search: they say so,
// and never that nothing was found.
class CompanyDirectoryTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

private slots:
    // The empty value leaves the server without a map search, and no company data is passed
    // either.
    void initTestCase() { StoreFixture::startServer({u"--map-search"_s, QString()}); }
    void init() { m_fx.reset(); }

    void aServerWithoutADirectorySaysSo_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::newRow("en")
            << u"en"_s
            << u"The company directory is not available on this server. Enter the client's details "
               u"yourself."_s;
        QTest::newRow("nl")
            << u"nl"_s
            << u"Het bedrijvenregister is op deze server niet beschikbaar. Vul de gegevens van de "
               u"klant zelf in."_s;
    }

    void aServerWithoutADirectorySaysSo()
    {
        QFETCH(QString, lang);
        QFETCH(QString, message);
        // Set before the sheet is built, so that its texts come up in this language from the
        // start.
        Loc::shared().setLang(lang);
        CompanySearchSheet shown(m_fx.store(), m_fx.auth());
        shown.show();

        // The search while typing, then the one asked for.
        QTest::keyClicks(shown.queryField(), u"acme"_s);
        // Typing alone starts a search, with no key to confirm it; the wait covers the time until
        // the answer is in.
        QTRY_COMPARE_WITH_TIMEOUT(shown.paneMessage(), message, 5000);
        QTest::keyClick(shown.queryField(), Qt::Key_Return);
        // The message of the first search can still be standing, so waiting for the text would
        // prove nothing. The end of the second search is awaited instead.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.session().searching(), 5000);
        QCOMPARE(shown.paneMessage(), message);
        QCOMPARE(shown.resultList()->model()->rowCount(), 0);
        // The language is shared by the whole process, and the picker test compares English text.
        Loc::shared().setLang(u"en"_s);
    }

    void anAddressPickerSaysSoAndTakesTypedPlaces()
    {
        AddressPicker picker(m_fx.store(), m_fx.auth(), u"From"_s);
        picker.show();
        QTest::keyClicks(picker.field(), u"Kantoor Noord"_s);
        QTRY_VERIFY_WITH_TIMEOUT(picker.troubleLine()->isVisible(), 5000);
        QCOMPARE(picker.troubleLine()->text(),
                 u"This server has no address search. Type the place as you know it "
                 u"and enter the distance yourself."_s);
        QVERIFY(picker.resultButtons().isEmpty());
        QTest::mouseClick(picker.typedPlaceButton(), Qt::LeftButton);
        // The typed text becomes the name, and the two other values stay empty because no search
        // result supplied them.
        QCOMPARE(picker.value(), std::optional(TripPlace{u"Kantoor Noord"_s, std::nullopt, std::nullopt}));
        QVERIFY(picker.troubleLine()->isHidden());
    }
};

VORNELO_TEST_MAIN(CompanyDirectoryTest)
#include "tst_companydirectory.moc"
