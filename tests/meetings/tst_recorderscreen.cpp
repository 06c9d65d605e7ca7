// The meeting recorder screen driven offscreen: a spoken WAV file fed in as
// the microphone, transcribed on this computer, extracted by the fake claude
// tool and created through the central store on vornelo-server.

#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ConsentFixture.h"
#include "brief/CaptureSession.h"
#include "brief/StoreCaptureSession.h"
#include "brief/views/RecorderControls.h"
#include "meetings/CaptureMeetingEngine.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/SpeechRecognizer.h"
#include "meetings/WavAudio.h"
#include "meetings/views/MeetingRecorderView.h"
#include "platform/modules/ProgramModule.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "store/StoreSeed.h"
#include "support/EventQueue.h"
#include "support/HttpTestClient.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "text/RecorderTexts.h"
#include "text/TextFill.h"
#include "ui/Card.h"
#include "ui/UiTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The one answer the fake tool gives in these tests. Its single project and single task are what
// recordingBecomesProjectsAndTasks() later reads back from the server as "Garden" and "Plant
// trees", so the names must change together.
const QString meetingAnswer =
    uR"({"intent":"create_projects","projects":[{"name":"Garden","tasks":[{"title":"Plant trees","priority":"high"}]}]})"_s;

// Wraps an intent in the result envelope the bridge reads from the tool. The intent must be the
// text of a JSON object: anything else parses to an empty object here without an error, and the
// test would fail much later, at the extraction.
QByteArray toolAnswer(const QString& intent)
{
    // The intent goes in as a nested object, not as quoted text; "Done." is just the plain reply
    // beside it.
    const QJsonObject envelope{{u"type"_s, u"result"_s},
                               {u"subtype"_s, u"success"_s},
                               {u"is_error"_s, false},
                               {u"result"_s, u"Done."_s},
                               {u"structured_output"_s, QJsonDocument::fromJson(intent.toUtf8()).object()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Finds a button by its accessible name, not by its text. isVisibleTo() leaves out buttons the
// sheet has hidden but keeps those scrolled out of view. The result is null both for a missing and
// for a hidden button, which is what the negative checks such as !button(...) rely on.
QPushButton* button(QWidget& sheet, const QString& name)
{
    for (auto* candidate : sheet.findChildren<QPushButton*>()) {
        if (candidate->isVisibleTo(&sheet) && candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

// The same search for labels. The accessible name says which label is meant and stays apart from
// its text, so a test can look up "Status" or "Warning" and then check what it says at that
// moment.
QLabel* labelNamed(QWidget& sheet, const QString& name)
{
    for (auto* label : sheet.findChildren<QLabel*>()) {
        if (label->accessibleName() == name && label->isVisibleTo(&sheet))
            return label;
    }
    return nullptr;
}

using State = MeetingRecorder::State::Kind;

} // namespace

// The server, the provider choice and the two WAV files are made once for the whole run; the
// session, consent, bridge and store are made anew around each test. Each test builds its sheet as
// a local, so the sheet is gone before cleanup() takes away the objects it was given.
class RecorderScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(). If a check fails here, Qt Test skips the test functions
    // altogether.
    void initTestCase()
    {
        // Removes a tool path set on the developer's machine, so that it cannot stand beside the
        // override given to m_providers below.
        qunsetenv("CLAUDE_CLI_PATH");
        // The server comes first: its address and key are read for the environment right after,
        // before init() makes the first session.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_providers = std::make_unique<AIProviderStore>();
        m_providers->setProvider(AIProvider::cliOnly);
        m_providers->setCliPathOverride(AiTest::FakeClaude::path());

        // A sentence spoken by espeak-ng: the meeting the microphone hears.
        QVERIFY(m_audio.isValid());
        m_speech = m_audio.filePath(u"meeting.wav"_s);
        QProcess speak;
        speak.start(u"espeak-ng"_s,
                    {u"-w"_s, m_speech, u"We will plant three trees in the garden next week."_s});
        // False both when espeak-ng is not installed and when it needs more than 30 seconds, so a
        // computer without it stops here and not in a puzzling transcription failure.
        QVERIFY(speak.waitForFinished(30000));
        QCOMPARE(speak.exitCode(), 0);
        // A WAV header alone is 44 bytes, so a file of more than 1000 holds sound as well.
        QVERIFY(QFile(m_speech).size() > 1000);
        // Ten minutes of silence: a recording whose transcription takes a while.
        m_silence = m_audio.filePath(u"silence.wav"_s);
        // 600 seconds times the samples per second; the vector starts out as zeros, which is
        // silence. size_t(600) makes the multiplication run in the vector's own size type.
        QVERIFY(
            WavAudio::write(m_silence, PcmAudio{std::vector<std::int16_t>(size_t(600) * recognitionRate)}));
    }

    // The order matters: the session gives the user id, the consent is loaded for that id, the
    // bridge is built on the consent, and the store is filled through the session.
    void init()
    {
        // The fake tool is one member for the whole run. It is reset before each test, so that the
        // wasCalled() check in pastedTranscriptGuard() is about that test's own calls.
        m_tool.reset();
        // Language and recording locale are set again for each test. Some tests change them, and a
        // test that fails halfway returns before its own line that puts English back.
        Loc::shared().setLang(u"en"_s);
        UserDefaults::open().setValue(u"meetingRecorderLocale"_s, u"en-US"_s);
        m_session = AiTest::signedInSession(u"recorderscreen"_s);
        const QString uid = *m_session->userId();
        // The same signed-in user in the form HttpTestClient takes, so serverNames() can ask the
        // server directly and not through the store under test.
        m_user = TestUser{uid, *m_session->email(), *awaitTask(m_session->validToken(30))};
        m_http = std::make_unique<HttpTestClient>(m_server);
        // The consent date has to be in the profile before load() reads it; the check two steps
        // further on proves that it was taken as granted. Without it the extraction tests would
        // meet the consent question.
        m_profiles.objects.insert(uid, {{u"ai_consent_at"_s, JSONValue(u"2026-12-01T09:00:00.000Z"_s)}});
        m_consent = std::make_unique<AIConsentStore>(m_profiles.onboarding(), AIConsentStore::signedInUser,
                                                     m_question.presenter());
        awaitTask(m_consent->load(uid));
        QVERIFY(m_consent->isGranted());
        m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{5});
        // A fresh store filled from the server, so nothing a former test selected or seeded in
        // memory, such as the team members, is carried over.
        m_store = std::make_unique<AppStore>();
        awaitTask(m_store->sync().refreshAll(*m_session));
    }

    // Takes things down in the reverse order of init(): the store and bridge go before the consent
    // and session they were used with. m_http and m_user stay until the next init() replaces them.
    void cleanup()
    {
        m_store.reset();
        m_bridge.reset();
        m_consent.reset();
        // Cleared while the session still exists, so the current store does not point at a
        // destroyed one.
        AuthStore::setCurrent(nullptr);
        m_session.reset();
    }

    // Record, stop, read the transcript, extract it and create everything.
    void recordingBecomesProjectsAndTasks()
    {
        // The answer is laid ready before the click on Extract makes the bridge run the tool.
        m_tool.answer(toolAnswer(meetingAnswer));
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(labelNamed(sheet, u"Status"_s)->text(), u"Ready to record"_s);
        QCOMPARE(labelNamed(sheet, u"Clock"_s)->text(), u"00:00:00"_s);

        record(sheet);
        QCOMPARE(labelNamed(sheet, u"Status"_s)->text(), u"Recording."_s);
        QVERIFY(button(sheet, u"Pause"_s));
        // Stopping before the file has been fed in to its end would cut the sentence short. m_fed
        // is null until the microphone has been opened, hence the check in front of atEnd().
        QTRY_VERIFY(m_fed && m_fed->atEnd());
        stop(sheet);
        // Real speech recognition runs here, so the wait is a minute and not the 5 seconds that
        // QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.recorder().state().kind() == State::done, 60000);
        // A recording can end as done without any lines; the recorder's warning is printed then,
        // since it tells why.
        QVERIFY2(!sheet.recorder().lines().isEmpty(), qPrintable(sheet.recorder().warning().value_or(u""_s)));
        QCOMPARE(labelNamed(sheet, u"Status"_s)->text(), u"Recording stopped"_s);
        QCOMPARE(labelNamed(sheet, u"Lines"_s)->text(), QString::number(sheet.recorder().lines().size()));

        QTest::mouseClick(button(sheet, u"Extract tasks with AI"_s), Qt::LeftButton);
        QTRY_VERIFY(button(sheet, u"Create everything"_s));
        // The extraction sent the fixed prompt and the whole transcript.
        const QString sent = m_tool.arguments().join(u'\n') + QString::fromUtf8(m_tool.input());
        QVERIFY2(sent.contains(CapturePrompt::meetingTranscript().preamble + u"\n\n"_s +
                               sheet.recorder().fullTranscript().trimmed()),
                 qPrintable(sent));
        QVERIFY(!button(sheet, u"Extract tasks with AI"_s)); // "Re-run" stands in its place

        QTest::mouseClick(button(sheet, u"Create everything"_s), Qt::LeftButton);
        // The sheet closes itself once everything is created. Waiting for that first means the
        // server is asked after the work is finished.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 10000);
        // The whole list is compared, so a project created twice or left over for this user fails
        // the test as well.
        QCOMPARE(serverNames(u"projects?select=name"_s), QStringList{u"Garden"_s});
        QCOMPARE(serverNames(u"tasks?select=title"_s), QStringList{u"Plant trees"_s});
        // Creating also selects a project in the store, so the user has one open once the sheet is
        // gone.
        QVERIFY(m_store->view().selectedProjectId().has_value());
    }

    // Closing while recording asks first: keeping goes on recording, discarding closes.
    void closingWhileRecordingAsks()
    {
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        record(sheet);

        QTest::keyClick(&sheet, Qt::Key_Escape);
        // The question appears as a child of the sheet, and the test keeps running while it is
        // open, so it is waited for and then answered by a click.
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        QVERIFY(sheet.isVisible());
        clickInQuestion(sheet, recorderText(u"keepRecording"_s, u"en"_s));
        // The old question must really be gone before the next one is looked for; otherwise
        // findChild() could hand back the box that was already answered.
        QTRY_VERIFY(!sheet.findChild<QMessageBox*>());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.recorder().state().kind(), State::recording);

        // The second attempt goes through the Close button, so this test covers both the key and
        // the button.
        QTest::mouseClick(button(sheet, u"Close"_s), Qt::LeftButton);
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        clickInQuestion(sheet, recorderText(u"discardConfirm"_s, u"en"_s));
        QTRY_VERIFY(!sheet.isVisible());
        QVERIFY(sheet.recorder().state().kind() != State::recording);
    }

    // Closing while the recording is transcribed asks too (as quitting does,
    // through the window's close); discarding ends the transcription with the
    // sheet rather than letting it run on.
    void closingWhileTranscribingAsks()
    {
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(m_silence), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        record(sheet);
        // Ten minutes of sound must be fed in within 30 seconds, at least twenty times faster than
        // it would play. All of it has to be in before stopping, so that the transcription has
        // enough work left to be caught running.
        QTRY_VERIFY_WITH_TIMEOUT(m_fed && m_fed->atEnd(), 30000);
        stop(sheet);
        // Checked at once, without waiting: the steps below make sense only while the
        // transcription is still running.
        QCOMPARE(sheet.recorder().state().kind(), State::transcribing);

        // close() gives back false when the sheet refuses the close event. The refusal comes at
        // once, and the question is waited for after it.
        QVERIFY(!sheet.close());
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        // The text tells this question from the one asked during a recording, which would also be
        // a QMessageBox with a discard button.
        QCOMPARE(sheet.findChild<QMessageBox*>()->text(),
                 recorderText(u"discardTranscribingMessage"_s, u"en"_s));
        clickInQuestion(sheet, recorderText(u"keepTranscribing"_s, u"en"_s));
        QTRY_VERIFY(!sheet.findChild<QMessageBox*>());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.recorder().state().kind(), State::transcribing);

        QTest::keyClick(&sheet, Qt::Key_Escape);
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        clickInQuestion(sheet, recorderText(u"discardConfirm"_s, u"en"_s));
        QTRY_VERIFY(!sheet.isVisible());
        // Idle and not done: discarding throws the transcription away instead of ending it early
        // with part of a transcript.
        QCOMPARE(sheet.recorder().state().kind(), State::idle);
        // Ten minutes of audio take far longer; the recognition stops after its current piece.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    }

    // Audio kept after a failed transcription is not deleted by closing without a question.
    void closingWithKeptAudioAsks()
    {
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        record(sheet);
        QTRY_VERIFY(m_fed && m_fed->atEnd());
        // The recording starts in en-US, which has a model, and is switched before the stop to
        // nl-NL, which has none. So the recording itself succeeds and its transcription fails,
        // which is what makes the recorder keep the audio.
        sheet.recorder().setLocaleId(u"nl-NL"_s);
        stop(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.recorder().keptAudioFiles().isEmpty(), 60000);
        // The paths are copied while the recorder still lists them; after the discard they are
        // needed to see that the files are gone from disk.
        const QStringList kept = sheet.recorder().keptAudioFiles();

        QTest::mouseClick(button(sheet, u"Close"_s), Qt::LeftButton);
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        QCOMPARE(sheet.findChild<QMessageBox*>()->windowTitle(),
                 recorderText(u"discardKeptTitle"_s, u"en"_s));
        clickInQuestion(sheet, recorderText(u"keepAudio"_s, u"en"_s));
        QTRY_VERIFY(!sheet.findChild<QMessageBox*>());
        QVERIFY(sheet.isVisible());
        for (const QString& file : kept)
            QVERIFY(QFile::exists(file));

        QTest::keyClick(&sheet, Qt::Key_Escape);
        QTRY_VERIFY(sheet.findChild<QMessageBox*>());
        clickInQuestion(sheet, recorderText(u"discardAudio"_s, u"en"_s));
        QTRY_VERIFY(!sheet.isVisible());
        for (const QString& file : kept)
            QVERIFY(!QFile::exists(file));
    }

    // With no language chosen the sheet starts in one this computer has a
    // model for and says which, when the desktop's has none. A language
    // without a model shows its own card, inside the sheet, with the way out.
    // Run again on a Dutch and a British desktop (see CMakeLists.txt).
    void desktopLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("nl") << u"nl"_s;
    }

    // Runs for both languages of the texts, which are separate from the desktop's own language.
    // What is expected is worked out from the desktop's locale, so the same code holds on each
    // desktop.
    void desktopLanguage()
    {
        QFETCH(QString, lang);
        Loc::shared().setLang(lang);
        // Takes away the choice init() stored, so the sheet has to find its starting language by
        // itself.
        UserDefaults::open().remove(u"meetingRecorderLocale"_s);
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QString desktop = SpeechRecognizer::defaultLocaleId();
        const QString tag = desktopTag() + u'-' + lang;

        QCOMPARE(sheet.recorder().localeId(), SpeechRecognizer::startingLocaleId(desktop));
        QVERIFY(SpeechRecognizer::isAvailable(sheet.recorder().localeId()));
        QLabel* note = labelNamed(sheet, u"Language note"_s);
        // The note is there exactly when the desktop's language has no model. On an en-US desktop
        // with its model there is no note; on a Dutch one without a model there is, and it must
        // name Dutch.
        QCOMPARE(note != nullptr, !SpeechRecognizer::isAvailable(desktop));
        if (note)
            QVERIFY2(note->text().contains(SpeechRecognizer::label(desktop)), qPrintable(note->text()));
        QVERIFY(!modelCard(sheet));
        QVERIFY(sheet.findChild<RecordButton*>()->isEnabled());
        checkInside(sheet);
        QVERIFY(!Screenshots::save(&sheet, u"meeting-recorder-desktop-"_s + tag).isNull());

        // Nederlands has no model here: its card, never an access card.
        chooseLanguage(sheet, u"Nederlands"_s);
        QTRY_VERIFY(modelCard(sheet));
        QCOMPARE(modelCard(sheet)->findChild<QLabel*>()->text(),
                 TextFill::braces(recorderText(u"noModelTitle"_s, lang), {{u"language"_s, u"Nederlands"_s}}));
        QVERIFY(!sheet.findChild<RecordButton*>()->isEnabled());
        // The note about the starting language gives way once the user has chosen one; from then
        // on the card does the explaining.
        QVERIFY(!labelNamed(sheet, u"Language note"_s));
        // The card sends the user to the language menu where it is: below the card.
        QPushButton* languages = nullptr;
        for (auto* candidate : sheet.findChildren<QPushButton*>())
            if (candidate->accessibleName().startsWith(u"Transcription language"_s))
                languages = candidate;
        QVERIFY(languages);
        // Both points are mapped to the sheet, since the card and the button may have different
        // parents. With the card's lower edge at y 200, the top of the button must lie at 201 or
        // further down.
        QVERIFY(languages->mapTo(&sheet, QPoint(0, 0)).y() >
                modelCard(sheet)->mapTo(&sheet, QPoint(0, modelCard(sheet)->height())).y());
        const QString where = lang == u"nl"_s ? u"taalmenu hieronder"_s : u"language menu below"_s;
        const QList<QLabel*> cardTexts = modelCard(sheet)->findChildren<QLabel*>();
        QVERIFY(std::any_of(cardTexts.cbegin(), cardTexts.cend(),
                            [&where](const QLabel* text) { return text->text().contains(where); }));
        checkInside(sheet);
        QVERIFY(!Screenshots::save(&sheet, u"meeting-recorder-no-model-"_s + tag).isNull());

        // The button's name is built from the same text and language label the sheet uses, so this
        // holds in Dutch and in English.
        const QString offered = TextFill::braces(recorderText(u"useLanguage"_s, lang),
                                                 {{u"language"_s, SpeechRecognizer::label(u"en-US"_s)}});
        QTest::mouseClick(button(sheet, offered), Qt::LeftButton);
        QTRY_VERIFY(!modelCard(sheet));
        // Accepting the offer changes the recorder and also the stored choice, so the next sheet
        // opens in that language.
        QCOMPARE(sheet.recorder().localeId(), u"en-US"_s);
        QCOMPARE(UserDefaults::open().value(u"meetingRecorderLocale"_s).toString(), u"en-US"_s);
        QVERIFY(sheet.findChild<RecordButton*>()->isEnabled());
        Loc::shared().setLang(u"en"_s);
    }

    // The teammate menu offers names, an "&" in one kept, addresses beside a
    // shared one; picking fills the name.
    void teammateMenuShowsNames()
    {
        QHash<QString, QList<TeamMember>> members;
        // Has an address and no name: the "Ann Lee" expected below comes from "ann.lee" in front
        // of the @.
        TeamMember ann;
        ann.email = u"ann.lee@example.com"_s;
        TeamMember otherAnn;
        otherAnn.email = u"ann.lee@other.org"_s;
        TeamMember rd;
        // Shares the signed-in user's address, so this member is shown under the display name of
        // the profile set below.
        rd.email = *m_session->email();
        members.insert(u"t1"_s, {ann, otherAnn, rd});
        StoreSeed::membersByTeam(*m_store, members);
        // Starts from the profile already in the store, if there is one, so its other fields stay
        // as they were.
        Profile profile = m_store->profile().value_or(Profile{});
        profile.email = *m_session->email();
        profile.display_name = u"R&D Sam"_s;
        m_store->setProfile(profile);

        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QPushButton* pick = button(sheet, u"Call audio: Pick a teammate"_s);
        QVERIFY(pick);
        QStringList shown;
        for (QAction* action : pick->menu()->actions())
            shown << action->text();
        // A single "&" in an action's text marks a shortcut letter, so the menu has to carry
        // "R&&D" to show "R&D". The address stands behind the two equal names only, and the order
        // of the entries counts too.
        QCOMPARE(shown, (QStringList{u"Ann Lee (ann.lee@example.com)"_s, u"Ann Lee (ann.lee@other.org)"_s,
                                     u"R&&D Sam"_s}));
        // Two teammates of one name: picking either fills in the name, not the address.
        pick->menu()->actions().at(1)->trigger();
        QCOMPARE(sheet.recorder().callerName(), u"Ann Lee"_s);
    }

    // A recognition that fails shows its error and keeps the audio until the
    // user discards it; transcribing again can still succeed.
    void failedRecognitionKeepsTheAudio()
    {
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        record(sheet);
        QTRY_VERIFY(m_fed && m_fed->atEnd());
        // The language's model is gone by the time the recording is transcribed.
        sheet.recorder().setLocaleId(u"nl-NL"_s);
        stop(sheet);
        // A failed transcription still ends in done and not in error; the failure shows in the
        // warning label and in the kept files.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.recorder().state().kind() == State::done, 60000);
        QTRY_VERIFY(labelNamed(sheet, u"Warning"_s));
        QVERIFY2(labelNamed(sheet, u"Warning"_s)->text().contains(u"nl-NL"_s),
                 qPrintable(labelNamed(sheet, u"Warning"_s)->text()));
        const QStringList kept = sheet.recorder().keptAudioFiles();
        QVERIFY(!kept.isEmpty());
        for (const QString& file : kept)
            QVERIFY(QFile::exists(file));

        // Back to a language with a model, so the retry can turn the same kept audio into lines.
        sheet.recorder().setLocaleId(u"en-US"_s);
        QTest::mouseClick(button(sheet, recorderText(u"retryTranscription"_s, u"en"_s)), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.recorder().state().kind() == State::done, 60000);
        QVERIFY(!sheet.recorder().lines().isEmpty());
        QVERIFY(!labelNamed(sheet, u"Warning"_s));
        for (const QString& file : kept)
            QVERIFY(!QFile::exists(file));
    }

    // Without the speech module the sheet records nothing and says why.
    void missingSpeechModuleIsShown()
    {
        const QString modules = ProgramModule::folder();
        // A failing check returns from the test early; the guard puts the module folder back even
        // then, so the tests after this one can still load the speech module.
        const auto restore = qScopeGuard([modules] { ProgramModule::setFolderForTests(modules); });
        const QTemporaryDir empty;
        ProgramModule::setFolderForTests(empty.path());
        // Made without an engine, unlike in makeRecorder(), so that the recorder has to go to the
        // module folder, which is empty now.
        MeetingRecorderView sheet(*m_store, makeSession(),
                                  new MeetingRecorder(u"en-US"_s, CaptureSource::both), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        // Compared right after the click, without waiting: the failure has to be known by the time
        // the click returns.
        QCOMPARE(sheet.recorder().state().kind(), State::error);
        const QString message = sheet.recorder().state().message();
        QVERIFY2(message.startsWith(u"The speech engine could not be loaded: "_s), qPrintable(message));
        // The label must carry the recorder's message word for word, so the reason for the failure
        // reaches the user whole.
        QTRY_VERIFY(std::ranges::any_of(sheet.findChildren<QLabel*>(), [&message](const QLabel* label) {
            return label->isVisible() && label->text() == message;
        }));
    }

    // With no source that starts (no sound server), the sheet says that nothing
    // can be recorded, and claims neither a recording nor the microphone alone.
    void nothingToRecordIsSaidPlainly()
    {
        // No sound server answers, whatever the desktop runs.
        const QTemporaryDir nowhere;
        // Points to a socket inside a new, empty folder, so there is nothing to connect to. The
        // folder lives until the end of the test, which keeps the path from being taken by
        // something else.
        qputenv("PULSE_SERVER", QFile::encodeName(u"unix:"_s + nowhere.filePath(u"no-sound-server"_s)));
        const auto restore = qScopeGuard([] { qunsetenv("PULSE_SERVER"); });
        MeetingRecorderView sheet(
            *m_store, makeSession(),
            new MeetingRecorder(u"en-US"_s, CaptureSource::both, std::make_shared<CaptureMeetingEngine>()),
            *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        QTRY_COMPARE(sheet.recorder().state().kind(), State::error);
        const QString said =
            u"Nothing can be recorded: neither the microphone nor the computer's sound could start."_s;
        QCOMPARE(sheet.recorder().state().message(), said);
        // Looks for a shown label by its exact text, anywhere in the sheet.
        const auto shown = [&sheet](const QString& text) {
            return std::ranges::any_of(sheet.findChildren<QLabel*>(), [&text](const QLabel* label) {
                return label->isVisibleTo(label->window()) && label->text() == text;
            });
        };
        // The expected message is waited for first; the absences below are then judged on a sheet
        // that has already taken in the error.
        QTRY_VERIFY(shown(said));
        QVERIFY(!shown(u"Off (mic only)"_s));
        QVERIFY(!shown(u"Only your side is being captured"_s));
        QVERIFY(!shown(u"Recording."_s));
    }

    // Fails the transcription in the same way as the tests above, but discards through the button
    // in the sheet itself, without closing it.
    void discardingKeptAudioDeletesIt()
    {
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        record(sheet);
        QTRY_VERIFY(m_fed && m_fed->atEnd());
        sheet.recorder().setLocaleId(u"nl-NL"_s);
        stop(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(button(sheet, recorderText(u"discardAudio"_s, u"en"_s)), 60000);
        // Read before the click, since the discard is what removes these files.
        const QStringList kept = sheet.recorder().keptAudioFiles();
        QTest::mouseClick(button(sheet, recorderText(u"discardAudio"_s, u"en"_s)), Qt::LeftButton);
        QTRY_VERIFY(!button(sheet, recorderText(u"discardAudio"_s, u"en"_s)));
        for (const QString& file : kept)
            QVERIFY(!QFile::exists(file));
    }

    // The pasted transcript: 20 characters once blanks and tabs are trimmed
    // enable the button; a text shorter once line breaks go too is refused
    // without asking for consent.
    void pastedTranscriptGuard_data()
    {
        // Two columns, because two checks trim differently: the button drops blanks and tabs, the
        // extraction drops line breaks as well.
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("refused");
        // Its "refused" value is not looked at: the button stays disabled and the test returns
        // before the click.
        QTest::newRow("19 letters") << u"abcdefghijklmnopqrs"_s << false << true;
        // Falls between the two checks: 2 line breaks and 19 letters count as 21 for the button,
        // which enables it, but as 19 once the breaks are trimmed, which is under 20.
        QTest::newRow("19 letters behind line breaks") << u"\n\nabcdefghijklmnopqrs"_s << true << true;
        // The two blanks and the tab do not count, which leaves exactly 20 letters: the limit
        // itself is accepted by both checks.
        QTest::newRow("20 letters") << u"  abcdefghijklmnopqrst\t"_s << true << false;
    }

    void pastedTranscriptGuard()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, enabled);
        QFETCH(bool, refused);
        m_tool.answer(toolAnswer(meetingAnswer));
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.findChild<QPlainTextEdit*>()->setPlainText(pasted);
        QPushButton* extract = button(sheet, Loc::text(u"rec.extractPaste"_s, u"en"_s));
        // The button follows the text at once, so no wait is needed after setPlainText().
        QCOMPARE(extract->isEnabled(), enabled);
        if (!enabled)
            return;
        QTest::mouseClick(extract, Qt::LeftButton);
        if (refused) {
            QTRY_VERIFY(labelNamed(sheet, u"Error"_s));
            QVERIFY(labelNamed(sheet, u"Error"_s)
                        ->text()
                        .contains(u"Transcript too short to extract anything."_s));
            // The refusal comes before the tool is started, not from an answer the tool gave.
            QVERIFY(!m_tool.wasCalled());
        } else {
            QTRY_VERIFY(button(sheet, u"Create everything"_s));
        }
    }

    void meterLighting_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("lit");
        // An active meter keeps one segment lit in silence, which tells it from an inactive one,
        // where even a full level lights none.
        QTest::newRow("active at silence") << true << 0.0F << 1;
        QTest::newRow("active at half") << true << 0.5F << 12;
        QTest::newRow("active at full") << true << 1.0F << 22;
        QTest::newRow("inactive at full") << false << 1.0F << 0;
    }

    // Checks the static calculations by themselves, so no sheet or sound is needed. The ring grows
    // from 86 at level 0 to 112 at level 1.
    void meterLighting()
    {
        QFETCH(bool, active);
        QFETCH(float, level);
        QFETCH(int, lit);
        QCOMPARE(LevelMeter::litSegments(active, level), lit);
        QCOMPARE(RecordButton::ringDiameter(0), 86.0);
        QCOMPARE(RecordButton::ringDiameter(1), 112.0);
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

    // Idle, recording with its levels, the transcript and the result.
    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        // Holds the colour scheme until the end of the test, so it must stay a named local and
        // come before the sheet is built.
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(lang);
        m_tool.answer(toolAnswer(meetingAnswer));
        MeetingRecorderView sheet(*m_store, makeSession(), makeRecorder(), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()) + u'-' + desktopTag();
        QVERIFY(!Screenshots::save(&sheet, u"meeting-recorder-idle-"_s + tag).isNull());

        record(sheet);
        // Waits for audible speech, so the picture shows the meter with segments lit. This has to
        // come before the wait for the end of the file.
        QTRY_VERIFY(sheet.recorder().micLevel() > 0.2F);
        QTRY_VERIFY(Screenshots::laidOut(&sheet));
        QVERIFY(!Screenshots::save(&sheet, u"meeting-recorder-recording-"_s + tag).isNull());
        QTRY_VERIFY(m_fed && m_fed->atEnd());
        stop(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.recorder().state().kind() == State::done, 60000);
        QTRY_VERIFY(Screenshots::laidOut(&sheet));
        QVERIFY(!Screenshots::save(&sheet, u"meeting-recorder-transcript-"_s + tag).isNull());
        // The accessible names of these buttons are translated, so in the Dutch runs they are
        // looked up through Loc and not by English words.
        QTest::mouseClick(button(sheet, Loc::text(u"rec.extract"_s, lang)), Qt::LeftButton);
        QTRY_VERIFY(button(sheet, Loc::text(u"rec.createAll"_s, lang)));
        QVERIFY(EventQueue::passed()); // the new result scrolled into view
        QTRY_VERIFY(Screenshots::laidOut(&sheet));
        QVERIFY(!Screenshots::save(&sheet, u"meeting-recorder-result-"_s + tag).isNull());
        Loc::shared().setLang(u"en"_s);
    }

private:
    // Builds the session on this test's own store, consent and bridge, with the same prompt that
    // the transcript test looks for in what was sent. The pointer goes straight to the sheet.
    CaptureSession* makeSession()
    {
        return storeCaptureSession(CapturePrompt::meetingTranscript(), *m_store, *m_session, *m_consent,
                                   *m_bridge);
    }

    // The spoken file (or `path`) as the microphone; the computer's sound is missing.
    MeetingRecorder* makeRecorder(const QString& path = QString())
    {
        // Only the microphone is filled in. The recorder is still asked for both sources, so these
        // tests also run the case where one of the two is missing.
        CaptureMeetingEngine::Inputs inputs;
        // Runs when the engine opens the microphone, not here, so m_fed says nothing about this
        // recorder before that. The path is captured by value, because the argument is gone by
        // then.
        inputs.microphone = [this, path]() -> std::unique_ptr<CaptureInput> {
            auto input = std::make_unique<FileCaptureInput>(path.isEmpty() ? m_speech : path);
            // The engine owns the input; the test just watches it through a QPointer, which turns
            // null when the input is destroyed.
            m_fed = input.get();
            return input;
        };
        return new MeetingRecorder(u"en-US"_s, CaptureSource::both,
                                   std::make_shared<CaptureMeetingEngine>(inputs));
    }

    // Clicks the one round button that both starts and stops, so the recorder must not be
    // recording yet. A failed check in a helper like this marks the test as failed but returns
    // from the helper alone.
    void record(MeetingRecorderView& sheet)
    {
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        QTRY_COMPARE(sheet.recorder().state().kind(), State::recording);
    }

    // The state has to leave recording during the click itself; what follows may be transcribing
    // or already the end, so just the leaving is checked.
    void stop(MeetingRecorderView& sheet)
    {
        QTest::mouseClick(sheet.findChild<RecordButton*>(), Qt::LeftButton);
        QVERIFY(sheet.recorder().state().kind() != State::recording);
    }

    // "desktop-nl-NL" on a desktop whose language is not US English, else "desktop-en-US".
    static QString desktopTag() { return u"desktop-"_s + SpeechRecognizer::defaultLocaleId(); }

    // The card counts when it is shown, so null means either that there is none or that it is
    // hidden.
    static QWidget* modelCard(QWidget& sheet)
    {
        for (auto* card : sheet.findChildren<Card*>())
            if (card->accessibleName() == u"Speech model"_s && card->isVisibleTo(&sheet))
                return card;
        return nullptr;
    }

    // Picks a language through the menu, as a user would, by the text of its entry; a missing
    // entry or a missing menu fails the test.
    static void chooseLanguage(QWidget& sheet, const QString& label)
    {
        for (auto* candidate : sheet.findChildren<QPushButton*>()) {
            if (!candidate->menu() || !candidate->accessibleName().startsWith(u"Transcription language"_s))
                continue;
            // The entry is only remembered inside the loop and triggered after it, since
            // triggering replaces the actions the loop is walking over.
            QAction* chosen = nullptr;
            for (QAction* action : candidate->menu()->actions())
                if (action->text() == label)
                    chosen = action;
            QVERIFY(chosen);
            // Choosing rebuilds the menu: its entries go.
            chosen->trigger();
            // Leaves at once: after the rebuild the remaining buttons in the list need not exist
            // any more.
            return;
        }
        QFAIL("no language menu");
    }

    // Every card shown lies inside the scrolling column, none cut off at the right.
    static void checkInside(QWidget& sheet)
    {
        // Lets pending layout work run first; widths read right after a card appears could still
        // be the old ones.
        QCoreApplication::processEvents();
        auto* scroll = sheet.findChild<QScrollArea*>();
        // The right edge of the visible column in the sheet's coordinates. With the viewport at x
        // 10 and 400 wide it is 410: a card ending at 400 passes, one ending at 420 is cut off and
        // fails.
        const int right = scroll->viewport()->mapTo(&sheet, QPoint(scroll->viewport()->width(), 0)).x();
        for (auto* card : sheet.findChildren<Card*>()) {
            if (!card->isVisibleTo(&sheet))
                continue;
            const int cardRight = card->mapTo(&sheet, QPoint(card->width(), 0)).x();
            QVERIFY2(
                cardRight <= right,
                qPrintable(u"%1 ends at %2 of %3"_s.arg(card->accessibleName()).arg(cardRight).arg(right)));
        }
    }

    // Answers the open question by the exact text of a button. The question must already be there,
    // which is why the callers wait for it first.
    static void clickInQuestion(QWidget& sheet, const QString& text)
    {
        QMessageBox* question = sheet.findChild<QMessageBox*>();
        for (QAbstractButton* each : question->buttons()) {
            if (each->text() == text) {
                QTest::mouseClick(each, Qt::LeftButton);
                // The click can close the question and take its buttons along, so the loop must
                // not go on.
                return;
            }
        }
        QFAIL(qPrintable(u"no button "_s + text));
    }

    QStringList serverNames(const QString& path)
    {
        QStringList names;
        // Each path selects a single column, so the first value of a row is the name or title
        // asked for. With more columns selected, this would take whichever key comes first.
        for (const QJsonValue& row : m_http->get(path, m_user).rows())
            names.append(row.toObject().begin()->toString());
        return names;
    }

    // Members are destroyed from the last to the first, so the server outlives the session and
    // store that talk to it.
    TestServer m_server;
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    // Holds both WAV files and removes them when the test object is destroyed, so they last
    // through all the tests.
    QTemporaryDir m_audio;
    QString m_speech;
    QString m_silence;
    // Set each time a recorder from makeRecorder() opens its microphone, so it follows the newest
    // recording.
    QPointer<FileCaptureInput> m_fed;
    std::unique_ptr<AuthStore> m_session;
    TestUser m_user;
    std::unique_ptr<HttpTestClient> m_http;
    // The profiles and the question are declared before the consent store built on them, so they
    // also outlive it.
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    // Made once in initTestCase() and left alone by cleanup(), unlike the bridge that init()
    // builds on it for each test.
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
    std::unique_ptr<AppStore> m_store;
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end, after the class is complete.
VORNELO_TEST_MAIN(RecorderScreenTest)
#include "tst_recorderscreen.moc"
