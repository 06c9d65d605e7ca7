#include "meetings/CaptureMeetingEngine.h"

#include "meetings/AudioFileSink.h"
#include "meetings/MeetingTranscriber.h"
#include "meetings/PulseMonitorInput.h"
#include "meetings/TranscribeSelfTest.h"
#include "meetings/WavAudio.h"

namespace {

// One capture input written to its file.
class CaptureChannel : public RecordingChannel
{
public:
    CaptureChannel(std::unique_ptr<CaptureInput> input, const QString& path)
        : m_sink(path), m_input(std::move(input))
    {}

    bool start(std::function<void(float)> onLevel, QString& error) override
    {
        if (!m_input->start(error))
            return false;
        m_captured = QObject::connect(m_input.get(), &CaptureInput::captured, m_input.get(),
                                      [this, onLevel](const QByteArray& pcm, const QAudioFormat& format) {
                                          m_sink.write(pcm, format);
                                          if (onLevel)
                                              onLevel(rmsLevel(WavAudio::firstChannel(pcm, format)));
                                      });
        return true;
    }

    void setPaused(bool paused) override { m_sink.setPaused(paused); }

    void stopCapture() override
    {
        if (!m_input)
            return;
        QObject::disconnect(m_captured);
        m_input->stop();
        m_input.reset();
    }

    void close() override { m_sink.close(); }

private:
    AudioFileSink m_sink;
    // After the sink: the input and its connection go first.
    std::unique_ptr<CaptureInput> m_input;
    QMetaObject::Connection m_captured;
};

std::unique_ptr<RecordingChannel> channel(const std::function<std::unique_ptr<CaptureInput>()>& make,
                                          const QString& path)
{
    std::unique_ptr<CaptureInput> input = make ? make() : nullptr;
    if (!input)
        return nullptr;
    return std::make_unique<CaptureChannel>(std::move(input), path);
}

// What the computer plays: the monitor of the default output as the sound
// server itself offers it, else (no PulseAudio server answering) a monitor in
// Qt's list of inputs.
std::unique_ptr<CaptureInput> computerSound()
{
    if (std::unique_ptr<PulseMonitorInput> monitor = PulseMonitorInput::connected())
        return monitor;
    return DeviceCaptureInput::systemAudio();
}

} // namespace

CaptureMeetingEngine::Inputs CaptureMeetingEngine::Inputs::desktop()
{
    return {&DeviceCaptureInput::microphone, &computerSound};
}

CaptureMeetingEngine::CaptureMeetingEngine(Inputs inputs) : m_inputs(std::move(inputs)) {}

std::unique_ptr<RecordingChannel> CaptureMeetingEngine::microphone(const QString& path)
{
    return channel(m_inputs.microphone, path);
}

std::unique_ptr<RecordingChannel> CaptureMeetingEngine::systemAudio(const QString& path)
{
    return channel(m_inputs.systemAudio, path);
}

double CaptureMeetingEngine::audioDuration(const QString& path)
{
    return MeetingTranscriber::audioDuration(path);
}

TranscriptionOutcome CaptureMeetingEngine::transcribe(const QString& path, const QString& localeId,
                                                      const QStringList& hints,
                                                      const std::function<void(double)>& onProgress,
                                                      std::stop_token stop)
{
    try {
        return {MeetingTranscriber::transcribeLegacy(path, localeId, hints, onProgress, stop), {}};
    } catch (const TranscriptionError& error) {
        return {{}, error.description()};
    }
}

int CaptureMeetingEngine::runSelfTest(const QStringList& arguments)
{
    return TranscribeSelfTest::run(arguments);
}
