/*
 * Checks how Loc finds texts, chooses its starting language, announces and stores a change, and
 * takes over the language of a profile. The tests share one piece of state, the stored
 * "ui_language" value, which two helpers read and write beside Loc so that both what it reads and
 * what it leaves behind can be checked. That value is cleared before each run of a test, and the
 * main function fixes the system language and moves the settings to a temporary directory before
 * the first Loc exists.
 */
#include "records/UserDefaults.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads the settings and not a Loc, so it shows what was really stored. The result is an invalid
// QVariant when nothing is stored, which the tests keep apart from a stored empty text.
QVariant storedChoice()
{
    return UserDefaults::open().value(u"ui_language"_s);
}

// An invalid value removes the entry, so that nothing at all is stored. Writing an empty text
// would not do: Loc treats that as a choice and starts in English, where a missing entry lets the
// system's language decide.
void setStoredChoice(const QVariant& code)
{
    if (code.isValid()) {
        UserDefaults::open().setValue(u"ui_language"_s, code);
    } else {
        UserDefaults::open().remove(u"ui_language"_s);
    }
}

// Data rows carry QVariant while adopt takes an optional. An invalid value becomes no language at
// all, and an empty text stays a present but empty one, so both cases can be tested.
std::optional<QString> optionalText(const QVariant& value)
{
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// Runs with the desktop's preferred language set to Brazilian Portuguese (see main).
class TestLoc : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every test and before every data row. Without it the language stored
    // by one row would decide how the next Loc starts.
    void init() { setStoredChoice({}); }

    void lookup_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("English") << "en"
                                 << "common.save"
                                 << "Save";
        QTest::newRow("Dutch") << "nl"
                               << "common.save"
                               << "Opslaan";
        // German has a text of its own only for "common.cancel"; its other entries hold the
        // English text, so the language is known but the word is not German.
        QTest::newRow("German falls back to English") << "de"
                                                      << "common.save"
                                                      << "Save";
        QTest::newRow("Japanese falls back to English") << "ja"
                                                        << "sort.manual"
                                                        << "Manual order";
        QTest::newRow("German Cancel") << "de"
                                       << "common.cancel"
                                       << "Abbrechen";
        QTest::newRow("French Cancel") << "fr"
                                       << "common.cancel"
                                       << "Annuler";
        QTest::newRow("Spanish Cancel") << "es"
                                        << "common.cancel"
                                        << "Cancelar";
        QTest::newRow("Italian Cancel") << "it"
                                        << "common.cancel"
                                        << "Annulla";
        QTest::newRow("Portuguese Cancel") << "pt"
                                           << "common.cancel"
                                           << "Cancelar";
        QTest::newRow("Japanese Cancel") << "ja"
                                         << "common.cancel" << u"キャンセル"_s;
        QTest::newRow("Thai Cancel") << "th"
                                     << "common.cancel" << u"ยกเลิก"_s;
        QTest::newRow("Dutch Cancel") << "nl"
                                      << "common.cancel"
                                      << "Annuleren";
        QTest::newRow("unknown language") << "xx"
                                          << "common.cancel"
                                          << "Cancel";
        // Codes must match exactly: neither a region nor capitals are accepted, so "pt-BR" and
        // "NL" both end in English although "pt" and "nl" exist.
        QTest::newRow("region is not a language") << "pt-BR"
                                                  << "common.cancel"
                                                  << "Cancel";
        QTest::newRow("upper-case code") << "NL"
                                         << "common.save"
                                         << "Save";
        QTest::newRow("no language") << ""
                                     << "menu.search"
                                     << "Search";
        QTest::newRow("unknown key") << "nl"
                                     << "no.such.key"
                                     << "no.such.key";
        QTest::newRow("unknown key, unknown language") << "xx"
                                                       << "common"
                                                       << "common";
        // The text comes back as stored, with its printf forms for the caller to fill. The doubled
        // percent sign in the Dutch row further down stays doubled for the same reason.
        QTest::newRow("values stay unfilled") << "en"
                                              << "cal.imported"
                                              << "Imported %ld events";
        QTest::newRow("Dutch word order") << "nl"
                                          << "cal.imported" << u"%ld afspraken geïmporteerd"_s;
        QTest::newRow("percent sign") << "nl"
                                      << "inv.vat.rowOver"
                                      << "Btw %@%% over %@";
        QTest::newRow("quotes in a text")
            << "en"
            << "add.tip"
            << R"(Tip: phrase it like "New project called Acme" or "Add task draft contract for Acme".)";
        QTest::newRow("last key") << "nl"
                                  << "common.reload"
                                  << "Opnieuw laden";
    }

    void lookup()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        QCOMPARE(Loc::text(key, lang), expected);

        // The same row goes through an object as well. For a code like "xx" the two ways differ
        // inside: the static lookup falls back for this one text, while setLang switches the whole
        // object to English. The text must be the same.
        Loc loc;
        loc.setLang(lang);
        QCOMPARE(loc.t(key), expected);
    }

    void everyLanguageHasEveryKey()
    {
        const QList<QString> keys = Loc::en().keys();
        // A fixed count, so adding a key means changing this number and giving the key both an
        // English and a Dutch text.
        QCOMPARE(keys.size(), 410);
        QCOMPARE(Loc::nl().size(), keys.size());
        for (const QString& key : keys) {
            QVERIFY2(Loc::nl().contains(key), qPrintable(key));
            QVERIFY2(!Loc::nl().value(key).isEmpty(), qPrintable(key));
            QVERIFY2(!Loc::en().value(key).isEmpty(), qPrintable(key));
        }
        for (const Loc::Language& language : Loc::supported()) {
            const TextTable& table = Loc::tables().value(language.code);
            QCOMPARE(table.size(), keys.size());
            if (language.code == u"en" || language.code == u"nl") {
                continue;
            }
            for (const QString& key : keys) {
                // The one key that these seven languages translate; its wording is checked in
                // lookup_data. For the others a missing key would read as empty and differ from
                // the English text, shown above not to be empty, so this comparison also proves
                // that the key is there.
                if (key != u"common.cancel") {
                    QCOMPARE(table.value(key), Loc::en().value(key));
                }
            }
        }
        QCOMPARE(Loc::tables().size(), 9);
    }

    void languagesAndFlags()
    {
        QStringList codes;
        QStringList labels;
        for (const Loc::Language& language : Loc::supported()) {
            codes << language.code;
            labels << language.label;
        }
        // The order counts as well as the content: the feature text tests match their lists of
        // expected translations to languages by position.
        QCOMPARE(codes, QStringList({u"en"_s, u"nl"_s, u"de"_s, u"fr"_s, u"es"_s, u"it"_s, u"pt"_s, u"ja"_s,
                                     u"th"_s}));
        QCOMPARE(labels, QStringList({u"English"_s, u"Nederlands"_s, u"Deutsch"_s, u"Français"_s,
                                      u"Español"_s, u"Italiano"_s, u"Português"_s, u"日本語"_s, u"ไทย"_s}));

        // A flag is the pair of regional indicator letters of its country.
        const auto regionalFlag = [](const QString& country) {
            // U+1F1E6 is the indicator for A, and the others follow in alphabetical order. For
            // "GB" the offsets are 6 and 1, giving U+1F1EC and U+1F1E7. This works only for two
            // capital letters from A to Z.
            const char32_t letters[] = {char32_t(0x1F1E6 + country[0].unicode() - u'A'),
                                        char32_t(0x1F1E6 + country[1].unicode() - u'A')};
            return QString::fromUcs4(letters, 2);
        };
        // The countries are listed because they do not follow from the language code: English
        // shows GB and Japanese shows JP.
        const QList<std::pair<QString, QString>> countries = {
            {u"en"_s, u"GB"_s}, {u"nl"_s, u"NL"_s}, {u"de"_s, u"DE"_s},
            {u"fr"_s, u"FR"_s}, {u"es"_s, u"ES"_s}, {u"it"_s, u"IT"_s},
            {u"pt"_s, u"PT"_s}, {u"ja"_s, u"JP"_s}, {u"th"_s, u"TH"_s},
        };
        for (const auto& [code, country] : countries) {
            QCOMPARE(Loc::flag(code), regionalFlag(country));
        }
        // An unknown or empty code gets the white flag, followed by the variation selector that
        // asks for its emoji form.
        const char32_t whiteFlag[] = {0x1F3F3, 0xFE0F};
        QCOMPARE(Loc::flag(u"xx"_s), QString::fromUcs4(whiteFlag, 2));
        QCOMPARE(Loc::flag(u""_s), QString::fromUcs4(whiteFlag, 2));
    }

    void everyAssignmentIsAnnouncedAndStored()
    {
        Loc loc;
        QSignalSpy changes(&loc, &Loc::langChanged);

        loc.setLang(u"nl"_s);
        QCOMPARE(changes.size(), 1);
        // Taking the entry out empties the spy, so each later size counts only the announcements
        // since the last check.
        QCOMPARE(changes.takeFirst().value(0).toString(), u"nl"_s);
        QCOMPARE(storedChoice().toString(), u"nl"_s);
        QCOMPARE(loc.t(u"common.save"_s), u"Opslaan"_s);

        // Setting the language already shown is announced again; there is no early return for an
        // equal value.
        loc.setLang(u"nl"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.takeFirst().value(0).toString(), u"nl"_s);

        // Going through the property by name must have the same effects as calling setLang,
        // including the stored value.
        loc.setProperty("lang", u"th"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(storedChoice().toString(), u"th"_s);
    }

    void unsupportedCodeBecomesEnglish()
    {
        Loc loc;
        loc.setLang(u"nl"_s);
        // Created after the switch to Dutch, so that announcement is not counted.
        QSignalSpy changes(&loc, &Loc::langChanged);

        // Observers see the value written, then the English that replaces it.
        QStringList storedWhenAnnounced;
        connect(&loc, &Loc::langChanged, this, [&] { storedWhenAnnounced << storedChoice().toString(); });
        loc.setLang(u"zz"_s);

        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).value(0).toString(), u"zz"_s);
        QCOMPARE(changes.at(1).value(0).toString(), u"en"_s);
        // Both announcements arrive while "nl" is still stored, so the settings are written after
        // the signal. A listener must use the code it is handed; reading the stored choice there
        // gives the previous language.
        QCOMPARE(storedWhenAnnounced, QStringList({u"nl"_s, u"nl"_s}));
        QCOMPARE(loc.lang(), u"en"_s);
        QCOMPARE(storedChoice().toString(), u"en"_s);
    }

    void currentCode_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");

        // The main function sets the system language to "pt_BR", which is reduced to the supported
        // "pt".
        QTest::newRow("nothing stored: the system's language") << QVariant() << "pt";
        QTest::newRow("stored choice wins") << QVariant(u"nl"_s) << "nl";
        QTest::newRow("stored English") << QVariant(u"en"_s) << "en";
        // Any stored value stops the system's language from being asked. If it is unsupported or
        // empty the result is English, not Portuguese.
        QTest::newRow("stored unsupported code") << QVariant(u"xx"_s) << "en";
        QTest::newRow("stored empty text") << QVariant(u""_s) << "en";
    }

    void currentCode()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);

        setStoredChoice(stored);
        QCOMPARE(Loc::currentCode(), expected);

        // A new Loc starts there and stores nothing.
        Loc loc;
        QCOMPARE(loc.lang(), expected);
        // Starting in English because of a stored "xx" must not overwrite that entry; only setting
        // or adopting a language writes.
        QCOMPARE(storedChoice(), stored);
    }

    void systemLanguageWithoutTable()
    {
        Loc loc;
        QCOMPARE(loc.lang(), u"pt"_s);
        QCOMPARE(loc.t(u"common.cancel"_s), u"Cancelar"_s);
        // Portuguese remains the current language even though this text is English, since the
        // fallback concerns a single text and does not change the language.
        QCOMPARE(loc.t(u"common.save"_s), u"Save"_s);
        QVERIFY(!storedChoice().isValid());
    }

    void codeFromPreferredLanguages_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Dutch with region") << QStringList({u"nl-NL"_s, u"en-US"_s}) << "nl";
        QTest::newRow("Brazilian Portuguese") << QStringList({u"pt-BR"_s}) << "pt";
        // Dutch in second place is not tried: when the first preference is unsupported, the result
        // is English at once.
        QTest::newRow("only the first counts") << QStringList({u"zh-Hans"_s, u"nl"_s}) << "en";
        QTest::newRow("no list") << QStringList() << "en";
        QTest::newRow("C locale") << QStringList({u"C"_s}) << "en";
        QTest::newRow("Thai") << QStringList({u"th"_s}) << "th";
    }

    void codeFromPreferredLanguages()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);

        QCOMPARE(Loc::codeFor(std::nullopt, preferred), expected);
        // A stored choice wins whatever the preferred languages are, including an empty list.
        QCOMPARE(Loc::codeFor(u"de"_s, preferred), u"de"_s);
    }

    void adopt_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("profileLanguage");
        QTest::addColumn<QString>("expectedLang");
        QTest::addColumn<QVariant>("expectedStored");
        QTest::addColumn<int>("announcements");

        QTest::newRow("first adoption")
            << "en" << QVariant() << QVariant(u"nl"_s) << "nl" << QVariant(u"nl"_s) << 1;
        // Adopting the language already shown neither announces nor stores anything. Nothing then
        // stands in the way of a later profile with another language.
        QTest::newRow("same as shown: stays open for later")
            << "en" << QVariant() << QVariant(u"en"_s) << "en" << QVariant() << 0;
        QTest::newRow("no profile language") << "en" << QVariant() << QVariant() << "en" << QVariant() << 0;
        QTest::newRow("empty profile language")
            << "en" << QVariant() << QVariant(u""_s) << "en" << QVariant() << 0;
        QTest::newRow("choice stored before")
            << "nl" << QVariant(u"nl"_s) << QVariant(u"de"_s) << "nl" << QVariant(u"nl"_s) << 0;
        // Even an unsupported stored code counts as a choice made, so the profile's Dutch is not
        // taken over and the entry stays as it was.
        QTest::newRow("unsupported choice stored")
            << "en" << QVariant(u"xx"_s) << QVariant(u"nl"_s) << "en" << QVariant(u"xx"_s) << 0;
        // Follows the same path as setLang with an unknown code: "zz" is announced first, then the
        // English that replaces it, and "en" is what gets stored.
        QTest::newRow("unsupported profile language")
            << "nl" << QVariant() << QVariant(u"zz"_s) << "en" << QVariant(u"en"_s) << 2;
    }

    void adopt()
    {
        QFETCH(QString, lang);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, profileLanguage);
        QFETCH(QString, expectedLang);
        QFETCH(QVariant, expectedStored);
        QFETCH(int, announcements);

        Loc loc;
        loc.setLang(lang);
        // The order matters. setLang has just stored its own language, so the row's value must be
        // written after it, and the spy comes last so that it counts only what adopt announces.
        setStoredChoice(stored);
        QSignalSpy changes(&loc, &Loc::langChanged);

        loc.adopt(optionalText(profileLanguage));

        QCOMPARE(loc.lang(), expectedLang);
        QCOMPARE(storedChoice(), expectedStored);
        QCOMPARE(changes.size(), announcements);
    }

    void adoptionHappensOnce()
    {
        Loc loc;
        loc.setLang(u"en"_s);
        // setLang has stored "en", which would count as an earlier choice and block the first
        // adoption too.
        setStoredChoice({});

        loc.adopt(u"nl"_s);
        // The first adoption stored "nl", and that stored choice is what makes this second call
        // change nothing.
        loc.adopt(u"de"_s);

        QCOMPARE(loc.lang(), u"nl"_s);
        QCOMPARE(storedChoice().toString(), u"nl"_s);
    }
};

namespace {

int testLocMain(int argc, char** argv)
{
    // The desktop's preferred language, read by Qt on first use.
    qputenv("LANGUAGE", "pt_BR");
    QCoreApplication app(argc, argv);

    QTemporaryDir settingsDir;
    // Must come before the first settings object is created, since existing ones keep their path.
    // The tests clear and overwrite "ui_language" freely, which would otherwise happen in the
    // user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    TestLoc test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(TestLoc, testLocMain)

#include "tst_loc.moc"
