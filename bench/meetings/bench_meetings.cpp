// Transcription speed against the length of the audio, and the recorder's
// processor time while it records.
#include "meetings/CaptureMeetingEngine.h"
#include "meetings/MeetingRecorder.h"
#include "meetings/MeetingTranscriber.h"
#include "meetings/WavAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

const QStringList sentences{
    u"Shall we start with the budget for the new website?"_s,
    u"Please send the invoice to the client on Monday morning."_s,
    u"I will write the report tomorrow afternoon."_s,
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// About `seconds` of the sentences spoken in turn, a second of silence after each.
PcmAudio meeting(double seconds)
{
    QList<PcmAudio> spoken;
    for (const QString& sentence : sentences) {
        const QString path = folder().filePath(u"sentence.wav"_s);
        QProcess::execute(u"espeak-ng"_s,
                          {u"-v"_s, u"en-us+klatt3"_s, u"-s"_s, u"150"_s, u"-w"_s, path, sentence});
        QString error;
        spoken.append(WavAudio::read(path, error).value_or(PcmAudio{}));
        spoken.last().samples.resize(spoken.last().samples.size() + recognitionRate, 0);
    }
    PcmAudio all;
    for (int index = 0; all.seconds() < seconds; ++index) {
        const PcmAudio& part = spoken.at(index % spoken.size());
        all.samples.insert(all.samples.end(), part.samples.begin(), part.samples.end());
    }
    return all;
}

// `audio` as a 48 kHz stereo float WAV file, the format a sound server hands out.
QString deviceFormatFile(const PcmAudio& audio)
{
    const QString path = folder().filePath(u"device.wav"_s);
    const qint64 frames = qint64(audio.samples.size()) * 3;
    QByteArray data(frames * 8, '\0');
    char* out = data.data();
    for (qint64 frame = 0; frame < frames; ++frame) {
        const float value = float(audio.samples[size_t(frame / 3)]) / 32768.0f;
        qToLittleEndian<float>(value, out);
        qToLittleEndian<float>(value, out + 4);
        out += 8;
    }
    QByteArray header(44, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<std::uint32_t>(std::uint32_t(36 + data.size()), h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<std::uint32_t>(16, h + 16);
    qToLittleEndian<std::uint16_t>(3, h + 20); // floating point
    qToLittleEndian<std::uint16_t>(2, h + 22);
    qToLittleEndian<std::uint32_t>(48000, h + 24);
    qToLittleEndian<std::uint32_t>(48000 * 8, h + 28);
    qToLittleEndian<std::uint16_t>(8, h + 32);
    qToLittleEndian<std::uint16_t>(32, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<std::uint32_t>(std::uint32_t(data.size()), h + 40);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(header + data);
    return path;
}

double processSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// A one-minute meeting transcribed on one thread. "realtime" is the audio
// seconds transcribed per second: above 1 is faster than real time.
void transcribeMeeting(benchmark::State& state)
{
    const PcmAudio audio = meeting(60);
    const QString path = folder().filePath(u"meeting.wav"_s);
    WavAudio::write(path, audio);
    for (auto _ : state)
        benchmark::DoNotOptimize(MeetingTranscriber::transcribeLegacy(path, u"en-US"_s, {}));
    state.counters["realtime"] =
        benchmark::Counter(audio.seconds() * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Two minutes of both channels recorded from the sound server's format into
// the recognition files. "core_share" is the processor time spent per second
// of audio: the share of one core the recorder takes while it records.
void recordMeeting(benchmark::State& state)
{
    const QString path = deviceFormatFile(meeting(120));
    const double audioSeconds = MeetingTranscriber::audioDuration(path);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder().path()));
    double busy = 0;
    for (auto _ : state) {
        QList<FileCaptureInput*> inputs;
        const auto fed = [&inputs, &path]() -> std::unique_ptr<CaptureInput> {
            auto input = std::make_unique<FileCaptureInput>(path);
            inputs.append(input.get());
            return input;
        };
        MeetingRecorder recorder(
            u"en-US"_s, CaptureSource::both,
            std::make_shared<CaptureMeetingEngine>(CaptureMeetingEngine::Inputs{fed, fed}));
        recorder.setConsentCheck([] { return true; });
        const double before = processSeconds();
        recorder.start();
        while (!std::all_of(inputs.begin(), inputs.end(),
                            [](const FileCaptureInput* input) { return input->atEnd(); }))
            QCoreApplication::processEvents();
        recorder.stop();
        busy += processSeconds() - before;
    }
    state.counters["core_share"] = busy / (audioSeconds * double(state.iterations()));
}

} // namespace

BENCHMARK(transcribeMeeting)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(recordMeeting)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
