// The meeting recorder fed from audio files: its states, files, speaker
// lines and transcript, and what it does when sources, languages or
// consent are missing.
#include "SpokenAudio.h"
#include "meetings/CaptureMeetingEngine.h"
#include "meetings/MeetingRecorder.h"
#include "platform/modules/ProgramModule.h"
#include "support/HeldGlobalPool.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = MeetingRecorder::State::Kind;

const QString firstMine = u"Shall we start with the budget for the new website?"_s;
const QString theirs = u"Please send the invoice to the client on Monday morning."_s;
const QString secondMine = u"I will write the report tomorrow afternoon."_s;

// Only a guard against a recogniser that never ends: a sanitized build on a busy machine needs
// over a minute for one run, and ctest's time-out is the real bound.
constexpr int transcriptionTimeoutMs = 240'000;

} // namespace

class RecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void speakerLinesInTimeOrder();
    void startRefused_data();
    void startRefused();
    void missingSourcesRecordNothing();
    void speechModuleOpensAtTheFirstStart_data();
    void speechModuleOpensAtTheFirstStart();
    void pausesAreLeftOutOfTheTime();
    void failedTranscriptionKeepsTheAudio();
    void consentWithdrawnDeletesTheAudio();
    void transcriptText();

private:
    // A recorder fed from the two files, both spoken from the start.
    std::unique_ptr<MeetingRecorder> fedRecorder(const QString& micPath, const QString& sysPath);
    // Starts `recorder`, lets both files play to their end and stops.
    void record(MeetingRecorder& recorder);
    QStringList recordingFolders() const;
    QStringList recordingFiles() const;

    QTemporaryDir m_runtime;
    QTemporaryDir m_audio;
    QString m_micPath;
    QString m_sysPath;
    QList<QPointer<FileCaptureInput>> m_inputs;
    bool m_consent = true;
};

void RecorderTest::initTestCase()
{
    // Recordings go to the user's runtime folder; this one is the test's own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // No sound server answers this test, whatever the desktop runs.
    qputenv("PULSE_SERVER", QFile::encodeName(u"unix:"_s + m_runtime.filePath(u"no-sound-server"_s)));
    m_micPath = m_audio.filePath(u"mic.wav"_s);
    m_sysPath = m_audio.filePath(u"sys.wav"_s);
    QVERIFY(WavAudio::write(m_micPath,
                            SpokenAudio::joined({SpokenAudio::speech(firstMine), SpokenAudio::silence(5.0),
                                                 SpokenAudio::speech(secondMine)})));
    QVERIFY(WavAudio::write(m_sysPath,
                            SpokenAudio::joined({SpokenAudio::silence(4.0), SpokenAudio::speech(theirs)})));
}

std::unique_ptr<MeetingRecorder> RecorderTest::fedRecorder(const QString& micPath, const QString& sysPath)
{
    const auto fed = [this](QString path) {
        return [this, path]() -> std::unique_ptr<CaptureInput> {
            auto input = std::make_unique<FileCaptureInput>(path);
            m_inputs.append(input.get());
            return input;
        };
    };
    m_inputs.clear();
    m_consent = true;
    auto recorder = std::make_unique<MeetingRecorder>(
        u"en-US"_s, CaptureSource::both,
        std::make_shared<CaptureMeetingEngine>(CaptureMeetingEngine::Inputs{fed(micPath), fed(sysPath)}));
    recorder->setConsentCheck([this] { return m_consent; });
    return recorder;
}

void RecorderTest::record(MeetingRecorder& recorder)
{
    m_inputs.clear();
    recorder.start();
    QCOMPARE(recorder.state().kind(), Kind::recording);
    QTRY_VERIFY(std::all_of(m_inputs.begin(), m_inputs.end(),
                            [](const auto& input) { return input && input->atEnd(); }));
    recorder.stop();
    QCOMPARE(recorder.state().kind(), Kind::transcribing);
}

// Others use the runtime folder too (the sound server's client library).
QStringList RecorderTest::recordingFolders() const
{
    return QDir(m_runtime.path()).entryList({u"vornelo-recording-*"_s}, QDir::AllEntries | QDir::Hidden);
}

QStringList RecorderTest::recordingFiles() const
{
    QStringList files;
    for (const QString& folder : recordingFolders())
        for (const QString& file : QDir(m_runtime.filePath(folder)).entryList(QDir::Files))
            files.append(folder + u'/' + file);
    return files;
}

void RecorderTest::speakerLinesInTimeOrder()
{
    const TestClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    const auto recorder = fedRecorder(m_micPath, m_sysPath);
    recorder->start();
    QVERIFY(recorder->systemAudioActive());
    QCOMPARE(recorder->warning(), std::nullopt);

    // Both files of one recording, with the start's seconds, in a folder only this user enters.
    const QStringList files = recordingFiles();
    const QString seconds = QString::number(clock.now().toSecsSinceEpoch());
    QCOMPARE(files.size(), 0); // created with their first buffer
    QTRY_COMPARE(recordingFiles().size(), 2);
    const QString folder = recordingFiles().first().section(u'/', 0, 0);
    QVERIFY(folder.startsWith(u"vornelo-recording-"_s));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(m_runtime.filePath(folder)).permissions() & others, QFile::Permissions());
    QCOMPARE(QDir(m_runtime.filePath(folder)).entryList(QDir::Files),
             (QStringList{u"vornelo_mic_"_s + seconds + u".wav"_s, u"vornelo_sys_"_s + seconds + u".wav"_s}));

    QTRY_VERIFY(std::all_of(m_inputs.begin(), m_inputs.end(),
                            [](const auto& input) { return input && input->atEnd(); }));
    {
        // The transcription runs beside Qt's global pool, which paints: held, it is not waited for.
        const HeldGlobalPool held;
        QVERIFY(held.holding());
        recorder->stop();
        QTRY_COMPARE_WITH_TIMEOUT(recorder->state().kind(), Kind::done, transcriptionTimeoutMs);
    }

    const QList<MeetingRecorder::Line> lines = recorder->lines();
    QStringList speakers;
    for (const MeetingRecorder::Line& line : lines)
        speakers.append(line.name + (line.isYou ? u"*"_s : u""_s));
    QCOMPARE(speakers, (QStringList{u"You*"_s, u"Caller"_s, u"You*"_s}));
    QVERIFY2(SpokenAudio::wordErrorRate(firstMine, lines.at(0).text) <= 0.5, qPrintable(lines.at(0).text));
    QVERIFY2(SpokenAudio::wordErrorRate(theirs, lines.at(1).text) <= 0.5, qPrintable(lines.at(1).text));
    QVERIFY2(SpokenAudio::wordErrorRate(secondMine, lines.at(2).text) <= 0.5, qPrintable(lines.at(2).text));
    // Times count from the start of the recording.
    QVERIFY(lines.at(0).at.secsTo(clock.now()) >= -1);
    QCOMPARE(lines.at(1).at.secsTo(clock.now()), -4);
    QVERIFY(lines.at(0).id != lines.at(2).id);
    QCOMPARE(recorder->transcribeProgress(), 1.0);
    QCOMPARE(recorder->warning(), std::nullopt);
    // The run deletes the audio and its folder.
    QVERIFY(recorder->keptAudioFiles().isEmpty());
    QCOMPARE(recordingFolders(), QStringList());
}

void RecorderTest::startRefused_data()
{
    QTest::addColumn<bool>("consent");
    QTest::addColumn<QString>("localeId");
    QTest::addColumn<QString>("message");
    QTest::newRow("AI consent off") << false << u"en-US"_s << u"AI is off"_s;
    QTest::newRow("a language without a model")
        << true << u"nl-NL"_s << u"Speech recognition is unavailable for nl-NL."_s;
}

void RecorderTest::startRefused()
{
    QFETCH(bool, consent);
    QFETCH(QString, localeId);
    QFETCH(QString, message);

    const auto recorder = fedRecorder(m_micPath, m_sysPath);
    recorder->setLocaleId(localeId);
    m_consent = consent;
    recorder->start();
    QCOMPARE(recorder->state(), MeetingRecorder::State::error(message));
    QCOMPARE(recorder->modelMissing(), localeId == u"nl-NL"_s);
    QVERIFY(m_inputs.isEmpty());
    QCOMPARE(recordingFolders(), QStringList());
    // A refused start can be followed by a stop without effect.
    recorder->stop();
    QCOMPARE(recorder->state(), MeetingRecorder::State::error(message));
}

// With neither source there, nothing is recorded and no recording is claimed:
// the start ends in an error that says so, the microphone's reason beside it.
void RecorderTest::missingSourcesRecordNothing()
{
    MeetingRecorder recorder(u"en-US"_s, CaptureSource::both,
                             std::make_shared<CaptureMeetingEngine>(CaptureMeetingEngine::Inputs{}));
    recorder.setConsentCheck([] { return true; });
    recorder.start();
    QCOMPARE(recorder.state(),
             MeetingRecorder::State::error(
                 u"Nothing can be recorded: neither the microphone nor the computer's sound could start."_s));
    QCOMPARE(recorder.warning(), u"The microphone could not start: No microphone was found."_s);
    QVERIFY(!recorder.screenRecordingDenied());
    QVERIFY(!recorder.systemAudioActive());
    QCOMPARE(recordingFolders(), QStringList());

    recorder.stop();
    QCOMPARE(recorder.state().kind(), Kind::error);
}

// A recorder given no engine opens the speech module of the modules folder
// when it first starts, and records with the desktop's sources; without the
// module it refuses to start and says why.
void RecorderTest::speechModuleOpensAtTheFirstStart_data()
{
    QTest::addColumn<bool>("moduleThere");
    QTest::newRow("module in the folder") << true;
    QTest::newRow("empty folder") << false;
}

void RecorderTest::speechModuleOpensAtTheFirstStart()
{
    QFETCH(bool, moduleThere);
    const QString modules = ProgramModule::folder();
    const QTemporaryDir empty;
    if (!moduleThere)
        ProgramModule::setFolderForTests(empty.path());
    MeetingRecorder recorder(u"en-US"_s, CaptureSource::both);
    recorder.setConsentCheck([] { return true; });
    recorder.start();
    ProgramModule::setFolderForTests(modules);
    if (moduleThere) {
        // The module's engine tried the desktop's sources: without a sound server neither records.
        QCOMPARE(recorder.state().kind(), Kind::error);
        QVERIFY2(recorder.state().message().startsWith(u"Nothing can be recorded"_s),
                 qPrintable(recorder.state().message()));
        QVERIFY(!recorder.systemAudioActive());
    } else {
        QCOMPARE(recorder.state().kind(), Kind::error);
        QVERIFY2(recorder.state().message().startsWith(u"The speech engine could not be loaded: "_s),
                 qPrintable(recorder.state().message()));
    }
    QCOMPARE(recordingFolders(), QStringList());
}

void RecorderTest::pausesAreLeftOutOfTheTime()
{
    const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    TestClock clock(start);
    const auto fedRecorderOfPauses = fedRecorder(m_micPath, m_sysPath);
    MeetingRecorder& recorder = *fedRecorderOfPauses;
    recorder.pause();
    QCOMPARE(recorder.state().kind(), Kind::idle);
    recorder.start();

    clock.set(start.addMSecs(10900));
    recorder.resume();
    QCOMPARE(recorder.state().kind(), Kind::recording);
    recorder.pause();
    QCOMPARE(recorder.state().kind(), Kind::paused);
    QCOMPARE(recorder.elapsedSeconds(), 10);
    clock.advance(60);
    recorder.pause();
    QCOMPARE(recorder.elapsedSeconds(), 10);
    recorder.resume();
    clock.advance(3);
    QCOMPARE(recorder.elapsedSeconds(), 13);
}

void RecorderTest::failedTranscriptionKeepsTheAudio()
{
    const auto recorder = fedRecorder(m_micPath, m_sysPath);
    record(*recorder);
    // The language changes to one without a model before the run reads it.
    recorder->setLocaleId(u"nl-NL"_s);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->state().kind(), Kind::done, transcriptionTimeoutMs);
    QVERIFY(recorder->lines().isEmpty());
    QCOMPARE(recorder->warning(), u"Your mic: Speech recognition is unavailable for nl-NL. "
                                  "Call audio: Speech recognition is unavailable for nl-NL."_s);
    const QStringList kept = recorder->keptAudioFiles();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(recordingFiles().size(), 2);

    // Once the language has a model the kept audio can be transcribed after all.
    recorder->setLocaleId(u"en-US"_s);
    recorder->retryTranscription();
    QCOMPARE(recorder->state().kind(), Kind::transcribing);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->state().kind(), Kind::done, transcriptionTimeoutMs);
    QCOMPARE(recorder->lines().size(), 3);
    QCOMPARE(recorder->warning(), std::nullopt);
    QCOMPARE(recordingFolders(), QStringList());

    // Kept audio stays until it is discarded.
    record(*recorder);
    recorder->setLocaleId(u"nl-NL"_s);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->state().kind(), Kind::done, transcriptionTimeoutMs);
    QCOMPARE(recordingFiles().size(), 2);
    recorder->discardAudio();
    QVERIFY(recorder->keptAudioFiles().isEmpty());
    QCOMPARE(recordingFolders(), QStringList());
}

void RecorderTest::consentWithdrawnDeletesTheAudio()
{
    const auto recorder = fedRecorder(m_micPath, m_sysPath);
    record(*recorder);
    m_consent = false;
    QTRY_COMPARE(recorder->state().kind(), Kind::done);
    QVERIFY(recorder->lines().isEmpty());
    QVERIFY(recorder->warning()->startsWith(u"You chose not to send data to the AI services"_s));
    QCOMPARE(recorder->transcribeProgress(), 0.0);
    QVERIFY(recorder->keptAudioFiles().isEmpty());
    QCOMPARE(recordingFolders(), QStringList());
}

void RecorderTest::transcriptText()
{
    const QDateTime base(QDate(2026, 3, 2), QTime(10, 0));
    const auto line = [&base](const QString& name, double seconds, const QString& text) {
        return MeetingRecorder::Line{QUuid::createUuid(), name, name == u"You"_s, text,
                                     base.addMSecs(qint64(seconds * 1000))};
    };
    // Collected microphone lines first; at equal times they stay first.
    const QList<MeetingRecorder::Line> lines{
        line(u"You"_s, 0, u"Shall we start?"_s), line(u"You"_s, 5, u"Yes."_s),
        line(u"Caller"_s, 2, u"Sure: the budget."_s), line(u"Caller"_s, 5, u"Good."_s)};
    QCOMPARE(MeetingRecorder::transcriptText(lines), u"[10:00:00] You: Shall we start?\n"
                                                     "[10:00:02] Caller: Sure: the budget.\n"
                                                     "[10:00:05] You: Yes.\n"
                                                     "[10:00:05] Caller: Good."_s);
    QCOMPARE(MeetingRecorder::transcriptText({lines.first()}), u"[10:00:00] You: Shall we start?"_s);
    QCOMPARE(MeetingRecorder::transcriptText({}), QString());
}

VORNELO_TEST_GUILESS_MAIN(RecorderTest)
#include "tst_recorder.moc"
