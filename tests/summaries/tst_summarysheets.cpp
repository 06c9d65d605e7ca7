// The stand-up and weekly recap sheets over a store on vornelo-server and the
// AI gateway, with a local stand-in of the Anthropic API and the user's own
// key: the facts of a fixture week, a model answer shown only when it passes
// the checks (else the fixed text), the AI-off notice, the copy button, and
// pictures of both sheets.
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeGateway.h"
#include "ai/ConsentFixture.h"
#include "ai/FakeProvider.h"
#include "ai/ProviderExchange.h"
#include "ai/views/AIOffNotice.h"
#include "store/AssistantArea.h"
#include "store/StoreFixture.h"
#include "summaries/views/StandupView.h"
#include "summaries/views/SummarySheet.h"
#include "summaries/views/WeeklyRecapView.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "ui/BrandLoader.h"
#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Monday 30 March 2026, 09:00 in Amsterdam: the clocks moved forward in the
// night to Sunday.
const QDateTime monday = QDateTime::fromString(u"2026-03-30T07:00:00Z"_s, Qt::ISODate);

QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

// One entry of a fixture: on "Header" (project Site) or "Checkout" (project
// Shop), ending at a UTC moment.
struct Work
{
    QString task;
    QString endedAt;
    qint64 seconds;
};

template <typename Widget = QWidget>
Widget* summarySheetsNamed(QWidget* root, const QString& name)
{
    for (Widget* widget : root->findChildren<Widget*>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

void summarySheetsSetLanguage(const QString& lang)
{
    UserDefaults::open().setValue(u"ui_language"_s, lang);
    Loc::shared().setLang(lang);
}

} // namespace

Q_DECLARE_METATYPE(Work)

class SummarySheetsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Day boundaries are those of the system's zone.
        qputenv("TZ", "Europe/Amsterdam");
        ProviderHosts::current() = {m_fake.url(), m_fake.url(), m_fake.url()};
        StoreFixture::startServer();
        m_providers = std::make_unique<AIProviderStore>();
        m_providers->setProvider(AIProvider::anthropicCustom);
    }

    void init()
    {
        summarySheetsSetLanguage(u"en"_s);
        m_fake.reset();
        m_providers->setAnthropicKey(m_fake.anthropicKey);
        m_fx.reset();
        m_profiles.objects.clear();
        m_question.asked = 0;
        m_question.choice = AIConsentChoice::allow;
        AuthStore* session = &m_fx.auth();
        m_consent = std::make_unique<AIConsentStore>(
            m_profiles.onboarding(), [session] { return session->userId(); }, m_question.presenter());
        awaitTask(m_consent->load(*m_fx.auth().userId()));
        m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers);
        m_fx.store().assistant().setGateway(std::make_shared<ClaudeBridgeGateway>(*m_bridge, *m_consent));
    }

    void cleanupTestCase() { m_providers->setAnthropicKey({}); }

    // The three fixed lines of the source card, from the user's entries on the server.
    void standupFactsOfAFixtureWeek_data()
    {
        QTest::addColumn<QList<Work>>("work");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("today");

        QTest::newRow("empty week") << QList<Work>{} << u"YESTERDAY"_s << u"no tracked time"_s
                                    << u"nothing tracked or planned yet"_s;
        QTest::newRow("weekend: Friday's work on Monday")
            << QList<Work>{{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600}} << u"FRIDAY"_s
            << u"1 h tracked, on \"Header\" (Site, 1 h)"_s << u"nothing tracked or planned yet"_s;
        QTest::newRow("holiday gap: Thursday before a free Friday")
            << QList<Work>{{u"Header"_s, u"2026-03-26T16:00:00Z"_s, 1800},
                           {u"Checkout"_s, u"2026-03-20T16:00:00Z"_s, 3600}}
            << u"THURSDAY"_s << u"30 min tracked, on \"Header\" (Site, 30 min)"_s
            << u"nothing tracked or planned yet"_s;
        QTest::newRow("entry crossing midnight counts today")
            << QList<Work>{{u"Header"_s, u"2026-03-29T22:10:00Z"_s, 2400}} << u"YESTERDAY"_s
            << u"no tracked time"_s << u"40 min tracked, on \"Header\" (Site, 40 min)"_s;
        QTest::newRow("two projects, most time first")
            << QList<Work>{{u"Header"_s, u"2026-03-29T09:00:00Z"_s, 1800},
                           {u"Checkout"_s, u"2026-03-29T11:00:00Z"_s, 3600}}
            << u"YESTERDAY"_s
            << u"1 h 30 min tracked, on \"Checkout\" (Shop, 1 h) and \"Header\" (Site, 30 min)"_s
            << u"nothing tracked or planned yet"_s;
    }

    void standupFactsOfAFixtureWeek()
    {
        QFETCH(QList<Work>, work);
        QFETCH(QString, firstLabel);
        QFETCH(QString, first);
        QFETCH(QString, today);
        seed(work);
        const TestClock clock(monday);

        const std::unique_ptr<StandupView> sheet = openStandup();
        QVERIFY(sheet->standup());
        const WorkSummary::DailyStandup& standup = *sheet->standup();
        QLabel* firstLine = summarySheetsNamed<QLabel>(sheet.get(), standup.labels.first);
        QVERIFY(firstLine);
        QCOMPARE(standup.labels.first.toUpper(), firstLabel);
        QCOMPARE(firstLine->text(), first);
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), u"Today"_s)->text(), today);
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), u"Blockers"_s)->text(), u"No blockers"_s);
        // Nothing to say asks no model; the model's answer here fails the checks.
        QCOMPARE(m_fake.requests().size(), work.isEmpty() ? 0 : 1);
        QCOMPARE(draft(sheet.get()),
                 u"%1: %2.\nToday: %3.\nBlockers: No blockers."_s.arg(standup.labels.first, first, today));
    }

    // A model answer is shown only when every name and number in it comes from the facts.
    void standupDraftIsTheCheckedAnswer_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("fromModel");

        QTest::newRow("from the facts")
            << u"sk-ant-test"_s
            << u"Friday: 1 h on \"Header\".\nToday: nothing tracked yet.\nBlockers: none."_s << true;
        QTest::newRow("an invented project")
            << u"sk-ant-test"_s
            << u"Friday: 1 h on \"Launch\".\nToday: nothing tracked yet.\nBlockers: none."_s << false;
        QTest::newRow("an invented number")
            << u"sk-ant-test"_s
            << u"Friday: 6 h on \"Header\".\nToday: nothing tracked yet.\nBlockers: none."_s << false;
        QTest::newRow("the provider refuses") << u"sk-ant-revoked"_s << QString() << false;
    }

    void standupDraftIsTheCheckedAnswer()
    {
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(bool, fromModel);
        seed({{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600}});
        const TestClock clock(monday);
        m_providers->setAnthropicKey(key);
        m_fake.answerText = answer;

        const std::unique_ptr<StandupView> sheet = openStandup();
        QVERIFY(sheet->standup());
        const QString fixed = u"Friday: 1 h tracked, on \"Header\" (Site, 1 h).\n"
                              u"Today: nothing tracked or planned yet.\nBlockers: No blockers."_s;
        QCOMPARE(sheet->standup()->fromModel, fromModel);
        QCOMPARE(draft(sheet.get()), fromModel ? answer : fixed);
        // The source card keeps the fixed lines either way.
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), u"Friday"_s)->text(),
                 u"1 h tracked, on \"Header\" (Site, 1 h)"_s);
        // A refused request is no sign that AI is not set up.
        QCOMPARE(sheet->findChild<DraftCard*>()->notSetUpText(), QString());
    }

    void aiNotSetUpIsSaid_data()
    {
        QTest::addColumn<bool>("recap");
        QTest::addColumn<QString>("lang");
        QTest::newRow("stand-up, English") << false << u"en"_s;
        QTest::newRow("stand-up, Dutch") << false << u"nl"_s;
        QTest::newRow("weekly recap, English") << true << u"en"_s;
        QTest::newRow("weekly recap, Dutch") << true << u"nl"_s;
    }

    // An own key chosen but not entered, on a server without an AI service:
    // the sheet says that AI is not set up and what to do, above the fixed text.
    void aiNotSetUpIsSaid()
    {
        QFETCH(bool, recap);
        QFETCH(QString, lang);
        seed({{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600}});
        const TestClock clock(monday);
        summarySheetsSetLanguage(lang);
        m_providers->setAnthropicKey({});
        QCOMPARE(m_providers->effectiveBackend(), AIProviderStore::Backend::cloud);
        AuthStore::setCurrent(&m_fx.auth());
        const auto noSession = qScopeGuard([] { AuthStore::setCurrent(nullptr); });

        std::unique_ptr<SummaryDialog> sheet;
        QString fixed;
        if (recap) {
            auto recapSheet = openRecap();
            QVERIFY(recapSheet->recap());
            fixed = *recapSheet->recap();
            sheet = std::move(recapSheet);
        } else {
            auto standupSheet = openStandup();
            QVERIFY(standupSheet->standup());
            QVERIFY(!standupSheet->standup()->fromModel);
            fixed = standupSheet->standup()->fullMarkdown;
            sheet = std::move(standupSheet);
        }
        QVERIFY(!fixed.isEmpty());
        const QString title =
            recap ? weeklyRecapText(u"weeklyRecap"_s, lang) : Loc::shared().t(u"standup.aiDraft"_s);
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), title)->text(), fixed);
        auto* card = sheet->findChild<DraftCard*>();
        QCOMPARE(card->notSetUpText(), Loc::text(u"ai.err.notConfigured"_s, lang));
        QVERIFY(m_fake.requests().isEmpty());
    }

    void copyPutsTheDraftOnTheClipboard()
    {
        seed({{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600}});
        const TestClock clock(monday);
        const std::unique_ptr<StandupView> sheet = openStandup();
        QVERIFY(sheet->standup());
        auto* copy = summarySheetsNamed<CopyButton>(sheet.get(), u"Copy to clipboard"_s);
        QVERIFY(copy);

        QGuiApplication::clipboard()->setText(u"earlier"_s);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), sheet->standup()->fullMarkdown);
        QCOMPARE(copy->text(), u"Copied"_s);
        QTRY_COMPARE(copy->text(), u"Copy to clipboard"_s);
    }

    // Without consent the notice shows and no model is asked; allowing from it drafts.
    void declinedConsentShowsTheNotice()
    {
        seed({{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600}});
        const TestClock clock(monday);
        m_question.choice = AIConsentChoice::notNow;
        m_question.gate.close();
        StandupView sheet(m_fx.store(), m_fx.auth(), *m_consent);
        sheet.show();
        // While the question is open the loader shows, never the notice.
        auto* notice = sheet.findChild<AIOffNotice*>();
        QVERIFY(sheet.isGenerating());
        QVERIFY(sheet.findChild<BrandLoader*>()->isVisible());
        QVERIFY(!notice->isVisible());
        m_question.gate.open();
        QTRY_VERIFY(!sheet.isGenerating());
        QVERIFY(notice->isVisible());
        QVERIFY(!sheet.standup());
        QVERIFY(m_fake.requests().isEmpty());

        m_question.choice = AIConsentChoice::allow;
        QTest::mouseClick(notice->allowButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.standup().has_value());
        QVERIFY(!notice->isVisible());
        QCOMPARE(m_fake.requests().size(), 1);
    }

    // The recap's tiles and project lines; earnings only from completed tasks.
    void recapShowsTheWeekInNumbers_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("no earnings: three tiles") << false << QStringList{u"2 h"_s, u"0 min"_s, u"2"_s};
        QTest::newRow("earnings: a fourth tile")
            << true << QStringList{u"2 h"_s, u"0 min"_s, u"2"_s, u"€60.00"_s};
    }

    void recapShowsTheWeekInNumbers()
    {
        QFETCH(bool, completed);
        QFETCH(QStringList, tiles);
        seed({{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600},
              {u"Checkout"_s, u"2026-03-29T15:00:00Z"_s, 3600}},
             completed);
        const TestClock clock(monday);
        m_fake.answerText = u"This week you tracked 2 h, mostly on \"Intranet\"."_s;

        const std::unique_ptr<WeeklyRecapView> sheet = openRecap();
        QVERIFY(sheet->recap());
        QStringList shown;
        for (const char* title : {"Last 7 days", "The 7 days before", "Days worked", "Earned"}) {
            if (QLabel* value = summarySheetsNamed<QLabel>(sheet.get(), QString::fromLatin1(title)))
                shown.append(value->text());
        }
        QCOMPARE(shown, tiles);
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), u"Shop"_s)->text(), u"1 h"_s);
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), u"Site"_s)->text(), u"1 h"_s);
        // The invented project is refused: the fixed recap is shown.
        QCOMPARE(m_fake.requests().size(), 1);
        QVERIFY(sheet->recap()->startsWith(u"This week you tracked 2 h, nothing the previous week."_s));
        QCOMPARE(summarySheetsNamed<QLabel>(sheet.get(), u"Weekly recap"_s)->text(), *sheet->recap());
    }

    void pictures_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
        QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
        QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
        QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
    }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        summarySheetsSetLanguage(lang);
        const UiTest::SchemeScope look(scheme);
        const QString suffix = (scheme == ColorScheme::dark ? u"dark-"_s : u"light-"_s) + lang;
        seed({{u"Header"_s, u"2026-03-27T15:00:00Z"_s, 3600},
              {u"Checkout"_s, u"2026-03-29T15:00:00Z"_s, 5400}},
             true);
        const TestClock clock(monday);

        const std::unique_ptr<StandupView> standup = openStandup();
        QVERIFY(!Screenshots::save(standup.get(), u"standup-"_s + suffix).isNull());
        const std::unique_ptr<WeeklyRecapView> recap = openRecap();
        QVERIFY(!Screenshots::save(recap.get(), u"weekly-recap-"_s + suffix).isNull());
    }

private:
    // Projects Site (task Header) and Shop (task Checkout, 60 an hour,
    // completed when `checkoutDone`) with the user's entries, loaded into the store.
    void seed(const QList<Work>& work, bool checkoutDone = false)
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const Project shop = StoreFixture::insertProject(m_fx.me(), u"Shop"_s, {{u"hourly_rate"_s, 60}});
        QHash<QString, TaskItem> tasks;
        tasks.insert(u"Header"_s, StoreFixture::insertTask(m_fx.me(), site.id, u"Header"_s));
        tasks.insert(u"Checkout"_s, StoreFixture::insertTask(
                                        m_fx.me(), shop.id, u"Checkout"_s,
                                        {{u"status"_s, checkoutDone ? u"completed"_s : u"not_started"_s}}));
        for (const Work& item : work)
            StoreFixture::insertEntry(m_fx.me(), tasks.value(item.task), at(item.endedAt), item.seconds);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        for (const TaskItem& task : tasks)
            awaitTask(m_fx.store().entries().fetchEntries(task.id, m_fx.auth()));
    }

    // The sheet shown, once it has a text or after ten seconds; callers check which.
    std::unique_ptr<StandupView> openStandup()
    {
        auto sheet = std::make_unique<StandupView>(m_fx.store(), m_fx.auth(), *m_consent);
        sheet->show();
        (void)QTest::qWaitFor([&] { return sheet->standup().has_value(); }, 10'000);
        settle();
        return sheet;
    }

    std::unique_ptr<WeeklyRecapView> openRecap()
    {
        auto sheet = std::make_unique<WeeklyRecapView>(m_fx.store(), m_fx.auth(), *m_consent);
        sheet->show();
        (void)QTest::qWaitFor([&] { return sheet->recap().has_value(); }, 10'000);
        settle();
        return sheet;
    }

    // Lets the layouts take the texts in: each level asks its parent again.
    static void settle()
    {
        for (int level = 0; level < 8; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    static QString draft(QWidget* sheet)
    {
        QLabel* shown = summarySheetsNamed<QLabel>(sheet, Loc::shared().t(u"standup.aiDraft"_s));
        return shown ? shown->text() : QString();
    }

    AiTest::PrivateDefaults m_defaults;
    FakeProvider m_fake;
    StoreFixture m_fx;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
};

VORNELO_TEST_MAIN(SummarySheetsTest)
#include "tst_summarysheets.moc"
