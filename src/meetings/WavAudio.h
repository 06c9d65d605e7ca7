#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The rate and layout the recogniser listens to: 16 kHz, one channel, 16 bit.
inline constexpr int recognitionRate = 16000;

// Audio in the recogniser's layout.
struct PcmAudio
{
    std::vector<std::int16_t> samples;

    double seconds() const { return double(samples.size()) / recognitionRate; }
};

// Reading and writing WAV files (PCM of 8, 16, 24 or 32 bit, or 32-bit float).
namespace WavAudio {

// The rates a recording can plausibly have; a header naming another rate is
// refused rather than resampled into a flood of samples.
inline constexpr int lowestRate = 4000;
inline constexpr int highestRate = 384000;
inline constexpr int mostChannels = 32;

// The format and sample count in a WAV file's header; none when the file is
// missing or is no WAV file this reader understands. The header is checked
// against the file: a chunk larger than what follows it, an implausible
// rate or channel count, or a frame size that does not fit the format is
// refused before anything is read. A data chunk of a stream's placeholder
// size (0x7ffff000 or more) holds the samples to the end of the file.
// 24-bit samples read as `Int32` with `sampleBytes` 3.
struct Header
{
    QAudioFormat format;
    int sampleBytes = 0; // as stored in the file
    qint64 frames = 0;
    qint64 dataOffset = 0;

    int frameBytes() const { return sampleBytes * format.channelCount(); }
};
std::optional<Header> readHeader(const QString& path, QString* error = nullptr);

// Samples as stored after `header` in the header's `format` (24-bit ones
// widened to 32 bits).
QByteArray unpacked(const Header& header, QByteArray stored);

// The whole file in the recogniser's layout, read piece by piece; none with
// `error` set when it cannot be read.
std::optional<PcmAudio> read(const QString& path, QString& error);

// `count` frames from `firstFrame` of the file at `path`, whose header is
// `header`, in the recogniser's layout (both limited to the frames there are).
std::optional<PcmAudio> readFrames(const QString& path, const Header& header, qint64 firstFrame, qint64 count,
                                   QString& error);

// The WAV header of 16 kHz mono 16-bit audio of `samples` samples.
QByteArray recognitionHeader(qint64 samples);

// Writes `audio` to `path` as a 16 kHz mono WAV file.
bool write(const QString& path, const PcmAudio& audio);

// The first channel of `pcm` in `format` as floats from -1 to 1; empty for a
// sample format this reader does not know.
std::vector<float> firstChannel(const QByteArray& pcm, const QAudioFormat& format);

} // namespace WavAudio

// Mixes interleaved audio down to one channel and converts its rate to
// 16 kHz, keeping its position between buffers so a stream converts
// seamlessly.
class MonoResampler
{
public:
    explicit MonoResampler(const QAudioFormat& format);

    // The 16 kHz samples of `pcm`, which is in the format given at creation.
    std::vector<std::int16_t> convert(const QByteArray& pcm);

private:
    QAudioFormat m_format;
    double m_step;
    double m_position = 0; // in input frames, relative to the next buffer's first frame
    float m_previous = 0;  // the last frame of the previous buffer
};

// The level meter's value of one buffer's first channel: its root mean
// square times 12, limited to 0 to 1.
float rmsLevel(std::span<const float> samples);
