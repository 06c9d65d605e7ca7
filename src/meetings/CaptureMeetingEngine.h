#pragma once

#include "meetings/CaptureInput.h"
#include "meetings/MeetingEngine.h"

#include <functional>
#include <memory>

// The meeting recorder's engine over capture inputs and the classic
// recogniser: each channel's input is written to its file through an
// AudioFileSink, and files are transcribed by MeetingTranscriber.
class CaptureMeetingEngine : public MeetingEngine
{
public:
    // Makes the capture inputs of one recording; an empty maker or one that
    // answers nothing means the source is missing.
    struct Inputs
    {
        std::function<std::unique_ptr<CaptureInput>()> microphone;
        std::function<std::unique_ptr<CaptureInput>()> systemAudio;

        // The desktop's default microphone and its sound server's monitor.
        static Inputs desktop();
    };

    explicit CaptureMeetingEngine(Inputs inputs = Inputs::desktop());

    std::unique_ptr<RecordingChannel> microphone(const QString& path) override;
    std::unique_ptr<RecordingChannel> systemAudio(const QString& path) override;
    double audioDuration(const QString& path) override;
    TranscriptionOutcome transcribe(const QString& path, const QString& localeId, const QStringList& hints,
                                    const std::function<void(double)>& onProgress,
                                    std::stop_token stop) override;
    int runSelfTest(const QStringList& arguments) override;

private:
    Inputs m_inputs;
};
