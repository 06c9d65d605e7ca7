// The brief sheet end to end: pasted text drafted by the fake claude tool,
// the draft created through the central store on vornelo-server.

#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ConsentFixture.h"
#include "ai/views/AIOffNotice.h"
#include "brief/BriefSession.h"
#include "brief/StoreBriefSession.h"
#include "brief/views/ProjectBriefView.h"
#include "store/AppStore.h"
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two projects with three tasks: Website holds Wireframes and Copy, Logo holds Sketches. The raw
// strings are joined into one literal, to which the final _s applies as a whole.
const QString briefCreationTwoProjects =
    uR"({"intent":"create_projects","projects":[)"
    uR"({"name":"Website","hourly_rate":85,"tasks":[{"title":"Wireframes","priority":"high"},{"title":"Copy"}]},)"
    uR"({"name":"Logo","tasks":[{"title":"Sketches"}]}]})"_s;

// Wraps an intent in the JSON envelope the tool prints. The intent is nested as an object, not as
// text, so a string that does not parse would end up as an empty object.
QByteArray briefCreationToolAnswer(const QString& intent)
{
    const QJsonObject envelope{{u"type"_s, u"result"_s},
                               {u"subtype"_s, u"success"_s},
                               {u"is_error"_s, false},
                               {u"result"_s, u"Done."_s},
                               {u"structured_output"_s, QJsonDocument::fromJson(intent.toUtf8()).object()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Returns null if no such button is offered, which tests use as a check in itself. Only buttons
// hidden explicitly are passed over: one just created and not yet shown also reports isHidden(),
// but still counts.
QPushButton* briefCreationButton(QWidget& sheet, const QString& name)
{
    for (auto* candidate : sheet.findChildren<QPushButton*>()) {
        if (!(candidate->testAttribute(Qt::WA_WState_ExplicitShowHide) && candidate->isHidden()) &&
            candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

// Stricter than the button search: a label that has not been shown yet is skipped too. Tests poll
// it until the message appears.
QLabel* briefCreationLabelNamed(QWidget& sheet, const QString& name)
{
    for (auto* label : sheet.findChildren<QLabel*>()) {
        if (label->accessibleName() == name && !label->isHidden())
            return label;
    }
    return nullptr;
}

} // namespace

class BriefCreationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Removes a path inherited from the environment, so that it cannot compete with the fake
        // tool set below.
        qunsetenv("CLAUDE_CLI_PATH");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // The address is known once the server runs, and it must be in the environment before
        // init() makes the first session.
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_providers = std::make_unique<AIProviderStore>();
        // Provider settings are made once and kept for all tests, unlike the session, consent,
        // bridge and store, which init() builds anew.
        m_providers->setProvider(AIProvider::cliOnly);
        m_providers->setCliPathOverride(AiTest::FakeClaude::path());
    }

    // A new account with one project of its own, "Shop", in a fresh store.
    void init()
    {
        // The fake tool is shared by the tests, so the last one's state must go before wasCalled()
        // or arguments() can be relied on.
        m_tool.reset();
        m_session = AiTest::signedInSession(u"briefcreation"_s);
        const QString uid = *m_session->userId();
        m_user = TestUser{uid, *m_session->email(), *awaitTask(m_session->validToken(30))};
        m_http = std::make_unique<HttpTestClient>(m_server);
        // Written over plain HTTP before the store loads, so the store finds the project as
        // existing data.
        QCOMPARE(m_http->post(u"projects"_s, m_user, QJsonObject{{u"name"_s, u"Shop"_s}}).status, 201);

        // Consent is stored under this account's id before load() reads it; without it the bridge
        // would have no permission to draft.
        m_profiles.objects.insert(uid, {{u"ai_consent_at"_s, JSONValue(u"2026-12-01T09:00:00.000Z"_s)}});
        m_consent = std::make_unique<AIConsentStore>(m_profiles.onboarding(), AIConsentStore::signedInUser,
                                                     m_question.presenter());
        awaitTask(m_consent->load(uid));
        QVERIFY(m_consent->isGranted());
        // The limit of 2 is what the "timed out" row sees as "after 2s".
        m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{2});
        m_store = std::make_unique<AppStore>();
        awaitTask(m_store->sync().refreshAll(*m_session));
        // The starting point for the later count: one project here, three after two are created.
        QCOMPARE(m_store->account().projects().size(), 1);
    }

    // Takes things down in reverse: the bridge refers to the consent store, so it goes first. The
    // current session is unset before it is destroyed, so no pointer to a dead object remains.
    void cleanup()
    {
        m_store.reset();
        m_bridge.reset();
        m_consent.reset();
        AuthStore::setCurrent(nullptr);
        m_session.reset();
    }

    void goodAnswerCreatesProjectsAndTasks()
    {
        m_tool.answer(briefCreationToolAnswer(briefCreationTwoProjects));
        ProjectBriefView sheet(storeBriefSession(*m_store, *m_session, *m_consent, *m_bridge), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        draft(sheet, u"Call with Ada: a website and a logo."_s);
        QTRY_VERIFY(sheet.session().parsed().has_value());
        // The request named the store's projects.
        QVERIFY(m_tool.arguments().join(u'\n').contains(u"Shop"_s));

        // Looked up only after the draft was parsed, because the button is not offered without
        // one.
        QTest::mouseClick(briefCreationButton(sheet, u"Create project and tasks"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 10000);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));

        // Asks the server directly, so a store that merely showed the projects would not pass. The
        // query sorts the names, which makes the order fixed.
        QCOMPARE(serverNames(u"projects?select=name&order=name.asc"_s),
                 (QStringList{u"Logo"_s, u"Shop"_s, u"Website"_s}));
        QCOMPARE(serverNames(u"tasks?select=title&order=title.asc"_s),
                 (QStringList{u"Copy"_s, u"Sketches"_s, u"Wireframes"_s}));
        QCOMPARE(m_store->account().projects().size(), 3); // reloaded
    }

    void failedAnswerCreatesNothing_data()
    {
        QTest::addColumn<QByteArray>("output");
        // The exit status of the fake tool. It is 0 in each row, so the failures come from the
        // output or the delay.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("sleep");
        QTest::addColumn<QString>("shown");
        const QJsonObject refusal{
            {u"type"_s, u"result"_s}, {u"is_error"_s, true}, {u"result"_s, u"Credit balance is too low"_s}};
        // The tool exits with 0, yet the message says 1: is_error in the envelope is enough to
        // make the answer a failure.
        QTest::newRow("refused") << QJsonDocument(refusal).toJson(QJsonDocument::Compact) << 0 << QByteArray()
                                 << u"Claude exited 1: Credit balance is too low"_s;
        // The answer itself is good, but it comes after 30 s against a limit of 2 s, so the
        // message reports a timeout with code 124.
        QTest::newRow("timed out") << briefCreationToolAnswer(briefCreationTwoProjects) << 0
                                   << QByteArray("30")
                                   << u"Claude exited 124: Claude request timed out after 2s"_s;
        QTest::newRow("malformed") << QByteArray("Sorry, no JSON today") << 0 << QByteArray()
                                   << u"Bad JSON from Claude"_s;
    }

    void failedAnswerCreatesNothing()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        QFETCH(QByteArray, sleep);
        QFETCH(QString, shown);
        m_tool.answer(output, status);
        if (!sleep.isEmpty())
            qputenv("FAKE_CLAUDE_SLEEP", sleep);
        ProjectBriefView sheet(storeBriefSession(*m_store, *m_session, *m_consent, *m_bridge), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        draft(sheet, u"Call with Ada: a website and a logo."_s);
        // Ten seconds leave room for the two-second timeout row on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(briefCreationLabelNamed(sheet, u"Error"_s), 10000);
        QVERIFY2(briefCreationLabelNamed(sheet, u"Error"_s)->text().contains(shown),
                 qPrintable(briefCreationLabelNamed(sheet, u"Error"_s)->text()));
        // A failed draft leaves nothing to create, so the button must be missing, not just
        // disabled.
        QVERIFY(!briefCreationButton(sheet, u"Create project and tasks"_s));
        // The pasted text has to survive the failure, so that the user can try again without
        // pasting it once more.
        QCOMPARE(sheet.findChild<QPlainTextEdit*>()->toPlainText(),
                 u"Call with Ada: a website and a logo."_s);
        QVERIFY(sheet.isVisible());
        QCOMPARE(serverNames(u"projects?select=name"_s), QStringList{u"Shop"_s});
        QVERIFY(serverNames(u"tasks?select=title"_s).isEmpty());
    }

    // An answer that only names an existing project makes nothing: the
    // summary shows as a warning and the sheet stays open.
    void matchOnlyLeavesTheSheetOpen()
    {
        m_tool.answer(
            briefCreationToolAnswer(uR"({"intent":"create_projects","projects":[{"name":"Shop"}]})"_s));
        ProjectBriefView sheet(storeBriefSession(*m_store, *m_session, *m_consent, *m_bridge), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        draft(sheet, u"More work for the shop."_s);
        // Naming only an existing project is still a valid draft; that it makes nothing new shows
        // only after the button is pressed.
        QTRY_VERIFY(sheet.session().parsed().has_value());
        QTest::mouseClick(briefCreationButton(sheet, u"Create project and tasks"_s), Qt::LeftButton);
        QTRY_VERIFY(briefCreationLabelNamed(sheet, u"Outcome"_s));
        QVERIFY2(briefCreationLabelNamed(sheet, u"Outcome"_s)->text().startsWith(u"⚠ "_s),
                 qPrintable(briefCreationLabelNamed(sheet, u"Outcome"_s)->text()));
        // Enabled again, the write has ended: a sheet that closes would be closed by now.
        QTRY_VERIFY(briefCreationButton(sheet, u"Create project and tasks"_s) &&
                    briefCreationButton(sheet, u"Create project and tasks"_s)->isEnabled());
        QVERIFY(sheet.isVisible());
        QCOMPARE(serverNames(u"projects?select=name"_s), QStringList{u"Shop"_s});
    }

    void consentWithheldShowsTheNotice()
    {
        // Uses its own profile, question and consent store, because those from init() have already
        // granted consent.
        FakeProfiles noConsent;
        FakeQuestion notNow;
        notNow.choice = AIConsentChoice::notNow;
        AIConsentStore declined(noConsent.onboarding(), AIConsentStore::signedInUser, notNow.presenter());
        // Declined before loading, so the sheet opens with AI off and shows its notice from the
        // start.
        declined.decline(m_user.id);
        awaitTask(declined.load(m_user.id));
        const ClaudeBridge bridge(declined, *m_providers);
        // A good answer is ready, so an empty result below can only come from the missing consent.
        m_tool.answer(briefCreationToolAnswer(briefCreationTwoProjects));

        ProjectBriefView sheet(storeBriefSession(*m_store, *m_session, declined, bridge), declined);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto* notice = sheet.findChild<AIOffNotice*>();
        QVERIFY(notice && notice->isVisible());
        draft(sheet, u"Call with Ada: a website and a logo."_s);
        // Pressing the draft button must put the question once, and the fake answers "not now".
        QTRY_COMPARE(notNow.asked, 1);
        QTest::qWait(100); // nothing marks a draft that never starts: room for one
        QVERIFY(!sheet.session().parsed());
        // Refusing is a choice, not a failure, so no error may be shown for it.
        QVERIFY(!sheet.session().lastError());
        QVERIFY(!m_tool.wasCalled());
        QVERIFY(notice->isVisible());
        QCOMPARE(serverNames(u"projects?select=name"_s), QStringList{u"Shop"_s});
    }

private:
    // Works through real key and mouse events, so the sheet must be shown and exposed first. It
    // returns without waiting for the draft; callers poll for the outcome.
    void draft(ProjectBriefView& sheet, const QString& text)
    {
        auto* editor = sheet.findChild<QPlainTextEdit*>();
        editor->setFocus();
        QTest::keyClicks(editor, text);
        QTest::mouseClick(briefCreationButton(sheet, u"Draft project"_s), Qt::LeftButton);
    }

    // The first column of every row the server gives the user for `path`.
    QStringList serverNames(const QString& path)
    {
        QStringList names;
        // Queries select a single column, so the first entry is the wanted one. With several, it
        // would be the alphabetically first key, since QJsonObject sorts its keys, not the first
        // one selected.
        for (const QJsonValue& row : m_http->get(path, m_user).rows())
            names.append(row.toObject().begin()->toString());
        return names;
    }

    TestServer m_server;
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    std::unique_ptr<AuthStore> m_session;
    TestUser m_user;
    std::unique_ptr<HttpTestClient> m_http;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
    std::unique_ptr<AppStore> m_store;
};

VORNELO_TEST_MAIN(BriefCreationTest)
#include "tst_briefcreation.moc"
