/*
 * Takes a meeting from the consent check to a finished transcript, as a state machine. Starting
 * opens a channel for each chosen source, pausing stops both the clock and the writing, and
 * stopping closes the files and queues the transcription. That runs on a worker pool, the
 * microphone's file first and the computer's sound after it, and the lines of both are merged by
 * time. The Recording object carries the paths, channels and partial results through these steps.
 * Its audio is deleted after a run without failures and kept for a retry after one with failures.
 */
#include "meetings/MeetingRecorder.h"

#include "meetings/SpeechRecognizer.h"
#include "records/Clock.h"
#include "records/WorkerPools.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TranscriptionTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stop_token>

using namespace Qt::StringLiterals;

namespace {

// A file shorter than this is not worth transcribing.
constexpr double shortestTranscribed = 0.4;

// A new folder that only this user can enter, with a name nobody can guess,
// for one recording's files; empty when none can be made.
QString makeRecordingFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    QTemporaryDir folder(base + u"/vornelo-recording-XXXXXX"_s);
    if (!folder.isValid())
        return {};
    // The folder has to outlive this local object; deleteAudio removes it later.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

namespace CaptureSources {

// These strings are also what fromRaw reads back, so changing one makes values stored under the
// old string unreadable.
QString toRaw(CaptureSource source)
{
    switch (source) {
    case CaptureSource::both:
        return u"both"_s;
    case CaptureSource::microphone:
        return u"microphone"_s;
    case CaptureSource::systemAudio:
        return u"systemAudio"_s;
    }
    return {};
}

// Compares with toRaw's own answers, so the two directions cannot drift apart. The match is exact,
// including case, and anything else gives nullopt.
std::optional<CaptureSource> fromRaw(const QString& raw)
{
    for (const CaptureSource source : all())
        if (toRaw(source) == raw)
            return source;
    return std::nullopt;
}

// fromRaw searches this list, so a source left out of it could be written by toRaw but not read
// back.
QList<CaptureSource> all()
{
    return {CaptureSource::both, CaptureSource::microphone, CaptureSource::systemAudio};
}

} // namespace CaptureSources

// The files and inputs of the current recording, kept until its audio is
// transcribed and deleted, or discarded.
struct MeetingRecorder::Recording
{
    QString folder;
    // The files of the channels recorded; empty for a channel not recorded.
    QString micPath;
    QString sysPath;
    std::unique_ptr<RecordingChannel> mic;
    std::unique_ptr<RecordingChannel> sys;

    // Skips the sources that are not recorded, so callers need no null checks. The pointers are
    // borrowed from `mic` and `sys` and must not be kept beyond them.
    QList<RecordingChannel*> channels() const
    {
        QList<RecordingChannel*> open;
        for (RecordingChannel* channel : {mic.get(), sys.get()})
            if (channel)
                open.append(channel);
        return open;
    }

    // Working data of one transcription run.
    QDateTime base;
    // Filled channel by channel, so it is in time order only once finishRun has sorted it.
    QList<Line> collected;
    QStringList failures;
    int run = 0;
    // A recording that goes away ends its transcription, so that no
    // recognition outlives the recorder (or the application).
    std::stop_source stop;

    ~Recording() { stop.request_stop(); }
};

MeetingRecorder::State MeetingRecorder::State::error(QString message)
{
    State state(Kind::error);
    state.m_message = std::move(message);
    return state;
}

// `engine` may be null; start then loads the speech module's engine and keeps it for later
// recordings.
MeetingRecorder::MeetingRecorder(QString localeId, CaptureSource source,
                                 std::shared_ptr<MeetingEngine> engine, QObject* parent)
    : QObject(parent)
    , m_localeId(std::move(localeId))
    , m_source(source)
    , m_engine(std::move(engine))
    , m_youName(transcriptionText(u"youName"_s))
    , m_callerName(transcriptionText(u"callerName"_s))
{}

MeetingRecorder::~MeetingRecorder()
{
    // Capture ends before the files are closed and removed, so no buffer arrives for a file that
    // is going away.
    closeInputs();
    deleteAudio();
}

// Without a check set, consent counts as refused. It is asked at start and again before each
// transcription.
void MeetingRecorder::setConsentCheck(std::function<bool()> isGranted)
{
    m_consentGranted = std::move(isGranted);
}

// Lines already made keep the name they were given; a line takes its name when its channel's
// result arrives.
void MeetingRecorder::setYouName(const QString& name)
{
    if (name == m_youName)
        return;
    m_youName = name;
    emit speakerNamesChanged();
}

void MeetingRecorder::setCallerName(const QString& name)
{
    if (name == m_callerName)
        return;
    m_callerName = name;
    emit speakerNamesChanged();
}

void MeetingRecorder::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void MeetingRecorder::setWarning(std::optional<QString> warning)
{
    if (warning == m_warning)
        return;
    m_warning = std::move(warning);
    emit warningChanged();
}

void MeetingRecorder::setProgress(double progress)
{
    if (progress == m_transcribeProgress)
        return;
    m_transcribeProgress = progress;
    emit transcribeProgressChanged();
}

// Both levels share one signal, so a caller with news of one passes the other's present value
// along.
void MeetingRecorder::setLevels(float mic, float caller)
{
    if (mic == m_micLevel && caller == m_callerLevel)
        return;
    m_micLevel = mic;
    m_callerLevel = caller;
    emit levelsChanged();
}

void MeetingRecorder::start()
{
    using Kind = State::Kind;
    if (m_state.kind() != Kind::idle && m_state.kind() != Kind::done && m_state.kind() != Kind::error)
        return;
    if (!m_consentGranted || !m_consentGranted()) {
        setState(State::error(consentText(u"aiConsentOffTitle"_s, Loc::currentCode())));
        return;
    }
    // Set before the signals below go out, so a second start made from one of their handlers is
    // turned away by the check above.
    setState(Kind::requesting);
    // Has to come while m_recording is still the previous one, since only that knows the paths of
    // the files to delete.
    discardAudio();
    m_lines.clear();
    emit linesChanged();
    setLevels(0, 0);
    m_accumulated = 0;
    m_paused = false;
    setProgress(0);
    setWarning(std::nullopt);

    // Recognition needs a model for the chosen language; no other language stands in.
    refreshPermissionFlags();
    if (m_modelMissing) {
        setState(State::error(SpeechRecognizer::unavailableText(m_localeId)));
        return;
    }
    if (!m_engine) {
        QString error;
        m_engine = MeetingEngine::fromModule(error);
        if (!m_engine) {
            setState(State::error(error));
            return;
        }
    }

    m_recording = std::make_unique<Recording>();
    // An empty folder is not reported here: neither channel is then made, and the check for no
    // channels below ends the start.
    m_recording->folder = makeRecordingFolder();
    const QString seconds = QString::number(Clock::now().toSecsSinceEpoch());
    // Each of the two tests rules out just the one source that excludes its channel, so `both`
    // passes both.
    if (m_source != CaptureSource::microphone) {
        m_recording->sysPath = m_recording->folder + u"/vornelo_sys_"_s + seconds + u".wav"_s;
        startSystemAudio();
    }
    if (m_source != CaptureSource::systemAudio) {
        m_recording->micPath = m_recording->folder + u"/vornelo_mic_"_s + seconds + u".wav"_s;
        startMic();
    }
    if (m_recording->channels().isEmpty()) {
        // Nothing would be recorded: no recording, and no half of one, is claimed.
        deleteAudio();
        m_recording.reset();
        // startSystemAudio may have raised this flag a moment ago; the error state now speaks for
        // the whole recording.
        if (m_screenRecordingDenied) {
            m_screenRecordingDenied = false;
            emit permissionFlagsChanged();
        }
        setState(State::error(transcriptionText(u"nothingRecords"_s)));
        return;
    }
    // One clock reading serves as the start time and as the beginning of the first stretch. Both
    // are in place before the state changes, so listeners find them.
    const QDateTime now = Clock::now();
    m_startedAt = now;
    emit startedAtChanged();
    m_segmentStart = now;
    setState(Kind::recording);
}

void MeetingRecorder::startSystemAudio()
{
    std::unique_ptr<RecordingChannel> channel =
        m_recording->folder.isEmpty() ? nullptr : m_engine->systemAudio(m_recording->sysPath);
    const QPointer<MeetingRecorder> self(this);
    // A level that arrives outside the recording state is dropped, or it would raise the meter
    // again after pause or stop has set it to 0.
    const auto onLevel = [self](float level) {
        if (self && self->m_state.kind() == State::Kind::recording)
            self->setLevels(self->m_micLevel, level);
    };
    QString error;
    const bool started = channel && channel->start(onLevel, soundLostHandler(), error);
    // Not fatal by itself: the flags tell of it, and start goes on to the microphone if that was
    // chosen too.
    if (!started) {
        m_systemAudioActive = false;
        m_screenRecordingDenied = true;
        emit systemAudioActiveChanged();
        emit permissionFlagsChanged();
        return;
    }
    // Handed over only once it has started, so a channel held by the recording is one that
    // captures. The check for no channels in start relies on this.
    m_recording->sys = std::move(channel);
    m_systemAudioActive = true;
    m_screenRecordingDenied = false;
    emit systemAudioActiveChanged();
    emit permissionFlagsChanged();
}

void MeetingRecorder::startMic()
{
    std::unique_ptr<RecordingChannel> channel =
        m_recording->folder.isEmpty() ? nullptr : m_engine->microphone(m_recording->micPath);
    const QPointer<MeetingRecorder> self(this);
    const auto onLevel = [self](float level) {
        if (self && !self->m_paused)
            self->setLevels(level, self->m_callerLevel);
    };
    // This text stands when there is no channel at all; a channel that fails to start puts its own
    // reason in its place.
    QString error = transcriptionText(u"noMicrophone"_s);
    if (!channel || !channel->start(onLevel, soundLostHandler(), error)) {
        setWarning(transcriptionText(u"micCouldNotStart"_s) + error);
        return;
    }
    m_recording->mic = std::move(channel);
}

std::function<void()> MeetingRecorder::soundLostHandler()
{
    // Told inside the input's own signal: the recording ends from the event loop.
    const QPointer<MeetingRecorder> self(this);
    return [self] {
        if (self)
            QTimer::singleShot(0, self, &MeetingRecorder::endLostRecording);
    };
}

void MeetingRecorder::endLostRecording()
{
    // Both channels may report the loss of the same sound server. The second call finds the
    // recording already stopped and ends here.
    if (m_state.kind() != State::Kind::recording && m_state.kind() != State::Kind::paused)
        return;
    setWarning(transcriptionText(u"soundLost"_s));
    stop();
}

void MeetingRecorder::pause()
{
    if (m_state.kind() != State::Kind::recording)
        return;
    m_paused = true;
    for (RecordingChannel* channel : m_recording->channels())
        channel->setPaused(true);
    // The running stretch is added to the total and then closed, so elapsedSeconds stands still
    // during the pause. Recording 90 s, pausing 30 s and recording 10 s more gives 100.
    if (m_segmentStart)
        m_accumulated += double(m_segmentStart->msecsTo(Clock::now())) / 1000.0;
    m_segmentStart.reset();
    setLevels(0, 0);
    setState(State::Kind::paused);
}

void MeetingRecorder::resume()
{
    if (m_state.kind() != State::Kind::paused)
        return;
    m_paused = false;
    for (RecordingChannel* channel : m_recording->channels())
        channel->setPaused(false);
    m_segmentStart = Clock::now();
    setState(State::Kind::recording);
}

void MeetingRecorder::stop()
{
    if (m_state.kind() != State::Kind::recording && m_state.kind() != State::Kind::paused)
        return;
    // When stopped from a pause there is no open stretch, since pause has already counted it.
    if (m_segmentStart)
        m_accumulated += double(m_segmentStart->msecsTo(Clock::now())) / 1000.0;
    m_segmentStart.reset();
    closeInputs();
    if (m_systemAudioActive) {
        m_systemAudioActive = false;
        emit systemAudioActiveChanged();
    }
    setLevels(0, 0);
    // Closing comes after the capture has ended and before any transcription, because an
    // AudioFileSink writes the true length into the header only then.
    for (RecordingChannel* channel : m_recording->channels())
        channel->close();
    setState(State::Kind::transcribing);
    setProgress(0);
    // Queued, so the caller and the listeners of the new state finish first; one of them may
    // discard the recording before the call runs.
    QTimer::singleShot(0, this, &MeetingRecorder::transcribeEverything);
}

void MeetingRecorder::discardRecording()
{
    closeInputs();
    deleteAudio();
    // Destroying the recording asks a running transcription to stop, and an answer that still
    // comes finds nothing to add to. It goes after deleteAudio, which needs its paths.
    m_recording.reset();
    m_segmentStart.reset();
    m_paused = false;
    if (m_systemAudioActive) {
        m_systemAudioActive = false;
        emit systemAudioActiveChanged();
    }
    setLevels(0, 0);
    setProgress(0);
    // The states done and error stay as they are, so discarding kept audio does not take a
    // finished transcript off the screen.
    const State::Kind kind = m_state.kind();
    if (kind == State::Kind::requesting || kind == State::Kind::recording || kind == State::Kind::paused ||
        kind == State::Kind::transcribing)
        setState(State::Kind::idle);
}

// Ends the captures but leaves the files open and the channels in place, so that they can still be
// closed.
void MeetingRecorder::closeInputs()
{
    if (!m_recording)
        return;
    for (RecordingChannel* channel : m_recording->channels())
        channel->stopCapture();
}

void MeetingRecorder::refreshPermissionFlags()
{
    // Asked afresh at every start, so a model added or removed since the last one is noticed.
    const bool modelMissing = !SpeechRecognizer::isAvailable(m_localeId);
    if (modelMissing == m_modelMissing)
        return;
    m_modelMissing = modelMissing;
    emit permissionFlagsChanged();
}

qint64 MeetingRecorder::elapsedSeconds() const
{
    double seconds = m_accumulated;
    if (m_segmentStart)
        seconds += double(m_segmentStart->msecsTo(Clock::now())) / 1000.0;
    // Part seconds are cut off, not rounded: 59.9 gives 59.
    return qint64(seconds);
}

QString MeetingRecorder::fullTranscript() const
{
    return transcriptText(m_lines);
}

QList<MeetingRecorder::Line> MeetingRecorder::orderedLines(QList<Line> lines)
{
    // Stable, so lines with the same time keep the order they came in, which puts the microphone's
    // before the computer's.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
    return lines;
}

QString MeetingRecorder::transcriptText(const QList<Line>& lines)
{
    QStringList formatted;
    // Sorts for itself, so the lines may be passed in any order. One comes out as "[14:03:07]
    // name: text", in local time.
    for (const Line& line : orderedLines(lines))
        formatted.append(u"["_s + line.at.toLocalTime().toString(u"HH:mm:ss"_s) + u"] "_s + line.name +
                         u": "_s + line.text);
    return formatted.join(u'\n');
}

void MeetingRecorder::transcribeEverything()
{
    // The recording may have been discarded between stop and this queued call.
    if (!m_recording)
        return;
    Recording& recording = *m_recording;
    ++recording.run;
    recording.base = m_startedAt.value_or(Clock::now());
    recording.collected.clear();
    recording.failures.clear();
    // Consent may have been withdrawn since the recording began or since a failed run. The audio
    // is then deleted unheard, and the recorder ends as done with no lines.
    if (!m_consentGranted || !m_consentGranted()) {
        deleteAudio();
        m_lines.clear();
        emit linesChanged();
        setWarning(consentText(u"aiConsentOffBody"_s, Loc::currentCode()));
        setProgress(0);
        setState(State::Kind::done);
        return;
    }
    transcribeChannel(0);
}

// Index 0 is the microphone and 1 the computer's sound; anything higher ends the run. Each channel
// starts the next one itself when it is skipped or answered, so the two never run at the same
// time.
void MeetingRecorder::transcribeChannel(int index)
{
    if (index > 1) {
        finishRun();
        return;
    }
    const bool isYou = index == 0;
    if (!isYou)
        setProgress(0.5);
    const QString path = isYou ? m_recording->micPath : m_recording->sysPath;
    // Skips a channel that was not recorded, a file that cannot be read, whose duration is 0, and
    // one of up to and including 0.4 s. None of these counts as a failure.
    if (path.isEmpty() || m_engine->audioDuration(path) <= shortestTranscribed) {
        transcribeChannel(index + 1);
        return;
    }

    // Each channel fills half of the bar: a fraction of 0.5 shows as 0.25 for the microphone and
    // as 0.75 for the computer's sound.
    const double lower = isYou ? 0.0 : 0.5;
    const QPointer<MeetingRecorder> self(this);
    const int run = m_recording->run;
    const auto onProgress = [self, run, lower](double fraction) {
        // Called on the recognising thread, so the recorder is looked at only after the hop to the
        // main thread. The call is posted to the application object because the recorder may be
        // gone by then.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, run, lower, fraction] {
            if (self && self->m_recording && self->m_recording->run == run &&
                self->m_state.kind() == State::Kind::transcribing)
                self->setProgress(lower + 0.5 * fraction);
        });
    };
    const QString localeId = m_localeId;
    const QStringList hints = m_nameHints;
    const std::stop_token stop = m_recording->stop.get_token();
    // The worker gets copies and a share in the engine, and never touches the recorder. The
    // continuation runs in the recorder's thread, and not at all once the recorder is destroyed.
    QtConcurrent::run(WorkerPools::pool(WorkerPools::Work::transcription), [engine = m_engine, path, localeId,
                                                                            hints, onProgress, stop] {
        return engine->transcribe(path, localeId, hints, onProgress, stop);
    }).then(this, [this, index, isYou, run](const TranscriptionOutcome& outcome) {
        if (!m_recording || m_recording->run != run)
            return;
        // A failure does not end the run: the other channel still gets its turn, and finishRun
        // decides what to tell the user.
        if (outcome.failure) {
            m_recording->failures.append(
                transcriptionText(isYou ? u"micFailurePrefix"_s : u"callFailurePrefix"_s) + *outcome.failure);
        } else {
            for (const TranscriptSegment& segment : outcome.segments)
                m_recording->collected.append({QUuid::createUuid(), isYou ? m_youName : m_callerName, isYou,
                                               segment.text,
                                               m_recording->base.addMSecs(qint64(segment.start * 1000.0))});
        }
        transcribeChannel(index + 1);
    });
}

void MeetingRecorder::finishRun()
{
    Recording& recording = *m_recording;
    setProgress(1.0);
    m_lines = orderedLines(recording.collected);
    emit linesChanged();
    if (!recording.failures.isEmpty()) {
        const QString failures = recording.failures.join(u' ');
        // With no lines at all the reasons stand alone; with some, they follow a notice that only
        // part was transcribed.
        setWarning(m_lines.isEmpty() ? failures : transcriptionText(u"partlyTranscribed"_s) + failures);
        // The audio stays until the user discards it or tries again.
        m_keptAudioFiles.clear();
        // A channel that never received audio has a path but no file, so only files that exist are
        // listed.
        for (const QString& path : {recording.micPath, recording.sysPath})
            if (!path.isEmpty() && QFile::exists(path))
                m_keptAudioFiles.append(path);
        emit keptAudioFilesChanged();
    } else {
        deleteAudio();
    }
    // Comes last, so whoever reacts to done finds the lines, the warning and the kept files
    // already settled.
    setState(State::Kind::done);
}

void MeetingRecorder::retryTranscription()
{
    if (m_state.kind() != State::Kind::done || m_keptAudioFiles.isEmpty() || !m_recording)
        return;
    // Only the list is emptied. The files stay on disk, and the new run finds them through the
    // paths in m_recording.
    m_keptAudioFiles.clear();
    emit keptAudioFilesChanged();
    setWarning(std::nullopt);
    setState(State::Kind::transcribing);
    setProgress(0);
    // The start time has not changed, so the lines are timed from the same base as in the failed
    // run.
    transcribeEverything();
}

void MeetingRecorder::discardAudio()
{
    deleteAudio();
}

// May be called repeatedly, as the destructor does after a finished run: removing a file that is
// already gone merely fails, and the cleared folder name skips the rmdir.
void MeetingRecorder::deleteAudio()
{
    if (!m_keptAudioFiles.isEmpty()) {
        m_keptAudioFiles.clear();
        emit keptAudioFilesChanged();
    }
    if (!m_recording)
        return;
    // Open files are closed before they are removed.
    for (RecordingChannel* channel : m_recording->channels())
        channel->close();
    for (const QString& path : {m_recording->micPath, m_recording->sysPath})
        if (!path.isEmpty())
            QFile::remove(path);
    // rmdir takes only an empty folder, so it has to follow the removal of the files.
    if (!m_recording->folder.isEmpty())
        QDir().rmdir(m_recording->folder);
    m_recording->folder.clear();
}

#include "moc_MeetingRecorder.cpp"
