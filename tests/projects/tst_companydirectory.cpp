#include "projects/views/CompanySearchSheet.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;

// The company search sheet against a vornelo-server that has no company
// directory: it says so, and never that nothing was found.
class CompanyDirectoryTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

private slots:
    void initTestCase() { StoreFixture::startServer(); }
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
        Loc::shared().setLang(lang);
        CompanySearchSheet shown(m_fx.store(), m_fx.auth());
        shown.show();

        // The search while typing, then the one asked for.
        QTest::keyClicks(shown.queryField(), u"acme"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shown.paneMessage(), message, 5000);
        QTest::keyClick(shown.queryField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.session().searching(), 5000);
        QCOMPARE(shown.paneMessage(), message);
        QCOMPARE(shown.resultList()->model()->rowCount(), 0);
        Loc::shared().setLang(u"en"_s);
    }
};

VORNELO_TEST_MAIN(CompanyDirectoryTest)
#include "tst_companydirectory.moc"
