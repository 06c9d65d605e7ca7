/*
 * Compares looked-up texts with fixed wording and walks the nine language tables for missing keys
 * and lost placeholders. The invitation test names the language in each lookup, while the last
 * part of the screen test switches the one shared Loc and passes its current language to the
 * lookup. Such a switch also writes the choice to the settings, so the main function points
 * QSettings at a temporary directory before any test runs.
 */
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The texts of the account screens and of team invitations.
class AccountTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void teamInvites();
    void authScreens();
};

void AccountTextsTest::teamInvites()
{
    QCOMPARE(teamInviteText(QStringLiteral("inviteSent"), QStringLiteral("nl")),
             QStringLiteral("{email} is uitgenodigd voor dit team."));
    // Swedish has no table, so the lookup falls back to the English text.
    QCOMPARE(teamInviteText(QStringLiteral("inviteHint"), QStringLiteral("sv")),
             QStringLiteral("The person needs a Vornelo account."));
    // A key that no table holds comes back unchanged, so a missing text shows on screen as its key
    // instead of as a blank.
    QCOMPARE(teamInviteText(QStringLiteral("noSuchKey"), QStringLiteral("de")), QStringLiteral("noSuchKey"));
    QCOMPARE(teamInviteText(QString(), QStringLiteral("en")), QString());
    const QStringList keys = teamInviteLocales().value(QStringLiteral("en")).keys();
    for (const QString& lang : teamInviteLocales().keys()) {
        QCOMPARE(teamInviteLocales().value(lang).size(), keys.size());
        // The member limit is written out in the text and is not a placeholder, so raising it
        // means editing this sentence in every language.
        QVERIFY2(teamInviteText(QStringLiteral("inviteTeamFull"), lang).contains(QStringLiteral("10")),
                 qPrintable(lang));
        for (const QString& key : {QStringLiteral("inviteSent"), QStringLiteral("inviteAlreadyMember")})
            QVERIFY2(teamInviteText(key, lang).contains(QStringLiteral("{email}")), qPrintable(lang + key));
    }
    QCOMPARE(teamInviteLocales().size(), 9);
}

void AccountTextsTest::authScreens()
{
    QCOMPARE(authLangs().size(), 9);
    const QStringList englishKeys = authScreenLocales().value(QStringLiteral("en")).keys();
    QCOMPARE(englishKeys.size(), 93);
    for (const AuthLang& lang : authLangs()) {
        const TextTable& table = authScreenLocales().value(lang.code);
        // Only English and Dutch carry this key; the other seven tables leave it out and rely on
        // the English fallback checked below.
        const bool hasRememberMe = lang.code == QLatin1String("en") || lang.code == QLatin1String("nl");
        QCOMPARE(table.contains(QStringLiteral("rememberMe")), hasRememberMe);
        for (const QString& key : englishKeys) {
            if (key != QLatin1String("rememberMe"))
                QVERIFY2(table.contains(key), qPrintable(lang.code + QLatin1Char(' ') + key));
        }
        // Together with the key loop this also rules out stray keys: a table that holds all 92
        // shared keys and has exactly 92 entries has no room for another.
        QCOMPARE(table.size(), hasRememberMe ? 93 : 92);
        QVERIFY(table.value(QStringLiteral("regStepOf")).contains(QStringLiteral("{n}")));
        QVERIFY(table.value(QStringLiteral("regStepOf")).contains(QStringLiteral("{total}")));
        QVERIFY(table.value(QStringLiteral("updateAvailable")).contains(QStringLiteral("{version}")));
        QVERIFY(table.value(QStringLiteral("upgradeDone")).contains(QStringLiteral("{n}")));
        QVERIFY(table.value(QStringLiteral("backendNotStarted")).contains(QStringLiteral("{reason}")));
        QVERIFY(table.value(QStringLiteral("backendRefused")).contains(QStringLiteral("{reason}")));
        QVERIFY(table.value(QStringLiteral("serviceNotRestarted")).contains(QStringLiteral("{reason}")));
        QVERIFY(table.value(QStringLiteral("serviceStartError")).contains(QStringLiteral("{reason}")));
        QVERIFY(table.value(QStringLiteral("serviceEndsRepeatedly")).contains(QStringLiteral("{n}")));
        for (const char* refusal :
             {"refusedNewerData", "refusedNotPrivate", "refusedDamaged", "refusedUnwritable"})
            QVERIFY2(table.value(QLatin1String(refusal)).contains(QStringLiteral("{path}")),
                     qPrintable(lang.code + QLatin1Char(' ') + QLatin1String(refusal)));
    }

    // German has its own signIn but no rememberMe, so this pair shows that the fallback to English
    // is decided per key and not for the whole language.
    Loc::shared().setLang(QStringLiteral("de"));
    QCOMPARE(authScreenText(QStringLiteral("rememberMe"), Loc::shared().lang()),
             QStringLiteral("Remember me"));
    QCOMPARE(authScreenText(QStringLiteral("signIn"), Loc::shared().lang()), QStringLiteral("Anmelden"));
    Loc::shared().setLang(QStringLiteral("nl"));
    QCOMPARE(authScreenText(QStringLiteral("rememberMe"), Loc::shared().lang()),
             QStringLiteral("Onthoud mij"));
    QCOMPARE(authScreenText(QStringLiteral("regStepOf"), Loc::shared().lang()),
             QStringLiteral("Stap {n} van {total}"));
    QCOMPARE(authScreenText(QStringLiteral("noSuchKey"), Loc::shared().lang()), QStringLiteral("noSuchKey"));
    Loc::shared().setLang(QStringLiteral("en"));
    QCOMPARE(authScreenText(QStringLiteral("splashTagline"), Loc::shared().lang()),
             QStringLiteral("TRACK · BILL · DONE"));
    QCOMPARE(authScreenText(QStringLiteral("rememberMe"), Loc::shared().lang()),
             QStringLiteral("Remember me"));
}

namespace {

int accountTextsTestMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Loc stores every language it is given: keep that away from the user's own settings.
    QTemporaryDir settingsDir;
    // QSettings objects that already exist keep their old path, so this must come before the first
    // use of the shared Loc. The directory is deleted with settingsDir, which therefore has to
    // outlive qExec.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    AccountTextsTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(AccountTextsTest, accountTextsTestMain)

#include "tst_accounttexts.moc"
