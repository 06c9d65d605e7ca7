#include "../store/StoreFixture.h"
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "platform/appearance/Appearance.h"
#include "platform/keychain/Keychain.h"
#include "records/UserDefaults.h"
#include "settings/views/SettingsView.h"
#include "support/Screenshots.h"
#include "support/ServerDataFile.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/MoneyField.h"
#include "ui/PillButton.h"
#include "ui/QELCycler.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

template <typename Widget>
Widget* settingsViewNamed(QWidget& root, const QString& name)
{
    for (Widget* widget : root.findChildren<Widget*>()) {
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void clickSegment(QELSegmentedPicker* picker, int index)
{
    const QRectF segment = picker->segmentRect(index);
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPointF(segment.center().x(), segment.top() + 2).toPoint());
}

void settingsViewSetLanguage(const QString& lang)
{
    UserDefaults::open().setValue(u"ui_language"_s, lang);
    Loc::shared().setLang(lang);
}

} // namespace

// The settings window over a signed-in user on vornelo-server: what the
// save writes, what takes effect at once, and a save that fails.
class SettingsViewTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    std::unique_ptr<AIProviderStore> m_ai;

    std::unique_ptr<SettingsView> openView()
    {
        auto view =
            std::make_unique<SettingsView>(m_fx.store(), m_fx.auth(), *m_ai, AIConsentStore::shared());
        view->show();
        return view;
    }

    QJsonObject serverProfile()
    {
        const QList<AnyRow> rows = awaitTask(Supabase::shared().select<AnyRow>(
            u"profiles"_s, m_fx.me().token,
            {{u"select"_s, u"display_name,default_hourly_rate,currency,language,travel"_s},
             {u"id"_s, u"eq."_s + m_fx.me().id}}));
        return rows.value(0).json.toObject();
    }

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        m_ai = std::make_unique<AIProviderStore>();
    }

    void init()
    {
        m_fx.reset();
        settingsViewSetLanguage(u"en"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    }

    void cleanup() { settingsViewSetLanguage(u"en"_s); }

    void savesEveryValueAndSwitchesTheLanguage()
    {
        auto view = openView();
        QCOMPARE(view->draft().rate, std::nullopt);
        typeInto(settingsViewNamed<QLineEdit>(*view, u"Display name"_s), u"Ada Lovelace"_s);
        MoneyField* rate = nullptr;
        MoneyField* travel = nullptr;
        for (MoneyField* field : view->findChildren<MoneyField*>()) {
            (field->lineEdit()->placeholderText() == u"75"_s ? rate : travel) = field;
        }
        typeInto(rate->lineEdit(), u"82,50"_s);
        typeInto(travel->lineEdit(), u"0,30"_s);
        auto* currency = view->findChild<QELCycler*>();
        currency->setFocus();
        QTest::keyClick(currency, Qt::Key_Right);
        QCOMPARE(view->draft().currency, u"USD"_s);
        // The usual travel mode from the keyboard, on the trips' own mode chips.
        PillButton* bike = settingsViewNamed<PillButton>(*view, u"Bike"_s);
        bike->setFocus();
        QTest::keyClick(bike, Qt::Key_Space);
        QCOMPARE(view->draft().travelMode, TripMode::bike);
        QVERIFY(bike->isSelected());
        QVERIFY(!settingsViewNamed<PillButton>(*view, u"Car"_s)->isSelected());
        view->findChild<LanguagePickerDropdown*>()->setSelection(u"nl"_s);
        QCOMPARE(Loc::shared().lang(), u"en"_s);

        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->saveMessage(), u"Opgeslagen"_s, 20000);
        QCOMPARE(Loc::shared().lang(), u"nl"_s);
        const QJsonObject stored = serverProfile();
        QCOMPARE(stored[u"display_name"_s].toString(), u"Ada Lovelace"_s);
        QCOMPARE(stored[u"default_hourly_rate"_s].toDouble(), 82.5);
        QCOMPARE(stored[u"currency"_s].toString(), u"USD"_s);
        QCOMPARE(stored[u"language"_s].toString(), u"nl"_s);
        QCOMPARE(stored[u"travel"_s].toObject(),
                 (QJsonObject{{u"rate_per_km"_s, 0.3}, {u"default_mode"_s, u"bike"_s}}));
        QCOMPARE(m_fx.store().profile()->display_name, std::optional(u"Ada Lovelace"_s));

        // Opened again, the window shows what was saved, in Dutch.
        view.reset();
        auto again = openView();
        QCOMPARE(again->draft().currency, u"USD"_s);
        QCOMPARE(again->draft().travelMode, TripMode::bike);
        QVERIFY(settingsViewNamed<QPushButton>(*again, u"Wijzigingen opslaan"_s));
    }

    // A profile of the earlier release with a name longer than today's bound:
    // a save of the currency and the language goes through, and the name
    // stays as it was.
    void aProfileWrittenBeforeTheBoundsSavesItsOtherSettings()
    {
        const QString longName(250, u'n');
        QVERIFY(
            ServerDataFile(StoreFixture::server().dataFile())
                .write(
                    u"UPDATE profiles SET display_name = ?1, default_hourly_rate = 70 WHERE id = '%1'"_s.arg(
                        m_fx.me().id),
                    longName));
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        auto view = openView();
        auto* currency = view->findChild<QELCycler*>();
        currency->setFocus();
        QTest::keyClick(currency, Qt::Key_Right);
        view->findChild<LanguagePickerDropdown*>()->setSelection(u"nl"_s);

        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->saveMessage(), u"Opgeslagen"_s, 20000);
        QCOMPARE(m_fx.store().lastError(), std::nullopt);
        const QJsonObject stored = serverProfile();
        QCOMPARE(stored[u"currency"_s].toString(), u"USD"_s);
        QCOMPARE(stored[u"language"_s].toString(), u"nl"_s);
        QCOMPARE(stored[u"display_name"_s].toString(), longName);
        QCOMPARE(stored[u"default_hourly_rate"_s].toDouble(), 70.0);
    }

    // A profile without a default rate shows none, and saving other settings
    // does not give it one.
    void aProfileWithoutARateKeepsNone()
    {
        QVERIFY(ServerDataFile(StoreFixture::server().dataFile())
                    .write(u"UPDATE profiles SET default_hourly_rate = NULL WHERE id = ?1"_s, m_fx.me().id));
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        auto view = openView();
        MoneyField* rate = nullptr;
        for (MoneyField* field : view->findChildren<MoneyField*>()) {
            if (field->lineEdit()->placeholderText() == u"75"_s)
                rate = field;
        }
        QCOMPARE(rate->lineEdit()->text(), QString());
        QVERIFY(!rate->isInvalid());
        auto* currency = view->findChild<QELCycler*>();
        currency->setFocus();
        QTest::keyClick(currency, Qt::Key_Right);
        QVERIFY(view->saveButton()->isEnabled());

        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->saveMessage(), u"Saved"_s, 20000);
        const QJsonObject stored = serverProfile();
        QCOMPARE(stored[u"currency"_s].toString(), u"USD"_s);
        QVERIFY(stored[u"default_hourly_rate"_s].isNull());
    }

    // A name over the bound is refused; the window and the banner say which
    // field, in words, not the backend's answer.
    void aNameTooLongIsNamedInWords()
    {
        auto view = openView();
        typeInto(settingsViewNamed<QLineEdit>(*view, u"Display name"_s), QString(201, u'n'));
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        const QString words = u"Display name is too long. Shorten it and save again."_s;
        QTRY_COMPARE_WITH_TIMEOUT(view->saveMessage(),
                                  settingsText(u"saveFailedProfile"_s, u"en"_s) + u' ' + words, 20000);
        QCOMPARE(m_fx.store().lastError(), std::optional(u"Update profile failed: "_s + words));
    }

    // The speech card says what this version has: the classic engine, in the
    // languages with a model here (US English on the test machines, Dutch
    // not), and, for each use, its language and whether it has a model.
    void speechCardSaysWhatThisVersionHas()
    {
        UserDefaults::open().remove(u"captureLocale"_s);
        UserDefaults::open().setValue(u"meetingRecorderLocale"_s, u"nl-NL"_s);
        const auto restore = qScopeGuard([] { UserDefaults::open().remove(u"meetingRecorderLocale"_s); });
        auto view = openView();
        QStringList notes;
        for (const QLabel* label : view->findChildren<QLabel*>())
            notes.append(label->text());
        const auto says = [&notes](const QString& part) {
            return std::any_of(notes.cbegin(), notes.cend(),
                               [&part](const QString& text) { return text.contains(part); });
        };
        QVERIFY(says(u"Classic engine, in the languages it has a speech model for: English (US)"_s));
        QVERIFY(says(u"The newer on-device engine is not part of this version"_s));
        QVERIFY(notes.contains(
            u"Languages: English (US) (capture), Nederlands, no speech model on this computer (meetings)."_s));
        QVERIFY(!says(u"Not available"_s));
        QVERIFY(!says(u"not part of this version. Your choice"_s));
    }

    void invalidRateBlocksSaving()
    {
        auto view = openView();
        MoneyField* rate = view->findChildren<MoneyField*>().first();
        typeInto(rate->lineEdit(), u"abc"_s);
        QVERIFY(!view->saveButton()->isEnabled());
        typeInto(rate->lineEdit(), u"60"_s);
        QVERIFY(view->saveButton()->isEnabled());
    }

    void appearanceTakesEffectAtOnce()
    {
        auto view = openView();
        auto* picker = settingsViewNamed<QELSegmentedPicker>(*view, u"Appearance"_s);
        clickSegment(picker, 2);
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::dark);
        QCOMPARE(UserDefaults::open().value(u"appearance"_s).toString(), u"dark"_s);
        clickSegment(picker, 1);
        QCOMPARE(Appearance::shared().scheme(), ColorScheme::light);
    }

    void viewTripsShowsAllTripsAndCloses()
    {
        ViewState& state = m_fx.store().view();
        state.setSidebarSelection(ViewState::SidebarSelection::trips(u"project-1"_s));
        state.setSelectedTaskId(u"task-1"_s);
        auto view = openView();
        QPushButton* viewTrips = nullptr;
        for (QPushButton* button : view->findChildren<QPushButton*>()) {
            if (button->text() == u"View trips"_s)
                viewTrips = button;
        }
        QVERIFY(viewTrips);
        QTest::mouseClick(viewTrips, Qt::LeftButton);
        QCOMPARE(state.sidebarSelection(), ViewState::SidebarSelection::trips());
        QVERIFY(!state.selectedTaskId());
        QVERIFY(!view->isVisible());
    }

    void ownKeyIsKeptInTheKeyring()
    {
        auto view = openView();
        QTest::mouseClick(settingsViewNamed<QAbstractButton>(*view, u"Anthropic \u2014 own API key"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(settingsViewNamed<QLineEdit>(*view, u"Anthropic API-key"_s));
        QLineEdit* key = settingsViewNamed<QLineEdit>(*view, u"Anthropic API-key"_s);
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        key->setFocus();
        QTest::keyClicks(key, u"sk-ant-test"_s);
        QCOMPARE(QCoro::waitFor(Keychain::get(AIProviderStore::anthropicKeyItem())),
                 std::optional(u"sk-ant-test"_s));
        for (const QString& name : UserDefaults::open().allKeys())
            QVERIFY(!UserDefaults::open().value(name).toString().contains(u"sk-ant-test"_s));
        key->selectAll();
        QTest::keyClick(key, Qt::Key_Backspace);
        QCOMPARE(QCoro::waitFor(Keychain::get(AIProviderStore::anthropicKeyItem())), std::nullopt);
        m_ai->setProvider(AIProvider::automatic);
    }

    void providerRowsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("English") << u"en"_s << QStringList{u"Automatic (recommended)"_s,
                                                           u"Claude CLI only"_s,
                                                           u"Vornelo AI only"_s,
                                                           u"Anthropic \u2014 own API key"_s,
                                                           u"OpenAI \u2014 own API key"_s,
                                                           u"Google Gemini \u2014 own API key"_s};
        QTest::newRow("Dutch") << u"nl"_s << QStringList{u"Automatisch (aanbevolen)"_s,
                                                         u"Claude CLI alleen"_s,
                                                         u"Vornelo AI alleen"_s,
                                                         u"Anthropic \u2014 eigen API-key"_s,
                                                         u"OpenAI \u2014 eigen API-key"_s,
                                                         u"Google Gemini \u2014 eigen API-key"_s};
    }

    void providerRowsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        settingsViewSetLanguage(language);
        auto view = openView();
        QStringList shown;
        for (const QString& title : titles) {
            auto* row = settingsViewNamed<QAbstractButton>(*view, title);
            QVERIFY2(row && row->isVisible(), qPrintable(title));
            shown.append(row->accessibleDescription());
        }
        // The descriptions follow the language too.
        QVERIFY2(
            shown.first().startsWith(language == u"en"_s ? u"Claude CLI first"_s : u"Claude CLI eerst"_s),
            qPrintable(shown.first()));
    }

    void ownKeyNamesTheProviderInUseAtOnce_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("backend");
        QTest::newRow("Anthropic") << u"Anthropic \u2014 own API key"_s << u"Anthropic API-key"_s
                                   << int(AIProviderStore::Backend::anthropic);
        QTest::newRow("OpenAI") << u"OpenAI \u2014 own API key"_s << u"OpenAI API-key"_s
                                << int(AIProviderStore::Backend::openAI);
        QTest::newRow("Gemini") << u"Google Gemini \u2014 own API key"_s << u"Google Gemini API-key"_s
                                << int(AIProviderStore::Backend::gemini);
    }

    // The card's summary names the backend that serves requests as soon as a
    // key is typed, emptied or read from the keyring, while the key field
    // keeps the typing.
    void ownKeyNamesTheProviderInUseAtOnce()
    {
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(int, backend);
        const auto keysEmpty = [this] {
            m_ai->setAnthropicKey({});
            m_ai->setOpenAIKey({});
            m_ai->setGeminiKey({});
            m_ai->setProvider(AIProvider::automatic);
        };
        keysEmpty();
        const auto emptyAfter = qScopeGuard(keysEmpty);
        auto view = openView();
        QTest::mouseClick(settingsViewNamed<QAbstractButton>(*view, row), Qt::LeftButton);
        QTRY_VERIFY(settingsViewNamed<QLineEdit>(*view, field));
        QLineEdit* key = settingsViewNamed<QLineEdit>(*view, field);
        const QString badge = u", "_s + settingsText(u"badgeOwnChoice"_s, Loc::currentCode());
        const auto summary = [&view, &badge] {
            for (const QWidget* widget : view->findChildren<QWidget*>()) {
                if (widget->isVisible() && widget->accessibleName().endsWith(badge))
                    return widget->accessibleName().chopped(badge.size());
            }
            return QString();
        };
        const QString cloud = m_ai->activeBackendLabel();
        QCOMPARE(m_ai->effectiveBackend(), AIProviderStore::Backend::cloud);
        QCOMPARE(summary(), cloud);

        // The keyring answers after the card was drawn.
        const auto setKey = [this, backend](const QString& text) {
            if (backend == int(AIProviderStore::Backend::anthropic))
                m_ai->setAnthropicKey(text);
            else if (backend == int(AIProviderStore::Backend::openAI))
                m_ai->setOpenAIKey(text);
            else
                m_ai->setGeminiKey(text);
        };
        setKey(u"kept-key"_s);
        QCOMPARE(key->text(), u"kept-key"_s);
        QCOMPARE(summary(), m_ai->activeBackendLabel());
        setKey({});
        QCOMPARE(key->text(), QString());
        QCOMPARE(summary(), cloud);

        key->setFocus();
        QTest::keyClicks(key, u"own-key"_s);
        QCOMPARE(int(m_ai->effectiveBackend()), backend);
        QVERIFY(m_ai->activeBackendLabel() != cloud);
        QCOMPARE(summary(), m_ai->activeBackendLabel());
        QCOMPARE(key->text(), u"own-key"_s);
        QVERIFY(key->hasFocus());

        key->selectAll();
        QTest::keyClick(key, Qt::Key_Backspace);
        QCOMPARE(m_ai->effectiveBackend(), AIProviderStore::Backend::cloud);
        QCOMPARE(summary(), cloud);
    }

    void archivesIdleProjects()
    {
        const Project idle = StoreFixture::insertProject(m_fx.me(), u"Idle"_s);
        StoreFixture::insertProject(m_fx.me(), u"Done"_s, {{u"status"_s, u"completed"_s}});
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        const TestClock clock(QDateTime::currentDateTimeUtc().addDays(100));
        auto view = openView();
        QTest::mouseClick(settingsViewNamed<QPushButton>(*view, u"Archive idle"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx.store().lastError(), std::optional(u"Archived 1 idle project."_s),
                                  20000);
        const QList<Project> stored = awaitTask(Supabase::shared().select<Project>(
            u"projects"_s, m_fx.me().token, {{u"id"_s, u"eq."_s + idle.id}}));
        QCOMPARE(stored.value(0).status, ProjectStatus::archived);
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        settingsViewSetLanguage(language);
        const UiTest::SchemeScope look(scheme);
        auto view = openView();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* scroll = view->findChild<QScrollArea*>();
        QScrollBar* bar = scroll->verticalScrollBar();
        // Every card, one window's height after the other.
        int page = 0;
        for (int top = 0;; top += scroll->viewport()->height()) {
            bar->setValue(top);
            QVERIFY(!Screenshots::save(view.get(), u"settings-"_s + QString::number(++page) +
                                                       UiTest::lookSuffix(scheme, language))
                         .isNull());
            if (top >= bar->maximum())
                break;
        }
    }

    // Last: the backend goes away for good.
    // Another account signed in while the save runs: nothing of the old
    // account reaches the store, no result is shown, and the window can save again.
    void aSaveEndedByAnAccountSwitchLeavesTheWindowUsable()
    {
        const TestUser other = StoreFixture::newUser(u"other"_s);
        auto view = openView();
        typeInto(settingsViewNamed<QLineEdit>(*view, u"Display name"_s), u"Grace"_s);
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QVERIFY(!view->saveButton()->isEnabled());
        m_fx.auth().rememberCurrentAccount();
        m_fx.auth().endLocalSession();
        awaitTask(m_fx.auth().signIn(other.email, testPassword()));
        QTRY_VERIFY(view->saveButton()->isEnabled());
        QVERIFY(view->saveMessage().isEmpty());
        QVERIFY(m_fx.store().profile()->display_name != std::optional(u"Grace"_s));
    }

    void failedProfileWriteIsShownAsFailure()
    {
        auto view = openView();
        typeInto(settingsViewNamed<QLineEdit>(*view, u"Display name"_s), u"Grace"_s);
        StoreFixture::server().stop();
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->saveMessage(), settingsText(u"saveFailedProfile"_s, u"en"_s), 30000);
        QVERIFY(m_fx.store().lastError().value_or(QString()).startsWith(u"Update profile failed: "_s));
    }
};

VORNELO_TEST_MAIN(SettingsViewTest)
#include "tst_settingsview.moc"
