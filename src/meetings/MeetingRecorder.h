#pragma once

#include "meetings/MeetingEngine.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// What a recording captures.
enum class CaptureSource { both, microphone, systemAudio };

namespace CaptureSources {

QString toRaw(CaptureSource source);
std::optional<CaptureSource> fromRaw(const QString& raw);
// Every source, in the order both, microphone, systemAudio.
QList<CaptureSource> all();

} // namespace CaptureSources

// Records a meeting as two audio files, the user's microphone ("You") and
// the computer's own sound ("Caller"), and when stopped transcribes both on
// this computer into time-ordered speaker lines. Main thread only; the
// recognition runs on a worker thread.
class MeetingRecorder : public QObject
{
    Q_OBJECT

public:
    class State
    {
    public:
        enum class Kind { idle, requesting, recording, paused, transcribing, done, error };

        State() = default;
        State(Kind kind) : m_kind(kind) {}
        static State error(QString message);

        Kind kind() const { return m_kind; }
        // The error's message; empty for the other states.
        const QString& message() const { return m_message; }
        bool operator==(const State&) const = default;

    private:
        Kind m_kind = Kind::idle;
        QString m_message;
    };

    // One speaker line of the transcript.
    struct Line
    {
        QUuid id;
        QString name;
        bool isYou = false;
        QString text;
        QDateTime at;

        bool operator==(const Line&) const = default;
    };

    // Records and transcribes with `engine`; without one, with the speech
    // module's, opened at the first start.
    MeetingRecorder(QString localeId, CaptureSource source, std::shared_ptr<MeetingEngine> engine = nullptr,
                    QObject* parent = nullptr);
    ~MeetingRecorder() override;

    // Asked at start and again before transcribing: whether the user allows
    // AI features. The screens hand in the consent store's answer; without a
    // check nothing is recorded.
    void setConsentCheck(std::function<bool()> isGranted);

    const State& state() const { return m_state; }
    const QList<Line>& lines() const { return m_lines; }
    bool systemAudioActive() const { return m_systemAudioActive; }
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    double transcribeProgress() const { return m_transcribeProgress; }
    const QString& youName() const { return m_youName; }
    void setYouName(const QString& name);
    const QString& callerName() const { return m_callerName; }
    void setCallerName(const QString& name);
    const QStringList& nameHints() const { return m_nameHints; }
    void setNameHints(const QStringList& hints) { m_nameHints = hints; }
    float micLevel() const { return m_micLevel; }
    float callerLevel() const { return m_callerLevel; }
    // This computer has no speech model for `localeId` (as of the last
    // `refreshPermissionFlags`): nothing can be recorded in that language.
    bool modelMissing() const { return m_modelMissing; }
    // The sound server offered no monitor of the computer's sound at the last start.
    bool screenRecordingDenied() const { return m_screenRecordingDenied; }
    const std::optional<QString>& warning() const { return m_warning; }
    const QString& localeId() const { return m_localeId; }
    void setLocaleId(const QString& localeId) { m_localeId = localeId; }
    CaptureSource source() const { return m_source; }
    // What the next recording captures.
    void setSource(CaptureSource source) { m_source = source; }

    // Starts a new recording (from idle, done or error; elsewhere nothing
    // happens). Audio kept from a failed transcription is discarded.
    void start();
    void pause();
    void resume();
    // Ends the recording and starts transcribing it.
    void stop();
    // Throws the current recording away in any phase: capture and
    // transcription end (a recognition under way stops after the piece it is
    // on) and its audio is deleted; the recorder is idle again.
    void discardRecording();
    // Checks again whether a model serves `localeId`.
    void refreshPermissionFlags();
    // Whole seconds recorded, pauses left out.
    qint64 elapsedSeconds() const;
    // The transcript of `lines`: "[HH:mm:ss] name: text" per line, in time order.
    QString fullTranscript() const;

    // The audio files kept because a channel could not be transcribed; they
    // stay until `discardAudio` or a new start.
    const QStringList& keptAudioFiles() const { return m_keptAudioFiles; }
    void discardAudio();
    // Transcribes the kept audio again (in done only, when audio was kept).
    void retryTranscription();

    // The lines sorted by time, stably: at equal times a microphone line
    // collected first stays first.
    static QList<Line> orderedLines(QList<Line> lines);
    static QString transcriptText(const QList<Line>& lines);

signals:
    void stateChanged();
    void linesChanged();
    void systemAudioActiveChanged();
    void startedAtChanged();
    void transcribeProgressChanged();
    void speakerNamesChanged();
    void levelsChanged();
    void permissionFlagsChanged();
    void warningChanged();
    void keptAudioFilesChanged();

private:
    struct Recording;

    void setState(State state);
    void setWarning(std::optional<QString> warning);
    void setProgress(double progress);
    void setLevels(float mic, float caller);
    void startSystemAudio();
    void startMic();
    // What a channel calls when its source ends by itself (the sound server
    // went away): the recording ends there, and what it holds is kept.
    std::function<void()> soundLostHandler();
    void endLostRecording();
    void closeInputs();
    void transcribeEverything();
    void transcribeChannel(int index);
    void finishRun();
    void deleteAudio();

    QString m_localeId;
    CaptureSource m_source;
    std::shared_ptr<MeetingEngine> m_engine;
    std::function<bool()> m_consentGranted;

    State m_state;
    QList<Line> m_lines;
    bool m_systemAudioActive = false;
    std::optional<QDateTime> m_startedAt;
    double m_transcribeProgress = 0;
    QString m_youName;
    QString m_callerName;
    QStringList m_nameHints;
    float m_micLevel = 0;
    float m_callerLevel = 0;
    bool m_modelMissing = false;
    bool m_screenRecordingDenied = false;
    std::optional<QString> m_warning;
    double m_accumulated = 0;
    std::optional<QDateTime> m_segmentStart;
    bool m_paused = false;
    QStringList m_keptAudioFiles;

    std::unique_ptr<Recording> m_recording;
};
