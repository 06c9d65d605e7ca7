// The meeting recorder on a real PulseAudio server, the test session's own:
// what the computer plays reaches the caller's file and the transcript, a
// server that goes away mid-recording ends the recording with what it holds
// and the next recording works once it is back, and a server without an
// output leaves the recording to the microphone.
#include "SpokenAudio.h"
#include "meetings/CaptureMeetingEngine.h"
#include "meetings/MeetingRecorder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString recorderSoundSentence = u"Please send the invoice to the client on Monday morning."_s;

// Only a guard against a recogniser that never ends; ctest's time-out is the real bound.
constexpr int recorderSoundTranscriptionMs = 240'000;

// The root mean square of `audio` spread over `length` samples, full scale 1:
// silence before or after the sound adds nothing to it.
double recorderSoundLevel(const PcmAudio& audio, size_t length)
{
    double sum = 0;
    for (const std::int16_t sample : audio.samples)
        sum += double(sample) * double(sample);
    return std::sqrt(sum / double(length)) / 32768.0;
}

} // namespace

class RecorderSoundServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void callerChannelRecordsWhatTheComputerPlays();
    void aServerThatGoesAndComesBack();
    void withoutAnOutputOnlyTheMicrophoneRecords();
    void cleanupTestCase();

private:
    std::unique_ptr<MeetingRecorder> desktopRecorder() const;
    // The recording's file whose name starts with `prefix`.
    QString recordingFile(const QString& prefix) const;
    // Plays `path` into the default output and waits until it has been played.
    static void play(const QString& path);
    // Whether the session's server answers.
    static bool serverAnswers();
    // Starts the session's server again, as the session started it.
    void startServerAgain();

    QString m_sessionRuntime;
    QProcess m_serverAgain;
    QTemporaryDir m_runtime;
    QTemporaryDir m_audio;
};

void RecorderSoundServerTest::initTestCase()
{
    // The session names its server; without one this test would only see the fall-back.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"),
             "runs in a test session with a sound server of its own");
    // Where the session keeps its server's socket and configuration.
    m_sessionRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Recordings go to the user's runtime folder; this one is the test's own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

std::unique_ptr<MeetingRecorder> RecorderSoundServerTest::desktopRecorder() const
{
    auto recorder = std::make_unique<MeetingRecorder>(u"en-US"_s, CaptureSource::both,
                                                      std::make_shared<CaptureMeetingEngine>());
    recorder->setConsentCheck([] { return true; });
    return recorder;
}

QString RecorderSoundServerTest::recordingFile(const QString& prefix) const
{
    const QDir runtime(m_runtime.path());
    for (const QString& folder : runtime.entryList({u"vornelo-recording-*"_s}, QDir::Dirs))
        for (const QString& file : QDir(runtime.filePath(folder)).entryList({prefix + u"*"_s}, QDir::Files))
            return runtime.filePath(folder + u'/' + file);
    return {};
}

void RecorderSoundServerTest::cleanupTestCase()
{
    if (m_serverAgain.state() != QProcess::NotRunning) {
        m_serverAgain.terminate();
        if (!m_serverAgain.waitForFinished(5000))
            m_serverAgain.kill();
    }
}

bool RecorderSoundServerTest::serverAnswers()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, {u"info"_s});
    return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

void RecorderSoundServerTest::startServerAgain()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_sessionRuntime);
    m_serverAgain.setProcessEnvironment(environment);
    // Its parent's death ends it too, as the session's own.
    m_serverAgain.start(u"setpriv"_s,
                        {u"--pdeathsig"_s, u"TERM"_s, u"pulseaudio"_s, u"--daemonize=no"_s,
                         u"--exit-idle-time=-1"_s, u"--use-pid-file=no"_s, u"-n"_s, u"-F"_s,
                         m_sessionRuntime + u"/sound-server.pa"_s,
                         u"--log-target=file:"_s + m_sessionRuntime + u"/sound-server-again.log"_s});
    QVERIFY2(m_serverAgain.waitForStarted(), qPrintable(m_serverAgain.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(serverAnswers(), 10000);
}

void RecorderSoundServerTest::play(const QString& path)
{
    QProcess player;
    player.start(u"paplay"_s, {path});
    QVERIFY2(player.waitForStarted(), qPrintable(player.errorString()));
    // Events go on meanwhile: the recorder writes what the monitor hands on.
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), QProcess::NotRunning, 30000);
    QVERIFY2(player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0,
             player.readAllStandardError().constData());
}

void RecorderSoundServerTest::callerChannelRecordsWhatTheComputerPlays()
{
    const PcmAudio played = SpokenAudio::joined(
        {SpokenAudio::silence(0.5), SpokenAudio::speech(recorderSoundSentence), SpokenAudio::silence(1.5)});
    const QString playedPath = m_audio.filePath(u"played.wav"_s);
    QVERIFY(WavAudio::write(playedPath, played));

    const auto recorder = desktopRecorder();
    float loudest = 0;
    connect(recorder.get(), &MeetingRecorder::levelsChanged, this,
            [&loudest, &recorder] { loudest = std::max(loudest, recorder->callerLevel()); });
    recorder->start();
    QCOMPARE(recorder->state().kind(), MeetingRecorder::State::Kind::recording);
    QVERIFY(recorder->systemAudioActive());
    QVERIFY(!recorder->screenRecordingDenied());
    QCOMPARE(recorder->warning(), std::nullopt);

    play(playedPath);
    if (QTest::currentTestFailed())
        return;
    // The silence after the sentence reaching the meter means the sentence is in the file.
    QTRY_VERIFY(loudest > 0.2f && recorder->callerLevel() < 0.01f);
    recorder->stop();

    // The caller's file holds the sound at the level it was played at; the microphone's is silent.
    QString error;
    const std::optional<PcmAudio> heard = WavAudio::read(recordingFile(u"vornelo_sys_"_s), error);
    QVERIFY2(heard, qPrintable(error));
    const double playedLevel = recorderSoundLevel(played, played.samples.size());
    const double heardLevel = recorderSoundLevel(*heard, played.samples.size());
    QVERIFY(playedLevel > 0.02);
    QVERIFY2(heardLevel > 0.85 * playedLevel && heardLevel < 1.15 * playedLevel,
             qPrintable(u"played %1, heard %2"_s.arg(playedLevel).arg(heardLevel)));
    const std::optional<PcmAudio> mic = WavAudio::read(recordingFile(u"vornelo_mic_"_s), error);
    QVERIFY2(mic, qPrintable(error));
    QVERIFY(recorderSoundLevel(*mic, played.samples.size()) < 0.001);

    QTRY_COMPARE_WITH_TIMEOUT(recorder->state().kind(), MeetingRecorder::State::Kind::done,
                              recorderSoundTranscriptionMs);
    QStringList callerWords;
    for (const MeetingRecorder::Line& line : recorder->lines()) {
        QVERIFY2(!line.isYou, qPrintable(line.text));
        QCOMPARE(line.name, u"Caller"_s);
        callerWords.append(line.text);
    }
    const QString caller = callerWords.join(u' ');
    QVERIFY2(SpokenAudio::wordErrorRate(recorderSoundSentence, caller) <= 0.5, qPrintable(caller));
    QVERIFY2(recorder->fullTranscript().contains(u"] Caller: "_s), qPrintable(recorder->fullTranscript()));
}

// The server ends in the middle of a recording: the recording ends there and
// says so, and what it recorded until then is transcribed. Once the server
// is back, the next recording takes both sides again.
void RecorderSoundServerTest::aServerThatGoesAndComesBack()
{
    const PcmAudio played = SpokenAudio::joined(
        {SpokenAudio::silence(0.5), SpokenAudio::speech(recorderSoundSentence), SpokenAudio::silence(1.5)});
    const QString playedPath = m_audio.filePath(u"played-before-the-end.wav"_s);
    QVERIFY(WavAudio::write(playedPath, played));

    const auto recorder = desktopRecorder();
    float loudest = 0;
    connect(recorder.get(), &MeetingRecorder::levelsChanged, this,
            [&loudest, &recorder] { loudest = std::max(loudest, recorder->callerLevel()); });
    recorder->start();
    QCOMPARE(recorder->state().kind(), MeetingRecorder::State::Kind::recording);
    QVERIFY(recorder->systemAudioActive());
    play(playedPath);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(loudest > 0.2f && recorder->callerLevel() < 0.01f);

    QProcess pactl;
    pactl.start(u"pactl"_s, {u"exit"_s});
    QVERIFY(pactl.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!serverAnswers(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(recorder->state().kind() != MeetingRecorder::State::Kind::recording, 10000);
    QCOMPARE(
        recorder->warning(),
        std::optional(u"The sound server stopped, so the recording ended there. What was recorded until then "
                      u"is kept."_s));
    QVERIFY(!recorder->systemAudioActive());
    QTRY_COMPARE_WITH_TIMEOUT(recorder->state().kind(), MeetingRecorder::State::Kind::done,
                              recorderSoundTranscriptionMs);
    QStringList callerWords;
    for (const MeetingRecorder::Line& line : recorder->lines())
        callerWords.append(line.text);
    QVERIFY2(SpokenAudio::wordErrorRate(recorderSoundSentence, callerWords.join(u' ')) <= 0.5,
             qPrintable(callerWords.join(u' ')));

    // With the server back, a new recording in the same recorder takes both sides.
    startServerAgain();
    if (QTest::currentTestFailed())
        return;
    loudest = 0;
    recorder->start();
    QCOMPARE(recorder->state().kind(), MeetingRecorder::State::Kind::recording);
    QCOMPARE(recorder->warning(), std::nullopt);
    QVERIFY(recorder->systemAudioActive());
    play(playedPath);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(loudest > 0.2f);
    recorder->discardRecording();
}

// A server that answers but plays nowhere offers no monitor: the recording
// goes on with the microphone alone.
void RecorderSoundServerTest::withoutAnOutputOnlyTheMicrophoneRecords()
{
    QProcess pactl;
    pactl.start(u"pactl"_s, {u"unload-module"_s, u"module-null-sink"_s});
    QVERIFY(pactl.waitForFinished(10000));
    QCOMPARE(pactl.exitCode(), 0);

    const auto recorder = desktopRecorder();
    recorder->start();
    QCOMPARE(recorder->state().kind(), MeetingRecorder::State::Kind::recording);
    QVERIFY(!recorder->systemAudioActive());
    QVERIFY(recorder->screenRecordingDenied());
    QCOMPARE(recorder->warning(), std::nullopt);
    recorder->discardRecording();
    QCOMPARE(recorder->state().kind(), MeetingRecorder::State::Kind::idle);
}

VORNELO_TEST_GUILESS_MAIN(RecorderSoundServerTest)
#include "tst_recordersound.moc"
