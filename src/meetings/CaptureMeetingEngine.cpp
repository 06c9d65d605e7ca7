#include "meetings/CaptureMeetingEngine.h"

#include "meetings/AudioFileSink.h"
#include "meetings/MeetingTranscriber.h"
#include "meetings/PulseInput.h"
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

    bool start(std::function<void(float)> onLevel, std::function<void()> onLost, QString& error) override
    {
        if (!m_input->start(error))
            return false;
        m_captured = QObject::connect(m_input.get(), &CaptureInput::captured, m_input.get(),
                                      [this, onLevel](const QByteArray& pcm, const QAudioFormat& format) {
                                          m_sink.write(pcm, format);
                                          if (onLevel)
                                              onLevel(rmsLevel(WavAudio::firstChannel(pcm, format)));
                                      });
        m_lost = QObject::connect(m_input.get(), &CaptureInput::lost, m_input.get(), [onLost] {
            if (onLost)
                onLost();
        });
        return true;
    }

    void setPaused(bool paused) override { m_sink.setPaused(paused); }

    void stopCapture() override
    {
        if (!m_input)
            return;
        QObject::disconnect(m_captured);
        QObject::disconnect(m_lost);
        m_input->stop();
        m_input.reset();
    }

    void close() override { m_sink.close(); }

private:
    AudioFileSink m_sink;
    // After the sink: the input and its connection go first.
    std::unique_ptr<CaptureInput> m_input;
    QMetaObject::Connection m_captured;
    QMetaObject::Connection m_lost;
};

std::unique_ptr<RecordingChannel> channel(const std::function<std::unique_ptr<CaptureInput>()>& make,
                                          const QString& path)
{
    std::unique_ptr<CaptureInput> input = make ? make() : nullptr;
    if (!input)
        return nullptr;
    return std::make_unique<CaptureChannel>(std::move(input), path);
}

// The microphone and what the computer plays (the monitor of the default
// output) as the session's sound server itself offers them, through a
// connection of each recording's own; else, with no PulseAudio server
// answering, through Qt's list of devices. Qt keeps one connection to the
// server for the program's life, which serves no more once the server has
// gone and come back.
std::unique_ptr<CaptureInput> desktopMicrophone()
{
    if (std::unique_ptr<PulseInput> input = PulseInput::connected(PulseInput::Source::microphone))
        return input;
    return DeviceCaptureInput::microphone();
}

std::unique_ptr<CaptureInput> computerSound()
{
    if (std::unique_ptr<PulseInput> input = PulseInput::connected(PulseInput::Source::computerSound))
        return input;
    return DeviceCaptureInput::systemAudio();
}

} // namespace

CaptureMeetingEngine::Inputs CaptureMeetingEngine::Inputs::desktop()
{
    return {&desktopMicrophone, &computerSound};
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
