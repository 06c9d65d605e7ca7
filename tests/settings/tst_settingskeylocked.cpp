// The settings window over a keyring whose unlock the user declines: the
// own-key panel says that its stored key could not be read, rather than
// looking as if none were stored. Runs itself in a keyring of its own, which
// it locks.

#include "../store/StoreFixture.h"
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "platform/keychain/DecliningKeyring.h"
#include "platform/keychain/Keychain.h"
#include "records/UserDefaults.h"
#include "settings/views/SettingsView.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

template <typename Widget>
Widget* keyLockedNamed(QWidget& root, const QString& name)
{
    for (Widget* widget : root.findChildren<Widget*>()) {
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

const QString keyLockedEnglishNote =
    u"Your key could not be read from the keyring (it is locked, its unlock was declined, or no keyring is "
    u"running). Nothing is sent until you unlock it or enter the key again."_s;

} // namespace

class SettingsKeyLockedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DecliningKeyring::installPrompter(m_prompter));
        StoreFixture::startServer();
        m_fx.reset();
        // The keys were stored in an earlier run; the keyring is locked since.
        for (const QString& item : {AIProviderStore::anthropicKeyItem(), AIProviderStore::openAIKeyItem(),
                                    AIProviderStore::geminiKeyItem()})
            QVERIFY2(QCoro::waitFor(Keychain::set(item, u"sk-stored"_s)),
                     "no Secret Service: run under scripts/with-test-session");
        QVERIFY(DecliningKeyring::lockDefault());
    }

    void cleanup()
    {
        UserDefaults::open().setValue(u"ui_language"_s, u"en"_s);
        Loc::shared().setLang(u"en"_s);
    }

    void theKeyPanelSaysTheKeyCouldNotBeRead_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("note");
        QTest::newRow("Anthropic") << u"en"_s << u"Anthropic \u2014 own API key"_s << u"Anthropic API-key"_s
                                   << keyLockedEnglishNote;
        QTest::newRow("OpenAI") << u"en"_s << u"OpenAI \u2014 own API key"_s << u"OpenAI API-key"_s
                                << keyLockedEnglishNote;
        QTest::newRow("Gemini") << u"en"_s << u"Google Gemini \u2014 own API key"_s
                                << u"Google Gemini API-key"_s << keyLockedEnglishNote;
        QTest::newRow("Anthropic, Dutch")
            << u"nl"_s << u"Anthropic \u2014 eigen API-key"_s << u"Anthropic API-key"_s
            << u"Je key kon niet uit de sleutelring worden gelezen (die is vergrendeld, het ontgrendelen "
               u"werd "
               u"geweigerd, of er draait geen sleutelring). Er wordt niets verstuurd tot je hem ontgrendelt "
               u"of "
               u"de key opnieuw invult."_s;
    }

    // The panel of the chosen provider says so, the summary still names that
    // provider, and a key typed again takes the word away.
    void theKeyPanelSaysTheKeyCouldNotBeRead()
    {
        QFETCH(QString, language);
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(QString, note);
        UserDefaults::open().setValue(u"ui_language"_s, language);
        Loc::shared().setLang(language);
        AIProviderStore providers;
        providers.setProvider(AIProvider::automatic);
        SettingsView view(m_fx.store(), m_fx.auth(), providers, AIConsentStore::shared());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!keyLockedNamed<QWidget>(view, note));

        QTest::mouseClick(keyLockedNamed<QAbstractButton>(view, row), Qt::LeftButton);
        QTRY_VERIFY(keyLockedNamed<QLineEdit>(view, field));
        // Shown once the keyring has answered, whether before or after the panel was drawn.
        QTRY_VERIFY(keyLockedNamed<QWidget>(view, note));
        QCOMPARE(providers.chosenKeyState(), AIProviderStore::KeyState::unreadable);
        QCOMPARE(keyLockedNamed<QLineEdit>(view, field)->text(), QString());
        QCOMPARE(keyLockedNamed<QWidget>(view, note)->findChild<QLabel*>()->text(), note);
        const QString label = providers.activeBackendLabel();
        QVERIFY(providers.effectiveBackend() != AIProviderStore::Backend::cloud);
        bool summaryNamesIt = false;
        for (const QWidget* widget : view.findChildren<QWidget*>())
            summaryNamesIt |= widget->isVisible() && widget->accessibleName().startsWith(label + u", "_s);
        QVERIFY2(summaryNamesIt, qPrintable(label));

        QLineEdit* key = keyLockedNamed<QLineEdit>(view, field);
        key->setFocus();
        QTest::keyClicks(key, u"sk-typed"_s);
        QVERIFY(!keyLockedNamed<QWidget>(view, note));
        QCOMPARE(providers.chosenKeyState(), AIProviderStore::KeyState::present);
        QCOMPARE(key->text(), u"sk-typed"_s);
        QVERIFY(key->hasFocus());
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        UserDefaults::open().setValue(u"ui_language"_s, language);
        Loc::shared().setLang(language);
        const UiTest::SchemeScope look(scheme);
        AIProviderStore providers;
        providers.setProvider(AIProvider::anthropicCustom);
        SettingsView view(m_fx.store(), m_fx.auth(), providers, AIConsentStore::shared());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(providers.chosenKeyState(), AIProviderStore::KeyState::unreadable);
        QLineEdit* key = keyLockedNamed<QLineEdit>(view, u"Anthropic API-key"_s);
        QVERIFY(key);
        view.findChild<QScrollArea*>()->ensureWidgetVisible(key, 0, 160);
        QVERIFY(!Screenshots::save(&view, u"settings-key-unreadable"_s + UiTest::lookSuffix(scheme, language))
                     .isNull());
    }

private:
    DecliningKeyring::Prompter m_prompter;
    StoreFixture m_fx;
};

namespace {

int settingsKeyLockedMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!DecliningKeyring::inKeyringOfItsOwn())
        return DecliningKeyring::runInKeyringOfItsOwn(u"SettingsKeyLockedTest"_s);
    SettingsKeyLockedTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(SettingsKeyLockedTest, settingsKeyLockedMain)
#include "tst_settingskeylocked.moc"
