// The add-by-details sheet end to end: typed text drafted by the fake claude
// tool, the draft created through the central store on vornelo-server.

#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ConsentFixture.h"
#include "brief/CaptureSession.h"
#include "brief/StoreCaptureSession.h"
#include "brief/views/AddItemView.h"
#include "brief/views/RecorderControls.h"
#include "meetings/CaptureMeetingEngine.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/SpeechRecognizer.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "support/HttpTestClient.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "text/RecorderTexts.h"
#include "text/TextFill.h"
#include "ui/Card.h"
#include "ui/QELDropdown.h"
#include "ui/Tag.h"
#include "ui/UiTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Website carries one fully detailed task and one with just a title, and Logo has no "tasks" key
// at all. The sole "minutes" value is 90 on Wireframes, so creating this draft must log exactly
// one time entry.
const QString captureSheetTwoProjects =
    uR"({"intent":"create_projects","projects":[)"
    uR"({"name":"Website","tasks":[{"title":"Wireframes","priority":"high","due_date":"2026-12-18","minutes":90},)"
    uR"({"title":"Copy"}]},{"name":"Logo"}]})"_s;

// Wraps an intent the way the tool's result is read. The draft sits under "structured_output"
// while "result" holds just "Done.", so a draft that appears must come from the structured part.
// If the intent text does not parse, fromJson() gives a null document and the draft silently
// becomes an empty object, so check the literal first when a test finds no draft.
QByteArray captureSheetToolAnswer(const QString& intent)
{
    const QJsonObject envelope{{u"type"_s, u"result"_s},
                               {u"subtype"_s, u"success"_s},
                               {u"is_error"_s, false},
                               {u"result"_s, u"Done."_s},
                               {u"structured_output"_s, QJsonDocument::fromJson(intent.toUtf8()).object()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Finds a button by exact accessible name. isVisibleTo() asks whether it would show whenever the
// sheet does, so a button on a hidden step yields null, which the tests read as "not offered". A
// disabled button is still found, so enabledness needs its own check.
QPushButton* captureSheetButton(QWidget& sheet, const QString& name)
{
    for (auto* candidate : sheet.findChildren<QPushButton*>()) {
        if (candidate->isVisibleTo(&sheet) && candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

// The same lookup for labels. Null means the label is absent or hidden, and callers poll for it
// with QTRY_VERIFY before reading its text.
QLabel* captureSheetLabelNamed(QWidget& sheet, const QString& name)
{
    for (auto* label : sheet.findChildren<QLabel*>()) {
        if (label->accessibleName() == name && label->isVisibleTo(&sheet))
            return label;
    }
    return nullptr;
}

// The same lookup for a widget type the caller names, such as QELDropdown or QLineEdit. The type
// is not deduced, so it has to be written at the call.
template <typename Widget>
Widget* captureSheetNamed(QWidget& sheet, const QString& name)
{
    for (auto* widget : sheet.findChildren<Widget*>()) {
        if (widget->isVisibleTo(&sheet) && widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// Collects label texts first and tag texts after them, so the list does not follow the order on
// screen. Use it with contains() and count(), which compare whole strings: "2 tasks" matches just
// when it is a text of its own.
QStringList visibleTexts(QWidget& sheet)
{
    QStringList texts;
    for (auto* label : sheet.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&sheet))
            texts.append(label->text());
    }
    for (auto* tag : sheet.findChildren<Tag*>()) {
        if (tag->isVisibleTo(&sheet))
            texts.append(tag->label());
    }
    return texts;
}

} // namespace

// Drives AddItemView against a real test server with a scripted tool and a spoken file in place of
// the microphone. The server, tool, provider settings and speech file last for the whole run,
// while init() builds a new account, consent, bridge and store for each test. A test sets the
// tool's answer, opens a sheet with makeSession() and makeRecorder(), works it through its
// widgets, then asks the server directly what was written. Answers must be set before the click
// that sends the text.
class CaptureSheetTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; a failure here stops Qt Test from running them. The server
    // address and key go into the environment before init() builds the first session or store.
    void initTestCase()
    {
        // Drops a value inherited from the shell, leaving the override given below as the path
        // this test supplies.
        qunsetenv("CLAUDE_CLI_PATH");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_providers = std::make_unique<AIProviderStore>();
        m_providers->setProvider(AIProvider::cliOnly);
        m_providers->setCliPathOverride(AiTest::FakeClaude::path());

        QVERIFY(m_audio.isValid());
        m_speech = m_audio.filePath(u"dictation.wav"_s);
        // The dictation is synthesised at run time, so espeak-ng must be installed on the machine
        // running the test.
        QProcess speak;
        speak.start(u"espeak-ng"_s, {u"-w"_s, m_speech, u"New project for the garden, plant three trees."_s});
        // This is false both after 30 seconds without an end and when the program could not be
        // started, so a machine without espeak-ng stops here.
        QVERIFY(speak.waitForFinished(30000));
        QCOMPARE(speak.exitCode(), 0);
    }

    // A new account with one project of its own, "Shop", in a fresh store.
    void init()
    {
        // The tool object is shared by the tests, so what the previous one left is cleared first;
        // later checks of wasCalled() count on that.
        m_tool.reset();
        Loc::shared().setLang(u"en"_s);
        // dictationLanguage() removes this setting, so it is written again before each test.
        UserDefaults::open().setValue(u"captureLocale"_s, u"en-US"_s);
        m_session = AiTest::signedInSession(u"capturesheet"_s);
        const QString uid = *m_session->userId();
        // The account's id, email and token are kept for requests made straight to the server,
        // past the store under test.
        m_user = TestUser{uid, *m_session->email(), *awaitTask(m_session->validToken(30))};
        m_http = std::make_unique<HttpTestClient>(m_server);
        // Shop is posted before the store's refresh below, so the store already knows it when a
        // sheet opens.
        QCOMPARE(m_http->post(u"projects"_s, m_user, QJsonObject{{u"name"_s, u"Shop"_s}}).status, 201);

        // Consent is recorded in the profile before load() reads it, so isGranted() holds without
        // a question being put. The entry is keyed by account id, so entries from earlier tests
        // can stay.
        m_profiles.objects.insert(uid, {{u"ai_consent_at"_s, JSONValue(u"2026-12-01T09:00:00.000Z"_s)}});
        m_consent = std::make_unique<AIConsentStore>(m_profiles.onboarding(), AIConsentStore::signedInUser,
                                                     m_question.presenter());
        awaitTask(m_consent->load(uid));
        QVERIFY(m_consent->isGranted());
        m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{2});
        m_store = std::make_unique<AppStore>();
        awaitTask(m_store->sync().refreshAll(*m_session));
        // Confirms that the refresh brought in Shop and nothing else, the starting point for the
        // counts in the tests.
        QCOMPARE(m_store->account().projects().size(), 1);
    }

    // Takes things down in the reverse order of init(): store, bridge, consent, then session. Qt
    // Test calls this after a failed test too, and by then the test's local sheet has been
    // destroyed.
    void cleanup()
    {
        m_store.reset();
        m_bridge.reset();
        m_consent.reset();
        // The current session is cleared before the object is deleted, so it cannot go on pointing
        // at a destroyed AuthStore.
        AuthStore::setCurrent(nullptr);
        m_session.reset();
    }

    // Typed text, the AI's draft reviewed, everything created: projects, tasks
    // and the stated time on the server, the new project selected, the sheet closed.
    void typedTextCreatesProjectsTasksAndTime()
    {
        m_tool.answer(captureSheetToolAnswer(captureSheetTwoProjects));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        // The blanks at both ends and the line feed are deliberate: the request checked below must
        // contain the trimmed text.
        type(sheet, u"  Website for Ada: wireframes, 90 minutes so far. \n"_s);
        QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
        // A non-null pointer means the button is there, so this polls until the draft has arrived
        // and can be reviewed.
        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));

        // The request: the fixed preamble, two line feeds and the trimmed text,
        // with the store's project names.
        const QString sent = m_tool.arguments().join(u'\n') + QString::fromUtf8(m_tool.input());
        // Arguments and input were joined into one text, so the check holds whichever way the
        // prompt reaches the tool. The whole text is printed on failure.
        QVERIFY2(sent.contains(CapturePrompt::typedNotes(u"en"_s).preamble +
                               u"\n\nWebsite for Ada: wireframes, 90 minutes so far."_s),
                 qPrintable(sent));
        QVERIFY(sent.contains(u"Shop"_s));

        // The draft as the card shows it.
        const QStringList texts = visibleTexts(sheet);
        // The answer's lower-case "high" is expected as "HIGH", and Logo, which has no task list,
        // as "0 tasks".
        for (const QString& expected : {u"Website"_s, u"2 tasks"_s, u"Wireframes"_s, u"HIGH"_s,
                                        u"2026-12-18"_s, u"Logo"_s, u"0 tasks"_s})
            QVERIFY2(texts.contains(expected), qPrintable(expected + u" not in "_s + texts.join(u" | "_s)));

        QTest::mouseClick(captureSheetButton(sheet, u"Create everything"_s), Qt::LeftButton);
        // Creation takes several server requests, so it gets ten seconds instead of the default
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 10000);
        // A hidden sheet alone could also have been dismissed; the result tells a finished
        // creation from a cancelled one.
        QCOMPARE(sheet.result(), int(QDialog::Accepted));

        // Read from the server with the account's own token, so a project that exists just in the
        // store's memory would not pass. Shop from init() is among the three.
        QCOMPARE(serverNames(u"projects?select=name&order=name.asc"_s),
                 (QStringList{u"Logo"_s, u"Shop"_s, u"Website"_s}));
        QCOMPARE(serverNames(u"tasks?select=title&order=title.asc"_s),
                 (QStringList{u"Copy"_s, u"Wireframes"_s}));
        // Wireframes has 90 minutes and Copy has none, hence one entry.
        QCOMPARE(m_http->get(u"time_entries?select=id"_s, m_user).rows().size(), 1);
        QCOMPARE(m_store->account().projects().size(), 3); // reloaded
        const std::optional<QString> focus = m_store->view().selectedProjectId();
        QVERIFY(focus.has_value());
        // Which of the two new projects gets the focus is left open; the sidebar merely has to
        // agree with the selected one.
        QCOMPARE(m_store->view().sidebarSelection(), ViewState::SidebarSelection::project(focus));
    }

    // The same notes drafted and created twice: the second review shows the
    // project and the task that exist and the time logged a moment ago, and
    // creating it again adds nothing to the server.
    void aSecondRunShowsWhatExistsAndAddsNothing()
    {
        // Shop is there from init() but the task is new, which is what makes the two runs differ.
        const QString answer = uR"({"intent":"create_projects","projects":[{"name":"Shop","tasks":[)"
                               uR"({"title":"Homepage hero refactor","minutes":90}]}]})"_s;
        // Both runs use the same account and store, and the second depends on what the first
        // created. The sheet, session and recorder are new in each.
        for (int run = 0; run < 2; ++run) {
            m_tool.answer(captureSheetToolAnswer(answer));
            AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            openTyping(sheet);
            type(sheet, u"Log 90 minutes on the homepage hero refactor for the shop."_s);
            QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
            QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));
            // The texts are read once for the checks below, so the task's row must have appeared
            // before they are taken.
            QTRY_VERIFY(visibleTexts(sheet).contains(u"Homepage hero refactor"_s));
            const QStringList texts = visibleTexts(sheet);
            QCOMPARE(texts.count(u"Exists"_s), run == 0 ? 1 : 2); // the project, then the task too
            // The answer's 90 minutes read as "1h 30m". On the first run nothing has been logged
            // yet, so the text must be absent.
            QCOMPARE(texts.contains(u"1h 30m logged"_s), run == 1);
            // Just the beginning is compared, which leaves the rest of the text free to vary from
            // run to run.
            QCOMPARE(std::any_of(texts.cbegin(), texts.cend(),
                                 [](const QString& text) { return text.startsWith(u"Logged at "_s); }),
                     run == 1);
            QTest::mouseClick(captureSheetButton(sheet, u"Create everything"_s), Qt::LeftButton);
            // The first run creates a task and an entry, so the sheet closes. The second finds
            // nothing to add and must stay open with its outcome shown, so it needs different
            // waits.
            if (run == 0) {
                QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 10000);
                continue;
            }
            QTRY_VERIFY(captureSheetLabelNamed(sheet, u"Outcome"_s));
            QCOMPARE(captureSheetLabelNamed(sheet, u"Outcome"_s)->text(),
                     u"Nothing new: everything in this draft is there already."_s);
            QVERIFY(sheet.isVisible());
        }
        QCOMPARE(serverNames(u"tasks?select=title"_s), QStringList{u"Homepage hero refactor"_s});
        const QJsonArray entries = m_http->get(u"time_entries?select=duration_seconds"_s, m_user).rows();
        QCOMPARE(entries.size(), 1);
        // 90 minutes times 60 is 5400 seconds. Together with the single row, this shows the second
        // run neither added an entry nor lengthened the first.
        QCOMPARE(entries.first().toObject().value(u"duration_seconds"_s).toInteger(), 5400);
    }

    // Every value the creation writes is in the review and can be changed
    // there: the team a new project goes to, its rate, and the minutes.
    void theReviewShowsAndChangesWhatIsWritten()
    {
        // The team is created past the store, so the refresh that follows is needed before the
        // sheet can offer it.
        const QJsonObject team =
            m_http->post(u"teams"_s, m_user, QJsonObject{{u"name"_s, u"Studio"_s}}).row();
        awaitTask(m_store->sync().refreshAll(*m_session));
        QCOMPARE(m_store->account().teams().size(), 1);
        // The answer says "studio" while the team is called "Studio", so the dropdown checked
        // below must match the name without regard to case.
        m_tool.answer(captureSheetToolAnswer(
            uR"({"intent":"create_projects","projects":[{"name":"Klant Bakker","team_name":"studio",)"
            uR"("hourly_rate":85,"tasks":[{"title":"Audit","minutes":6000}]}]})"_s));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        type(sheet, u"Notes from the Bakker call."_s);
        QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
        QTRY_VERIFY(captureSheetNamed<QELDropdown>(sheet, u"Team of Klant Bakker"_s));
        QCOMPARE(captureSheetNamed<QELDropdown>(sheet, u"Team of Klant Bakker"_s)->currentLabel(),
                 u"Studio"_s);
        // The rate is shown as "85", without decimals, and is left alone here to show that editing
        // other values does not disturb it.
        QCOMPARE(captureSheetNamed<QLineEdit>(sheet, u"Hourly rate of Klant Bakker"_s)->text(), u"85"_s);
        QLineEdit* minutes = captureSheetNamed<QLineEdit>(sheet, u"Minutes of Audit"_s);
        QCOMPARE(minutes->text(), u"6000"_s);

        // Selecting the old text makes the typed digits replace it; otherwise 60 would be added to
        // 6000. Return then commits the value.
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, u"60"_s);
        QTest::keyClick(minutes, Qt::Key_Return);
        // Waits for the edit to reach the session's draft, the data behind the review, and not
        // just the text box.
        QTRY_COMPARE(sheet.session().parsed()->projects->first().tasks->first().minutes, std::optional(60.0));
        // The dropdown is looked up afresh instead of being kept from before the edit, so the test
        // does not rely on the widget surviving a redraw of the review.
        QTRY_VERIFY(captureSheetNamed<QELDropdown>(sheet, u"Team of Klant Bakker"_s));
        // Option 0 is the choice of no team: the next line waits for the draft's team_name to
        // become empty.
        captureSheetNamed<QELDropdown>(sheet, u"Team of Klant Bakker"_s)->chooseOption(0);
        QTRY_VERIFY(!sheet.session().parsed()->projects->first().team_name);

        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));
        QTest::mouseClick(captureSheetButton(sheet, u"Create everything"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 10000);
        const QJsonObject project =
            m_http->get(u"projects?select=team_id,hourly_rate&name=eq.Klant%20Bakker"_s, m_user)
                .rows()
                .first()
                .toObject();
        // The answer proposed a team, so a null team_id proves that the choice made in the review
        // decided what was written.
        QVERIFY(project.value(u"team_id"_s).isNull());
        QCOMPARE(project.value(u"hourly_rate"_s).toDouble(), 85.0);
        QVERIFY(!team.isEmpty());
        const QJsonArray entries = m_http->get(u"time_entries?select=duration_seconds"_s, m_user).rows();
        QCOMPARE(entries.size(), 1);
        // The edited 60 minutes give 3600 seconds; the answer's original 6000 minutes would have
        // given 360000.
        QCOMPARE(entries.first().toObject().value(u"duration_seconds"_s).toInteger(), 3600);
    }

    // The review says which task the time goes on, and the project's other
    // tasks can take it instead: the time is logged there, no task is made.
    void timeGoesOnTheTaskChosenInTheReview()
    {
        // Tasks are posted by project id, so the id the server gave Shop is looked up first.
        const QString shop = m_http->get(u"projects?select=id&name=eq.Shop"_s, m_user)
                                 .rows()
                                 .first()
                                 .toObject()
                                 .value(u"id"_s)
                                 .toString();
        for (const QString& title : {u"Homepage hero refactor"_s, u"Checkout"_s})
            QCOMPARE(
                m_http->post(u"tasks"_s, m_user, QJsonObject{{u"project_id"_s, shop}, {u"title"_s, title}})
                    .status,
                201);
        // Both tasks went straight to the server; without this refresh the store would not have
        // them to offer in the dropdown.
        awaitTask(m_store->sync().refreshAll(*m_session));
        // This intent names its project and task at the top level and has no "projects" list,
        // unlike the create_projects answers.
        m_tool.answer(captureSheetToolAnswer(uR"({"intent":"log_time","project_name":"Shop",)"
                                             uR"("task_title":"Homepage hero refactor","minutes":90})"_s));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        type(sheet, u"Log 90 minutes on the homepage hero refactor."_s);
        QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
        QTRY_VERIFY(captureSheetNamed<QELDropdown>(sheet, u"Task of the time"_s));
        QELDropdown* task = captureSheetNamed<QELDropdown>(sheet, u"Task of the time"_s);
        QCOMPARE(task->currentLabel(), u"Homepage hero refactor"_s);
        // Option 1 is Checkout here, as the wait on the draft's task_title confirms.
        task->chooseOption(1);
        QTRY_COMPARE(sheet.session().parsed()->task_title, std::optional(u"Checkout"_s));
        // Looks the dropdown up again at each poll and gives an empty string when there is none,
        // so a moment without the widget means another try and not a null pointer.
        const auto chosen = [&] {
            const QELDropdown* shown = captureSheetNamed<QELDropdown>(sheet, u"Task of the time"_s);
            return shown ? shown->currentLabel() : QString();
        };
        QTRY_COMPARE(chosen(), u"Checkout"_s);
        // The scroll range depends on the layout, so the layout must settle before the bars are
        // moved to their maximum for the picture.
        QTRY_VERIFY(Screenshots::laidOut(&sheet));
        for (QScrollArea* scroll : sheet.findChildren<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-time-on-another-task"_s).isNull());

        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));
        QTest::mouseClick(captureSheetButton(sheet, u"Create everything"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 10000);
        const QJsonArray checkout = m_http->get(u"tasks?select=id&title=eq.Checkout"_s, m_user).rows();
        QCOMPARE(checkout.size(), 1);
        const QJsonArray entries =
            m_http->get(u"time_entries?select=task_id,duration_seconds"_s, m_user).rows();
        QCOMPARE(entries.size(), 1);
        // Compares the entry's task id with Checkout's, since the duration alone would be the same
        // on either task.
        QCOMPARE(entries.first().toObject().value(u"task_id"_s), checkout.first().toObject().value(u"id"_s));
        QCOMPARE(entries.first().toObject().value(u"duration_seconds"_s).toInteger(), 5400);
        // The two tasks posted above are still the full list, so logging the time made no third
        // one.
        QCOMPARE(serverNames(u"tasks?select=title&order=title.asc"_s),
                 (QStringList{u"Checkout"_s, u"Homepage hero refactor"_s}));
    }

    // Dictation: the recording is transcribed, nothing is analysed until the
    // user asks, and the transcript goes to the AI with the same preamble.
    void dictationIsExtractedFromItsTranscript()
    {
        // The answer is ready from the start, so an analysis begun too early would show up in the
        // wasCalled() check after the recording.
        m_tool.answer(captureSheetToolAnswer(captureSheetTwoProjects));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(captureSheetLabelNamed(sheet, u"Status"_s)->text(), u"Ready when you are"_s);
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        QTRY_COMPARE(sheet.recorder().state().kind(), MeetingRecorder::State::Kind::recording);
        QCOMPARE(captureSheetLabelNamed(sheet, u"Status"_s)->text(), u"Listening."_s);
        // m_fed is empty until the engine asks for its microphone. Waiting for the end of the file
        // keeps the second click from cutting the speech short.
        QTRY_VERIFY(m_fed && m_fed->atEnd());
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        // Stopping starts the transcription, which gets up to a minute.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.recorder().state().kind() == MeetingRecorder::State::Kind::done,
                                 60000);
        QVERIFY(!sheet.recorder().lines().isEmpty());
        QVERIFY(!m_tool.wasCalled());
        // The count on screen must equal the recorder's own, whatever number of lines the
        // recogniser produced.
        QCOMPARE(captureSheetLabelNamed(sheet, u"Lines"_s)->text(),
                 QString::number(sheet.recorder().lines().size()));

        QTest::mouseClick(captureSheetButton(sheet, u"Extract tasks with AI"_s), Qt::LeftButton);
        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));
        const QString sent = m_tool.arguments().join(u'\n') + QString::fromUtf8(m_tool.input());
        // The expected text is built from the transcript itself, so the test does not depend on
        // how the recogniser words the speech.
        QVERIFY(sent.contains(CapturePrompt::typedNotes(u"en"_s).preamble + u"\n\n"_s +
                              sheet.recorder().fullTranscript().trimmed()));
        // Once the draft is up for review, the button that asked for it is no longer offered.
        QVERIFY(!captureSheetButton(sheet, u"Extract tasks with AI"_s));
    }

    // Closing mid-dictation asks before the recording is thrown away, and
    // again while it is transcribed; keeping it goes on.
    void closingMidDictationAsks()
    {
        // Tries two ways of closing, Escape and close(), answering the first question with keep
        // and the second with discard.
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        QTRY_COMPARE(sheet.recorder().state().kind(), MeetingRecorder::State::Kind::recording);

        QTest::keyClick(&sheet, Qt::Key_Escape);
        // The question is a child of the sheet and does not block: the key press returns while it
        // is still open, which lets the test answer it.
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        QCOMPARE(sheet.findChild<QMessageBox*>()->text(), recorderText(u"discardMessage"_s, u"en"_s));
        answerQuestion(sheet, recorderText(u"keepRecording"_s, u"en"_s));
        // The first box must be gone before the second attempt, or findChild() could return the
        // old one.
        QTRY_VERIFY(!sheet.findChild<QMessageBox*>());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.recorder().state().kind(), MeetingRecorder::State::Kind::recording);

        // close() returns false because the sheet refuses the close event until the question has
        // been answered.
        QVERIFY(!sheet.close());
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        answerQuestion(sheet, recorderText(u"discardConfirm"_s, u"en"_s));
        QTRY_VERIFY(!sheet.isVisible());
        // Discarding takes the recorder back to idle and empties its lines, so nothing of the
        // recording is left to extract.
        QCOMPARE(sheet.recorder().state().kind(), MeetingRecorder::State::Kind::idle);
        QVERIFY(sheet.recorder().lines().isEmpty());
    }

    // Dictation with no language chosen starts in one this computer has a
    // model for; a language without one shows its card, never an access card,
    // and the card offers the way back. Run again on a Dutch and a British
    // desktop (see CMakeLists.txt), where the pictures show it.
    void dictationLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("nl") << u"nl"_s;
    }

    // Checks the starting language against the desktop's, then switches to a language with no
    // model and takes the offered way back.
    void dictationLanguage()
    {
        QFETCH(QString, lang);
        Loc::shared().setLang(lang);
        // init() stored en-US; without that choice the starting language has to be worked out from
        // the desktop's.
        UserDefaults::open().remove(u"captureLocale"_s);
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QString desktop = SpeechRecognizer::defaultLocaleId();
        const QString tag = u"desktop-"_s + desktop + u'-' + lang;
        QCOMPARE(sheet.recorder().localeId(), SpeechRecognizer::startingLocaleId(desktop));
        // The note must be there exactly when the desktop's language has no model, so both its
        // presence and its absence are checked.
        QCOMPARE(captureSheetLabelNamed(sheet, u"Language note"_s) != nullptr,
                 !SpeechRecognizer::isAvailable(desktop));
        QVERIFY(sheet.findChild<RecordButton*>()->isEnabled());
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-"_s + tag).isNull());

        // nl-NL stands for a language with no model on any desktop this runs on. The checks below
        // do not poll, so the card must follow at once.
        sheet.recorder().setLocaleId(u"nl-NL"_s);
        sheet.recorder().refreshPermissionFlags();
        Card* card = nullptr;
        for (auto* each : sheet.findChildren<Card*>())
            if (each->accessibleName() == u"Speech model"_s && each->isVisibleTo(&sheet))
                card = each;
        QVERIFY(card);
        QVERIFY(!sheet.findChild<RecordButton*>()->isEnabled());
        // Maps the card's right edge into the sheet's coordinates: a card wider than the space it
        // has would reach past the sheet's width.
        QVERIFY(card->mapTo(&sheet, QPoint(card->width(), 0)).x() <= sheet.width());
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-no-model-"_s + tag).isNull());
        // Builds the button's name in the language of the row by filling the "language"
        // placeholder with the label of en-US, the language the card leads back to.
        const QString offered = TextFill::braces(recorderText(u"useLanguage"_s, lang),
                                                 {{u"language"_s, SpeechRecognizer::label(u"en-US"_s)}});
        QTest::mouseClick(captureSheetButton(sheet, offered), Qt::LeftButton);
        QVERIFY(!card->isVisibleTo(&sheet));
        QCOMPARE(sheet.recorder().localeId(), u"en-US"_s);
        Loc::shared().setLang(u"en"_s);
    }

    // Both rows are raw tool output. The first is valid JSON marked as an error and without a
    // draft; the second is not JSON at all.
    void failedAnswerCreatesNothing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("shown");
        const QJsonObject refusal{
            {u"type"_s, u"result"_s}, {u"is_error"_s, true}, {u"result"_s, u"Credit balance is too low"_s}};
        QTest::newRow("refused") << QJsonDocument(refusal).toJson(QJsonDocument::Compact)
                                 << u"Credit balance is too low"_s;
        QTest::newRow("malformed") << QByteArray("Sorry, no JSON today") << u"Bad JSON from Claude"_s;
    }

    // A refused or malformed answer shows its error, keeps the typed text and creates nothing.
    void failedAnswerCreatesNothing()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, shown);
        m_tool.answer(output);
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        type(sheet, u"Website for Ada."_s);
        QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(captureSheetLabelNamed(sheet, u"Error"_s), 10000);
        // The label may have words around the tool's message, so this looks for the message inside
        // it.
        QVERIFY2(captureSheetLabelNamed(sheet, u"Error"_s)->text().contains(shown),
                 qPrintable(captureSheetLabelNamed(sheet, u"Error"_s)->text()));
        // The message comes from the tool, and as plain text any markup in it is shown literally
        // instead of being rendered.
        QCOMPARE(captureSheetLabelNamed(sheet, u"Error"_s)->textFormat(), Qt::PlainText);
        QVERIFY(!captureSheetButton(sheet, u"Create everything"_s));
        QCOMPARE(sheet.findChild<QPlainTextEdit*>()->toPlainText(), u"Website for Ada."_s);
        // With the text kept and the button enabled, the user can try again without typing
        // anything anew.
        QVERIFY(captureSheetButton(sheet, u"Save with AI"_s)->isEnabled());
        QVERIFY(sheet.isVisible());
        QCOMPARE(serverNames(u"projects?select=name"_s), QStringList{u"Shop"_s});
        QVERIFY(serverNames(u"tasks?select=title"_s).isEmpty());
    }

    // The limit counts letters after trimming. "  ab \n " is seven characters long but leaves two,
    // and the accented row is four code units, an "e" plus a combining accent twice, yet still two
    // letters.
    void saveNeedsThreeCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("two") << u"ab"_s << false;
        QTest::newRow("two among blanks") << u"  ab \n "_s << false;
        QTest::newRow("two accented letters") << u"e\u0301e\u0301"_s << false;
        QTest::newRow("three") << u"abc"_s << true;
    }

    void saveNeedsThreeCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        // Setting the text in one go delivers the blanks and combining accents exactly as given.
        // The button must follow at once, since the next check does not poll.
        sheet.findChild<QPlainTextEdit*>()->setPlainText(typed);
        QCOMPARE(captureSheetButton(sheet, u"Save with AI"_s)->isEnabled(), enabled);
    }

    // The session's own guard: a short text sets the message and asks nobody.
    void shortTextIsNotSent()
    {
        // This session is not handed to a sheet, so the test deletes it itself at the end.
        CaptureSession* session = makeSession();
        awaitTask(session->analyze(u"  ab  "_s));
        QCOMPARE(session->analyzeError(), Loc::text(u"add.tooShort"_s, u"en"_s));
        // Nothing here sets this counter back between tests, so the check also relies on earlier
        // tests having asked nothing; init() grants consent beforehand for that reason.
        QCOMPARE(m_question.asked, 0);
        QVERIFY(!m_tool.wasCalled());
        delete session;
    }

    // "Try an example" walks the examples from the second one round, replacing the text.
    void examplesTakeTurns()
    {
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        auto* editor = sheet.findChild<QPlainTextEdit*>();
        editor->setPlainText(u"my own words"_s);
        QStringList seen;
        // Five presses on four examples go through indexes 1, 2, 3, 0 and 1, which shows both the
        // start at the second example and the wrap after the last.
        for (int press = 0; press < 5; ++press) {
            QTest::mouseClick(captureSheetButton(sheet, u"Try an example"_s), Qt::LeftButton);
            seen.append(editor->toPlainText());
        }
        const QStringList& examples = AddItemView::examples();
        QCOMPARE(seen, (QStringList{examples[1], examples[2], examples[3], examples[0], examples[1]}));
        QCOMPARE(examples[1], u"Log 90 minutes on the homepage hero refactor."_s);
    }

    // The second row does hold a task, but in a "tasks" list without a "task_title" or "projects",
    // and such a draft counts as nothing found.
    void draftForms_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("creatable");
        QTest::newRow("task title only")
            << uR"({"intent":"create_task","task_title":"Draft contract"})"_s << u"Draft contract"_s << true;
        QTest::newRow("nothing")
            << uR"({"intent":"create_task","project_name":"Shop","tasks":[{"title":"X"}]})"_s
            << Loc::text(u"rec.none"_s, u"en"_s) << false;
    }

    // Without projects the card shows the task title, or says nothing was found
    // and offers "Re-run" but no creation.
    void draftForms()
    {
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(bool, creatable);
        m_tool.answer(captureSheetToolAnswer(answer));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        type(sheet, u"A contract for Volvo."_s);
        QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
        // The button is present even for an empty draft, so its appearance says just that the
        // review is up. Whether anything can be created is told by its enabled state.
        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));
        QVERIFY2(visibleTexts(sheet).contains(text), qPrintable(visibleTexts(sheet).join(u" | "_s)));
        QCOMPARE(captureSheetButton(sheet, u"Create everything"_s)->isEnabled(), creatable);
        QVERIFY(captureSheetButton(sheet, u"Re-run"_s)->isEnabled());
    }

    // An answer that only names an existing project makes nothing: the summary
    // shows as a failure, the sheet stays open and the draft can be created again.
    void matchOnlyLeavesTheSheetOpen()
    {
        m_tool.answer(
            captureSheetToolAnswer(uR"({"intent":"create_projects","projects":[{"name":"Shop"}]})"_s));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        openTyping(sheet);
        type(sheet, u"More work for the shop."_s);
        QTest::mouseClick(captureSheetButton(sheet, u"Save with AI"_s), Qt::LeftButton);
        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s));
        QTest::mouseClick(captureSheetButton(sheet, u"Create everything"_s), Qt::LeftButton);
        QTRY_VERIFY(captureSheetLabelNamed(sheet, u"Outcome"_s));
        QCOMPARE(captureSheetLabelNamed(sheet, u"Outcome"_s)->text(),
                 u"Created: matched existing project."_s);
        // The tone of the message is read from the accessible description, so the test need not
        // look at colours.
        QCOMPARE(captureSheetLabelNamed(sheet, u"Outcome"_s)->accessibleDescription(), u"failure"_s);
        // Both conditions sit in one polled expression, with the null check first: the button may
        // be absent or disabled for a moment while the creation finishes.
        QTRY_VERIFY(captureSheetButton(sheet, u"Create everything"_s) &&
                    captureSheetButton(sheet, u"Create everything"_s)->isEnabled());
        QVERIFY(sheet.isVisible());
        QCOMPARE(serverNames(u"projects?select=name"_s), QStringList{u"Shop"_s});
    }

    void screenshots_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
        QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
        QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
        QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
    }

    // Ready to record, the typed step, then the draft under review.
    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        // Declared before the sheet, so it is destroyed after it and the colour scheme holds for
        // the sheet's whole life.
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(lang);
        m_tool.answer(captureSheetToolAnswer(captureSheetTwoProjects));
        AddItemView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The row name and the desktop's language both go into the file names, so runs on
        // different desktops do not overwrite each other's pictures.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()) + u"-desktop-"_s +
                            SpeechRecognizer::defaultLocaleId();
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-ready-"_s + tag).isNull());
        openTyping(sheet);
        QTest::mouseClick(captureSheetButton(sheet, u"Try an example"_s), Qt::LeftButton);
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-typed-"_s + tag).isNull());
        QTest::mouseClick(captureSheetButton(sheet, Loc::text(u"add.save"_s, lang)), Qt::LeftButton);
        // Waits on the session's draft instead of a button name, so the same line serves both
        // languages.
        QTRY_VERIFY(sheet.session().parsed().has_value());
        QTRY_VERIFY(Screenshots::laidOut(&sheet));
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-draft-"_s + tag).isNull());
        // The review of the draft, scrolled into view.
        for (QScrollArea* scroll : sheet.findChildren<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(!Screenshots::save(&sheet, u"capture-sheet-review-"_s + tag).isNull());
        Loc::shared().setLang(u"en"_s);
    }

private:
    // Takes the prompt in the interface language of the moment, so a test that changes the
    // language must do it before calling this. The objects passed by reference belong to the
    // fixture and are rebuilt by init().
    CaptureSession* makeSession()
    {
        return storeCaptureSession(CapturePrompt::typedNotes(Loc::currentCode()), *m_store, *m_session,
                                   *m_consent, *m_bridge);
    }

    // The spoken file as the microphone.
    MeetingRecorder* makeRecorder()
    {
        // The engine gets a function instead of an input, and a fresh reader of the speech file is
        // made when that function is called.
        CaptureMeetingEngine::Inputs inputs;
        inputs.microphone = [this]() -> std::unique_ptr<CaptureInput> {
            auto input = std::make_unique<FileCaptureInput>(m_speech);
            // The engine owns the input; m_fed merely watches it, so a test can tell when the file
            // has been read to its end.
            m_fed = input.get();
            return input;
        };
        return new MeetingRecorder(u"en-US"_s, CaptureSource::microphone,
                                   std::make_shared<CaptureMeetingEngine>(inputs));
    }

    // Clicks the button with exactly this text. The question must already be open, so callers wait
    // for it first.
    static void answerQuestion(QWidget& sheet, const QString& text)
    {
        QMessageBox* question = sheet.findChild<QMessageBox*>();
        for (QAbstractButton* each : question->buttons()) {
            if (each->text() == text) {
                QTest::mouseClick(each, Qt::LeftButton);
                return;
            }
        }
        // QFAIL in a helper records the failure and returns from the helper alone; the calling
        // test carries on to its next line.
        QFAIL(qPrintable(u"no button "_s + text));
    }

    // Does nothing when the save button is already showing, as the sheet is then on the typing
    // step. Names come from the current language, so this also works for the Dutch rows.
    static void openTyping(AddItemView& sheet)
    {
        if (!captureSheetButton(sheet, Loc::shared().t(u"add.save"_s)))
            QTest::mouseClick(captureSheetButton(sheet, Loc::shared().t(u"add.typeInstead"_s)),
                              Qt::LeftButton);
    }

    // Sends real key events, with Return between lines. "a\n" splits into "a" and an empty string,
    // so a trailing line feed still gives one Return.
    static void type(AddItemView& sheet, const QString& text)
    {
        auto* editor = sheet.findChild<QPlainTextEdit*>();
        editor->setFocus();
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, lines[i]);
        }
    }

    // The first column of every row the server gives the user for `path`.
    QStringList serverNames(const QString& path)
    {
        QStringList names;
        // A QJsonObject is ordered by key and not by the order in the query, so begin() is the
        // wanted column just when the path selects a single one.
        for (const QJsonValue& row : m_http->get(path, m_user).rows())
            names.append(row.toObject().begin()->toString());
        return names;
    }

    TestServer m_server;
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    QTemporaryDir m_audio;
    QString m_speech;
    // A QPointer becomes null by itself when the engine destroys the input, so a test can check it
    // safely after that.
    QPointer<FileCaptureInput> m_fed;
    std::unique_ptr<AuthStore> m_session;
    TestUser m_user;
    std::unique_ptr<HttpTestClient> m_http;
    // Members are destroyed in reverse order, so the profiles and the question declared here
    // outlive the consent store built from them; likewise consent and providers outlive the
    // bridge.
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
    std::unique_ptr<AppStore> m_store;
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below, after the class.
VORNELO_TEST_MAIN(CaptureSheetTest)
#include "tst_capturesheet.moc"
