// The transcription languages: the default from the user's languages, the
// engine setting, and which languages this computer can hear.
#include "meetings/SpeechRecognizer.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Compares the recogniser's choice of transcription language and engine, and the languages it can
// hear, with fixed expectations. Qt Test runs each _data slot first and then calls the slot of the
// same name once per row, so a column's name and type must match its QFETCH. The slots share no
// state, but the expected starting language and availability hold only where en-US is the one
// language with a model.
class SpeechLocalesTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultLocale_data();
    void defaultLocale();
    void startingLocale_data();
    void startingLocale();
    void engineSetting_data();
    void engineSetting();
    void availability();
};

void SpeechLocalesTest::defaultLocale_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("localeId");
    QTest::newRow("exact id") << QStringList{u"nl-BE"_s, u"en-US"_s} << u"nl-BE"_s;
    QTest::newRow("underscore") << QStringList{u"nl_BE"_s} << u"nl-BE"_s;
    QTest::newRow("language only") << QStringList{u"nl"_s} << u"nl-NL"_s;
    // fr-CA falls back to the region offered for its language, fr-FR, while nl-BE above is kept
    // because it is itself offered.
    QTest::newRow("other region") << QStringList{u"fr-CA"_s} << u"fr-FR"_s;
    QTest::newRow("numeric region") << QStringList{u"es-419"_s} << u"es-ES"_s;
    QTest::newRow("English of elsewhere") << QStringList{u"en-AU"_s} << u"en-US"_s;
    QTest::newRow("language not offered") << QStringList{u"it-IT"_s} << u"en-US"_s;
    QTest::newRow("one letter") << QStringList{u"e"_s} << u"en-US"_s;
    // ja-JP alone decides here: de-DE after it is not consulted, so the result is the en-US
    // default and not German.
    QTest::newRow("only the first language counts") << QStringList{u"ja-JP"_s, u"de-DE"_s} << u"en-US"_s;
    QTest::newRow("none") << QStringList{} << u"en-US"_s;
}

void SpeechLocalesTest::defaultLocale()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, localeId);
    QCOMPARE(SpeechRecognizer::defaultLocaleId(preferred), localeId);
}

// Here only US English has a model: a Dutch or British desktop starts in it.
void SpeechLocalesTest::startingLocale_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("localeId");
    QTest::newRow("US English") << u"en-US"_s << u"en-US"_s;
    QTest::newRow("British English") << u"en-GB"_s << u"en-US"_s;
    QTest::newRow("Dutch") << u"nl-NL"_s << u"en-US"_s;
    QTest::newRow("Belgian Dutch") << u"nl-BE"_s << u"en-US"_s;
}

void SpeechLocalesTest::startingLocale()
{
    QFETCH(QString, desktop);
    QFETCH(QString, localeId);
    // Checked first, so that a computer without the US English model fails here and not as a wrong
    // choice of language.
    QVERIFY(SpeechRecognizer::isAvailable(u"en-US"_s));
    QCOMPARE(SpeechRecognizer::startingLocaleId(desktop), localeId);
}

void SpeechLocalesTest::engineSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<SpeechEngine>("engine");
    QTest::newRow("auto") << u"auto"_s << SpeechEngine::automatic;
    QTest::newRow("legacy") << u"legacy"_s << SpeechEngine::legacy;
    // Stored values match by exact case, and a value that does not match, the empty one included,
    // gives the legacy engine.
    QTest::newRow("capital A") << u"Auto"_s << SpeechEngine::legacy;
    QTest::newRow("empty") << QString() << SpeechEngine::legacy;
}

void SpeechLocalesTest::engineSetting()
{
    QFETCH(QString, stored);
    QFETCH(SpeechEngine, engine);
    QCOMPARE(SpeechEngines::fromRaw(stored), engine);
    QCOMPARE(SpeechEngines::stored(), SpeechEngine::legacy); // nothing stored in this test's settings
}

void SpeechLocalesTest::availability()
{
    // US English has Debian's model; the other languages are offered as unavailable.
    QStringList available;
    for (const SpeechLocale& locale : SpeechRecognizer::supportedLocales())
        if (SpeechRecognizer::isAvailable(locale.id))
            available.append(locale.id);
    QCOMPARE(available, QStringList{u"en-US"_s});
    // Ids match by exact case as well: en-US is available, en-us is not.
    QVERIFY(!SpeechRecognizer::isAvailable(u"en-us"_s));
    QCOMPARE(SpeechRecognizer::unavailableText(u"nl-NL"_s),
             u"Speech recognition is unavailable for nl-NL."_s);
    QCOMPARE(SpeechRecognizer::label(u"nl-BE"_s), u"Nederlands (België)"_s);
    // A language outside the list has no name to show, so its label is the id itself.
    QCOMPARE(SpeechRecognizer::label(u"pt-BR"_s), u"pt-BR"_s);
}

VORNELO_TEST_GUILESS_MAIN(SpeechLocalesTest)
#include "tst_speechlocales.moc"
