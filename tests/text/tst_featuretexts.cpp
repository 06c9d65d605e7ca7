/*
 * Checks feature texts in three ways: whole tables are measured against their English one for keys
 * and placeholders, single lookups are compared with exact wording, and the filled texts, amounts
 * and quantities of the composer are compared with expected output. A registry turns the table
 * name in a data row into two functions, one returning all languages and one looking up a single
 * text, so one test body serves many features. Loc::supported() decides which languages a complete
 * table must have, and its order is also the order of the lists of expected translations.
 */
#include "support/TestMain.h"
#include "text/ComposerFormat.h"
#include "text/DraftReviewTexts.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/ProviderErrorTexts.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "text/TimerScreenTexts.h"
#include "text/TripTexts.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using TablesFunction = const LanguageTables& (*)();
using LookupFunction = QString (*)(const QString&, const QString&);

// Pairs the function that returns a feature's tables for all languages with the one that looks up
// a single text in them. The completeness tests use the first and the wording tests the second,
// both chosen by the same name.
struct FeatureTable
{
    TablesFunction tables;
    LookupFunction lookup;
};

// Built on the first call and kept for the whole run. A feature has to be entered here before a
// data row can name it, and the key must match the row's table column letter for letter, as
// "hotkey" does for the row titled "hot key".
const QHash<QString, FeatureTable>& featureTables()
{
    static const QHash<QString, FeatureTable> tables = {
        {u"composer"_s, {&composerLocales, &composerText}},
        {u"consent"_s, {&consentLocales, &consentText}},
        {u"amountCheck"_s, {&amountCheckLocales, &amountCheckText}},
        {u"signInMessage"_s, {&signInMessageLocales, &signInMessageText}},
        {u"invoiceArchive"_s, {&invoiceArchiveLocales, &invoiceArchiveText}},
        {u"invoiceRender"_s, {&invoiceRenderLocales, &invoiceRenderText}},
        {u"calendarImport"_s, {&calendarImportLocales, &calendarImportText}},
        {u"weeklyRecap"_s, {&weeklyRecapLocales, &weeklyRecapText}},
        {u"summaryPhrase"_s, {&summaryPhraseLocales, &summaryPhraseText}},
        {u"timer"_s, {&timerLocales, &timerText}},
        {u"hotkey"_s, {&hotkeyLocales, &hotkeyText}},
        {u"menuBar"_s, {&menuBarLocales, &menuBarText}},
        {u"authScreen"_s, {&authScreenLocales, &authScreenText}},
        {u"teamInvite"_s, {&teamInviteLocales, &teamInviteText}},
        {u"teamWork"_s, {&teamWorkLocales, &teamWorkText}},
        {u"trips"_s, {&tripLocales, &tripText}},
        {u"timerScreen"_s, {&timerScreenLocales, &timerScreenText}},
        {u"taskScreen"_s, {&taskScreenLocales, &taskScreenText}},
        {u"providerError"_s, {&providerErrorLocales, &providerErrorText}},
        {u"draftReview"_s, {&draftReviewLocales, &draftReviewText}},
    };
    return tables;
}

// A name that is not registered yields a FeatureTable with null pointers. The callers call through
// the result at once, so a misspelt table name in a row ends in a crash and not in a failed
// comparison.
FeatureTable featureTable(const QString& name)
{
    return featureTables().value(name);
}

// The values a text takes, in order, so that a translation cannot lose one.
QStringList placeholders(const QString& text)
{
    // Matches names in braces made of letters only, and the printf forms the texts use. The
    // doubled percent sign is an alternative of its own, so "%@%% over %@" gives %@, %% and %@.
    static const QRegularExpression placeholder(u"\\{[A-Za-z]+\\}|%@|%ld|%d|%%"_s);
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    // Sorting lets a translation put its values in another word order while repeats still count:
    // "{n} of {total}" equals "{total}: {n}", but not a text with {n} twice.
    found.sort();
    return found;
}

} // namespace

// QTest pairs the slots by name: a slot ending in _data fills a table of rows, and the slot
// without that ending then runs once for each row. Adding a case usually means adding a row, not a
// slot.
class TestFeatureTexts : public QObject
{
    Q_OBJECT

private slots:
    void everyTableIsComplete_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("keyCount");

        // The numbers are the sizes of the English tables. Adding or removing a key there fails
        // its row until the number here is changed too; the other languages are then measured
        // against English.
        QTest::newRow("composer") << "composer" << 56;
        QTest::newRow("consent") << "consent" << 26;
        QTest::newRow("amount checks") << "amountCheck" << 4;
        QTest::newRow("sign-in messages") << "signInMessage" << 15;
        QTest::newRow("invoice archive") << "invoiceArchive" << 53;
        QTest::newRow("invoice preview") << "invoiceRender" << 5;
        QTest::newRow("calendar import") << "calendarImport" << 21;
        QTest::newRow("weekly recap") << "weeklyRecap" << 13;
        QTest::newRow("stand-up and recap phrases") << "summaryPhrase" << 45;
        QTest::newRow("timer") << "timer" << 2;
        QTest::newRow("hot key") << "hotkey" << 4;
        QTest::newRow("menu bar") << "menuBar" << 4;
        QTest::newRow("team invitations") << "teamInvite" << 13;
        QTest::newRow("team work") << "teamWork" << 11;
        QTest::newRow("trips") << "trips" << 95;
    }

    void everyTableIsComplete()
    {
        QFETCH(QString, table);
        QFETCH(int, keyCount);

        const LanguageTables& tables = featureTable(table).tables();
        // Equal counts here, plus the check below that each supported code is present, mean that a
        // table set can hold no language that Loc does not offer.
        QCOMPARE(tables.size(), Loc::supported().size());
        const TextTable english = tables.value(u"en"_s);
        QCOMPARE(english.size(), keyCount);
        for (const Loc::Language& language : Loc::supported()) {
            // A table filed under a wrong code passes the count above. It is caught here, and the
            // message names the language that was not found.
            QVERIFY2(tables.contains(language.code), qPrintable(language.code));
            const TextTable& texts = tables[language.code];
            QCOMPARE(texts.size(), english.size());
            for (auto text = english.cbegin(); text != english.cend(); ++text) {
                const QString where = language.code + u' ' + text.key();
                // A missing key reads as an empty string, so this one check covers both an absent
                // text and a blank one. With the equal sizes above it also proves that the
                // language has no keys beyond the English ones.
                QVERIFY2(!texts.value(text.key()).trimmed().isEmpty(), qPrintable(where));
                QVERIFY2(placeholders(texts.value(text.key())) == placeholders(text.value()),
                         qPrintable(where));
            }
        }
    }

    // Every menu bar text names one letter to open it from the keyboard, and
    // the menus' titles of a language name different letters.
    void menuBarTextsKeepTheirKeyboardLetters()
    {
        // Returns the lower-case letter after a single ampersand, or an empty string when a text
        // marks no letter or more than one. "&File" gives "f". The loop stops one short of the end
        // because it reads the next character, so an ampersand at the very end marks nothing.
        const auto letter = [](const QString& text) {
            QStringList letters;
            for (qsizetype i = 0; i + 1 < text.size(); ++i) {
                if (text[i] == u'&' && text[i + 1] != u'&')
                    letters.append(text[i + 1].toLower());
                // Steps over the character after an ampersand, so the second half of "&&", which
                // stands for a literal ampersand, is not taken as the start of a new mark. In "A
                // && &B" only "b" is found.
                if (text[i] == u'&')
                    ++i;
            }
            return letters.size() == 1 ? letters.first() : QString();
        };
        for (const Loc::Language& language : Loc::supported()) {
            for (const QString& key : {u"menuFile"_s, u"menuHelp"_s, u"menuQuit"_s}) {
                const QString text = menuBarText(key, language.code);
                QVERIFY2(!letter(text).isEmpty(), qPrintable(language.code + u' ' + text));
            }
            // The letters were lower-cased, so "&H" and "&h" count as a clash. The quit text is
            // left out of the comparison and may share its letter with either title.
            QVERIFY2(letter(menuBarText(u"menuFile"_s, language.code)) !=
                         letter(menuBarText(u"menuHelp"_s, language.code)),
                     qPrintable(language.code));
        }
    }

    // The screens' tables hold English and Dutch: every English text has its
    // Dutch one, with the same placeholders.
    void dutchMatchesEnglish_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("timer screens") << "timerScreen";
        QTest::newRow("task screens") << "taskScreen";
        QTest::newRow("own-key provider errors") << "providerError";
        QTest::newRow("AI draft review") << "draftReview";
    }

    // The same comparison as in everyTableIsComplete, but for two languages and without fixed key
    // counts, so new texts can be added to these tables without touching the rows.
    void dutchMatchesEnglish()
    {
        QFETCH(QString, table);

        const LanguageTables& tables = featureTable(table).tables();
        const TextTable english = tables.value(u"en"_s);
        const TextTable dutch = tables.value(u"nl"_s);
        // Without a fixed count, two empty tables would have equal sizes and the loop would check
        // nothing, so an empty English table has to fail here.
        QVERIFY(!english.isEmpty());
        QCOMPARE(dutch.size(), english.size());
        for (auto text = english.cbegin(); text != english.cend(); ++text) {
            QVERIFY2(!dutch.value(text.key()).trimmed().isEmpty(), qPrintable(text.key()));
            QVERIFY2(placeholders(dutch.value(text.key())) == placeholders(text.value()),
                     qPrintable(text.key()));
        }
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Dutch") << "consent"
                               << "aiConsentAllow"
                               << "nl"
                               << "AI toestaan";
        QTest::newRow("German") << "consent"
                                << "aiConsentAllow"
                                << "de"
                                << "KI erlauben";
        // A code without a table gives the English text, not the key.
        QTest::newRow("unknown language") << "consent"
                                          << "aiConsentAllow"
                                          << "xx"
                                          << "Allow AI";
        // The lookup takes the code as it stands and does not cut off the region, so "nl-NL"
        // counts as unknown and gets English. Loc::codeFor is what turns such a tag into "nl", and
        // it has to run before the lookup.
        QTest::newRow("language with region") << "consent"
                                              << "aiConsentAllow"
                                              << "nl-NL"
                                              << "Allow AI";
        // With no text in Dutch or in English, the key itself is returned.
        QTest::newRow("unknown key") << "composer"
                                     << "noSuchKey"
                                     << "nl"
                                     << "noSuchKey";
        QTest::newRow("two sentences joined by a blank")
            << "consent"
            << "deleteAccountConfirm"
            << "en"
            << "Your account and all your data are deleted permanently. This cannot be undone. If you own a "
               "team, "
               "its projects are deleted for its members too.";
        // Lookups never fill in values. The braces reach the caller, who passes the text on to
        // something like TextFill::braces.
        QTest::newRow("placeholder left for the caller")
            << "amountCheck"
            << "rateOwnPrice"
            << "nl"
            << "Deze taak heeft een eigen prijs. Wijzig die bij {section}.";
        QTest::newRow("printf value left for the caller") << "calendarImport"
                                                          << "calNewTaskIn"
                                                          << "nl"
                                                          << "Nieuwe taak in %@";
        QTest::newRow("void is final")
            << "invoiceArchive"
            << "invoiceErrVoidFinal"
            << "nl"
            << "Deze factuur is ongeldig gemaakt. Dat kan niet worden teruggedraaid.";
        QTest::newRow("menu text with full stop") << "weeklyRecap"
                                                  << "menuWeeklyRecap"
                                                  << "en"
                                                  << "Weekly recap.";

        // One text for each language, in the order of Loc::supported(), which the loop below
        // relies on: entry 0 is English, entry 1 Dutch, entry 8 Thai. The example amount follows
        // the decimal sign of the language, a point in English, Japanese and Thai and a comma in
        // the other six.
        const QStringList rateInvalid = {
            u"Enter a valid rate, for example 62.50."_s,
            u"Vul een geldig tarief in, bijvoorbeeld 62,50."_s,
            u"Gib einen gültigen Satz ein, zum Beispiel 62,50."_s,
            u"Saisissez un tarif valide, par exemple 62,50."_s,
            u"Introduce una tarifa válida, por ejemplo 62,50."_s,
            u"Inserisci una tariffa valida, per esempio 62,50."_s,
            u"Introduz uma tarifa válida, por exemplo 62,50."_s,
            u"有効な単価を入力してください（例：62.50）。"_s,
            u"กรอกเรตที่ถูกต้อง เช่น 62.50"_s,
        };
        for (qsizetype i = 0; i < rateInvalid.size(); ++i) {
            // The position in the list picks the code. A list longer than the supported languages
            // would read past their end, and a new language placed in the middle shifts all later
            // expectations.
            const QString lang = Loc::supported().at(i).code;
            QTest::addRow("rate check in %s", qPrintable(lang)) << "amountCheck"
                                                                << "rateInvalid" << lang << rateInvalid[i];
        }

        // The consent texts that every language words its own way, in the order of Loc::supported().
        const QList<std::pair<const char*, QStringList>> consentInEveryLanguage = {
            {"aiConsentTitle",
             {u"Before you use AI"_s, u"Voordat je AI gebruikt"_s, u"Bevor du KI nutzt"_s,
              u"Avant d'utiliser l'IA"_s, u"Antes de usar la IA"_s, u"Prima di usare l'IA"_s,
              u"Antes de usares a IA"_s, u"AIを使う前に"_s, u"ก่อนใช้ AI"_s}},
            {"aiConsentAllow",
             {u"Allow AI"_s, u"AI toestaan"_s, u"KI erlauben"_s, u"Autoriser l'IA"_s, u"Permitir IA"_s,
              u"Consenti l'IA"_s, u"Permitir IA"_s, u"AIを許可"_s, u"อนุญาต AI"_s}},
            {"aiConsentNotNow",
             {u"Not now"_s, u"Niet nu"_s, u"Nicht jetzt"_s, u"Pas maintenant"_s, u"Ahora no"_s, u"Non ora"_s,
              u"Agora não"_s, u"今はしない"_s, u"ไว้ทีหลัง"_s}},
            {"aiConsentOffTitle",
             {u"AI is off"_s, u"AI staat uit"_s, u"KI ist aus"_s, u"L'IA est désactivée"_s,
              u"La IA está desactivada"_s, u"L'IA è disattivata"_s, u"A IA está desligada"_s,
              u"AIはオフです"_s, u"AI ปิดอยู่"_s}},
            {"aiSettingsTitle",
             {u"AI features"_s, u"AI-functies"_s, u"KI-Funktionen"_s, u"Fonctions d'IA"_s,
              u"Funciones de IA"_s, u"Funzioni di IA"_s, u"Funções de IA"_s, u"AI機能"_s, u"ฟีเจอร์ AI"_s}},
            {"accountTitle",
             {u"Account"_s, u"Account"_s, u"Konto"_s, u"Compte"_s, u"Cuenta"_s, u"Account"_s, u"Conta"_s,
              u"アカウント"_s, u"บัญชี"_s}},
        };
        // Six keys in nine languages make 54 rows, named like "aiConsentAllow in nl". The keys are
        // plain C strings because addRow formats its row name in printf style; they become QString
        // only for the column.
        for (const auto& [key, texts] : consentInEveryLanguage) {
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const QString lang = Loc::supported().at(i).code;
                QTest::addRow("%s in %s", key, qPrintable(lang))
                    << "consent" << QString::fromLatin1(key) << lang << texts[i];
            }
        }

        // The team invitation texts in English and Dutch.
        const QList<std::tuple<const char*, QString, QString>> invites = {
            {"inviteHint", u"The person needs a Vornelo account."_s,
             u"Diegene heeft een Vornelo-account nodig."_s},
            {"inviteSent", u"{email} is invited to this team."_s, u"{email} is uitgenodigd voor dit team."_s},
            {"inviteAlreadyMember", u"{email} is already in this team."_s, u"{email} zit al in dit team."_s},
            {"inviteNoAccount", u"No Vornelo account uses that email yet. Ask them to sign up first."_s,
             u"Er is nog geen Vornelo-account met dit e-mailadres. Vraag diegene eerst een account aan te maken."_s},
            {"inviteNotAllowed", u"Only the team owner and editors can invite people."_s,
             u"Alleen de eigenaar en de editors van het team kunnen mensen uitnodigen."_s},
            {"inviteTeamFull", u"This team is full: it already has 10 members, the maximum."_s,
             u"Dit team is vol: het heeft al 10 leden, het maximum."_s},
            {"inviteUnavailable", u"Inviting by email is not available yet. Try again later."_s,
             u"Uitnodigen per e-mail is nog niet beschikbaar. Probeer het later opnieuw."_s},
            {"inviteFailed", u"Could not send the invite. Try again."_s,
             u"De uitnodiging is niet verstuurd. Probeer het opnieuw."_s},
        };
        // Each entry gives two rows, one for each language, so a failure tells which of the two
        // wordings changed.
        for (const auto& [key, english, dutch] : invites) {
            QTest::addRow("%s in en", key) << "teamInvite" << QString::fromLatin1(key) << u"en"_s << english;
            QTest::addRow("%s in nl", key) << "teamInvite" << QString::fromLatin1(key) << u"nl"_s << dutch;
        }
    }

    void lookup()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, lang);
        QFETCH(QString, expected);

        // Calls the feature's own lookup function and not the table, so its fallback rules are
        // tested along with the wording.
        QCOMPARE(featureTable(table).lookup(key, lang), expected);
    }

    void composerFillsPlaceholders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QVariantHash>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("days") << "macDays"
                              << "nl" << QVariantHash{{u"n"_s, u"14"_s}} << "14 dagen";
        // A placeholder without a value stays visible in the text; it is not replaced by nothing.
        QTest::newRow("no value") << "macDays"
                                  << "nl" << QVariantHash{} << "{n} dagen";
        QTest::newRow("extra names change nothing")
            << "macSavedInvoice"
            << "en" << QVariantHash{{u"number"_s, u"42"_s}, {u"n"_s, u"3"_s}} << "Invoice 42 saved";
        QTest::newRow("English for an unknown language")
            << "macTasksMany"
            << "xx" << QVariantHash{{u"n"_s, u"5"_s}} << "5 tasks";
        // Values are put in literally and not scanned again. The number "{n}-%@" keeps its braces
        // although a value for n is given; filling one name after another over the whole text
        // could turn it into "7-%@".
        QTest::newRow("invoice number holding a placeholder")
            << "macSavedInvoice"
            << "nl" << QVariantHash{{u"number"_s, u"{n}-%@"_s}, {u"n"_s, u"7"_s}}
            << "Factuur {n}-%@ opgeslagen";
    }

    void composerFillsPlaceholders()
    {
        QFETCH(QString, key);
        QFETCH(QString, lang);
        QFETCH(QVariantHash, values);
        QFETCH(QString, expected);

        // QFETCH is a macro and would split the type QHash<QString, QString> at its comma, so the
        // rows carry a QVariantHash that is converted here to what TextFill::braces is given.
        QHash<QString, QString> texts;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            texts.insert(value.key(), value.value().toString());
        }
        QCOMPARE(TextFill::braces(composerText(key, lang), texts), expected);
    }

    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");

        QTest::newRow("English as en_GB") << 1234.5 << "EUR"
                                          << "en" << u"€1,234.50"_s;
        // The British format writes "US$" where the American one writes a bare dollar sign, so
        // this row tells the two apart; the euro row above could not.
        QTest::newRow("en_GB, not en_US") << 1234.5 << "USD"
                                          << "en" << u"US$1,234.50"_s;
        // The blank between sign and number is a no-break space, written as an escape here because
        // it looks like a normal one. French also groups its thousands with the narrower U+202F.
        QTest::newRow("Dutch") << 1234.5 << "EUR"
                               << "nl" << u"€\u00A01.234,50"_s;
        QTest::newRow("German") << 1234.5 << "EUR"
                                << "de" << u"1.234,50\u00A0€"_s;
        QTest::newRow("French") << 1234.5 << "EUR"
                                << "fr" << u"1\u202F234,50\u00A0€"_s;
        // Unlike the text lookups, money accepts a region and capitals in the language code. The
        // region does not choose the format, though: Brazil would group with a point, while the
        // expected text has the no-break space of Portugal.
        QTest::newRow("pt-BR as pt_PT") << 1234.5 << "EUR"
                                        << "pt-BR" << u"1\u00A0234,50\u00A0€"_s;
        QTest::newRow("upper-case language") << 1234.5 << "EUR"
                                             << "NL" << u"€\u00A01.234,50"_s;
        // Yen are commonly written without decimals, but the amount here keeps two digits whatever
        // the currency. The sign is the full-width one, which differs from the narrow yen sign
        // when compared.
        QTest::newRow("Japanese yen keeps two digits") << 12.0 << "JPY"
                                                       << "ja" << u"￥12.00"_s;
        QTest::newRow("Thai") << 1234.5 << "EUR"
                              << "th" << u"€1,234.50"_s;
        QTest::newRow("unknown language as en_GB") << 1234.5 << "USD"
                                                   << "xx" << u"US$1,234.50"_s;
        QTest::newRow("no language") << 1234.5 << "USD"
                                     << "" << u"US$1,234.50"_s;
        // Rounds 1234.567 to 1234.57 and puts the minus before the currency sign, not between sign
        // and digits.
        QTest::newRow("negative, rounded to cents") << -1234.567 << "EUR"
                                                    << "en" << u"-€1,234.57"_s;
        QTest::newRow("lower-case currency") << 5.0 << "eur"
                                             << "de" << u"5,00\u00A0€"_s;
        // A code of another length skips the language's format: the code, a blank, then the plain
        // number with a point and no grouping. With an empty code the blank goes too, and even
        // Dutch gets "1234.50".
        QTest::newRow("currency code that is not three letters") << 1234.5 << "EURO"
                                                                 << "en" << u"EURO 1234.50"_s;
        QTest::newRow("no currency code") << 1234.5 << ""
                                          << "nl" << u"1234.50"_s;
    }

    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, lang);
        QFETCH(QString, expected);

        QCOMPARE(ComposerFormat::money(amount, currency, lang), expected);
    }

    void quantity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("almost whole") << 2.004 << "2";
        // The double nearest to 1.005 lies slightly below it, so printing it straight to two
        // decimals gives 1.00. The expected 1.01 holds only if the value is first brought to cents
        // as the half it was written as.
        QTest::newRow("brought to cents first") << 1.005 << "1.01";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("two decimals") << 1.25 << "1.25";
        QTest::newRow("negative") << -1.5 << "-1.5";
        QTest::newRow("one tenth") << 0.1 << "0.1";
        // Trailing zeros go after rounding, not before: 1.999 becomes 2.00 and then "2".
        QTest::newRow("rounds up to whole") << 1.999 << "2";
        // A small negative value that rounds to zero must not keep its minus and show as "-0".
        QTest::newRow("rounds to zero") << -0.001 << "0";
        // Large values are written out in full, with neither an exponent nor grouping.
        QTest::newRow("large") << 1e6 << "1000000";
        // Values that are not finite have no digits to show and are written as zero, so no "nan"
        // or "inf" gets into a text.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0";
    }

    void quantity()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);

        QCOMPARE(ComposerFormat::quantity(value), expected);
    }
};

// The tests here pass the language as an argument and create no Loc, so no main function of their
// own is needed to move the settings aside. A test that calls setLang would need one, as in the
// account text tests.
VORNELO_TEST_GUILESS_MAIN(TestFeatureTexts)
#include "tst_featuretexts.moc"
