#pragma once

#include "meetings/TranscriptSegment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// One channel of a recording: captures its source (the microphone or the
// computer's own sound) into a WAV file at the recogniser's format. Main
// thread only.
class RecordingChannel
{
public:
    virtual ~RecordingChannel() = default;

    // Starts capturing. `onLevel` receives each buffer's loudness, 0 to 1, on
    // the main thread; `onLost` is called there once when the source ends by
    // itself (the sound server went away, the device was removed), after
    // which nothing more is captured. False, with a sentence for the user in
    // `error`, when the source cannot start.
    virtual bool start(std::function<void(float)> onLevel, std::function<void()> onLost, QString& error) = 0;
    // While paused, captured audio is left out of the file.
    virtual void setPaused(bool paused) = 0;
    // Ends the capture; the file stays open until `close`.
    virtual void stopCapture() = 0;
    // Finishes the file.
    virtual void close() = 0;
};

// What a transcription of one file gave: its segments, or why it failed.
struct TranscriptionOutcome
{
    QList<TranscriptSegment> segments;
    std::optional<QString> failure;
};

// The sound and speech engines of the meeting recorder (Qt Multimedia and
// the on-device recogniser). The speech module makes the desktop's; the
// recorder opens that module when it first records.
class MeetingEngine
{
public:
    virtual ~MeetingEngine() = default;

    // A channel recording the microphone, or the computer's sound, into the
    // file at `path`; none when this computer has no such source.
    virtual std::unique_ptr<RecordingChannel> microphone(const QString& path) = 0;
    virtual std::unique_ptr<RecordingChannel> systemAudio(const QString& path) = 0;

    // The length in seconds of the audio file at `path`, 0 when it cannot be read.
    virtual double audioDuration(const QString& path) = 0;
    // The file's segments spoken in `localeId`, told the names in `hints`.
    // Blocks: callers run it off the main thread. `onProgress` receives the
    // share done, 0 to 1, on the recognising thread.
    virtual TranscriptionOutcome transcribe(const QString& path, const QString& localeId,
                                            const QStringList& hints,
                                            const std::function<void(double)>& onProgress,
                                            std::stop_token stop) = 0;

    // The "--transcribe-test" mode with the process's `arguments`; answers its exit code.
    virtual int runSelfTest(const QStringList& arguments) = 0;

    // The speech module's engine, or none with the reason in `error`.
    static std::shared_ptr<MeetingEngine> fromModule(QString& error);
    // Runs the "--transcribe-test" mode through the speech module; when the
    // module cannot be opened, says why on standard error and answers 4,
    // the code of a failed transcription.
    static int runSelfTestFromModule(const QStringList& arguments);
};

// The speech module's entry: a new engine, owned by the caller.
using MakeMeetingEngine = MeetingEngine* (*)();
inline constexpr char speechModuleName[] = "vornelo-speech";
inline constexpr char speechModuleEntry[] = "vornelo_make_meeting_engine";
