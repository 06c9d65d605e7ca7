#include "meetings/WavAudio.h"

#include "text/TranscriptionTexts.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t formatExtensible = 0xFFFE;

// Programs that write a WAV stream before they know its length (espeak-ng
// --stdout among them) put one of these in the data chunk's size: the
// samples then run to the end of the file.
constexpr qint64 smallestStreamingSize = 0x7ffff000;

template <typename T>
T little(const char* bytes)
{
    return qFromLittleEndian<T>(bytes);
}

QAudioFormat::SampleFormat sampleFormatFor(std::uint16_t code, int bits)
{
    if (code == formatFloat && bits == 32)
        return QAudioFormat::Float;
    if (code != formatPcm)
        return QAudioFormat::Unknown;
    switch (bits) {
    case 8:
        return QAudioFormat::UInt8;
    case 16:
        return QAudioFormat::Int16;
    case 24: // widened to 32 bits as it is read
    case 32:
        return QAudioFormat::Int32;
    default:
        return QAudioFormat::Unknown;
    }
}

// One sample of `format` at `bytes` as a float from -1 to 1.
float sampleAt(const char* bytes, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return (float(static_cast<unsigned char>(*bytes)) - 128.0f) / 128.0f;
    case QAudioFormat::Int16:
        return float(little<std::int16_t>(bytes)) / 32768.0f;
    case QAudioFormat::Int32:
        return float(double(little<std::int32_t>(bytes)) / 2147483648.0);
    case QAudioFormat::Float: {
        const std::uint32_t raw = little<std::uint32_t>(bytes);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return std::isfinite(value) ? value : 0.0f;
    }
    default:
        return 0.0f;
    }
}

// The mean of one frame's channels.
float frameAt(const char* frame, const QAudioFormat& format)
{
    const int channels = format.channelCount();
    const int width = format.bytesPerSample();
    float sum = 0;
    for (int channel = 0; channel < channels; ++channel)
        sum += sampleAt(frame + channel * width, format.sampleFormat());
    return sum / float(channels);
}

std::int16_t toInt16(float value)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// Packed 24-bit samples as 32-bit ones, the low byte zero.
QByteArray widened24(const QByteArray& packed)
{
    const qsizetype count = packed.size() / 3;
    QByteArray wide(count * 4, '\0');
    for (qsizetype index = 0; index < count; ++index) {
        wide[index * 4 + 1] = packed[index * 3];
        wide[index * 4 + 2] = packed[index * 3 + 1];
        wide[index * 4 + 3] = packed[index * 3 + 2];
    }
    return wide;
}

bool usable(const QAudioFormat& format)
{
    return format.sampleFormat() != QAudioFormat::Unknown && format.channelCount() > 0 &&
           format.sampleRate() > 0;
}

} // namespace

namespace WavAudio {

std::optional<Header> readHeader(const QString& path, QString* error)
{
    const auto fail = [error](const QString& key) -> std::optional<Header> {
        if (error)
            *error = transcriptionText(key);
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return fail(u"wavNotWav"_s);

    std::optional<Header> header;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const QByteArray id = chunk.left(4);
        const qint64 size = little<std::uint32_t>(chunk.constData() + 4);
        const qint64 remaining = file.size() - file.pos();
        const bool streamedSamples = id == "data" && size >= smallestStreamingSize;
        if (size > remaining && !streamedSamples)
            return fail(u"wavChunkTooLarge"_s);
        if (id == "fmt ") {
            if (size < 16)
                return fail(u"wavBrokenFormat"_s);
            const QByteArray body = file.read(size);
            if (body.size() < size)
                return fail(u"wavBrokenFormat"_s);
            std::uint16_t code = little<std::uint16_t>(body.constData());
            const int channels = little<std::uint16_t>(body.constData() + 2);
            const qint64 rate = little<std::uint32_t>(body.constData() + 4);
            const int blockAlign = little<std::uint16_t>(body.constData() + 12);
            const int bits = little<std::uint16_t>(body.constData() + 14);
            if (code == formatExtensible && body.size() >= 26)
                code = little<std::uint16_t>(body.constData() + 24);
            if (rate < lowestRate || rate > highestRate)
                return fail(u"wavImplausibleRate"_s);
            if (channels < 1 || channels > mostChannels)
                return fail(u"wavImplausibleChannels"_s);
            const QAudioFormat::SampleFormat sampleFormat = sampleFormatFor(code, bits);
            if (sampleFormat == QAudioFormat::Unknown)
                return fail(u"wavUnsupportedFormat"_s);
            if (blockAlign != channels * (bits / 8))
                return fail(u"wavBrokenFormat"_s);
            Header read;
            read.format.setSampleRate(int(rate));
            read.format.setChannelCount(channels);
            read.format.setSampleFormat(sampleFormat);
            read.sampleBytes = bits / 8;
            header = read;
            if (size % 2)
                file.skip(1);
        } else if (id == "data") {
            if (!header)
                return fail(u"wavNoFormat"_s);
            header->frames = std::min(size, remaining) / header->frameBytes();
            header->dataOffset = file.pos();
            return header;
        } else if (const qint64 padded = size + size % 2; file.skip(padded) != padded) {
            break;
        }
    }
    return fail(u"wavNoSamples"_s);
}

QByteArray unpacked(const Header& header, QByteArray stored)
{
    return header.sampleBytes == 3 ? widened24(stored) : stored;
}

std::optional<PcmAudio> read(const QString& path, QString& error)
{
    const std::optional<Header> header = readHeader(path, &error);
    if (!header)
        return std::nullopt;
    return readFrames(path, *header, 0, header->frames, error);
}

std::optional<PcmAudio> readFrames(const QString& path, const Header& header, qint64 firstFrame, qint64 count,
                                   QString& error)
{
    firstFrame = std::clamp<qint64>(firstFrame, 0, header.frames);
    count = std::clamp<qint64>(count, 0, header.frames - firstFrame);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(header.dataOffset + firstFrame * header.frameBytes())) {
        error = file.errorString();
        return std::nullopt;
    }
    MonoResampler resampler(header.format);
    PcmAudio audio;
    audio.samples.reserve(size_t(double(count) * recognitionRate / header.format.sampleRate()) + 1);
    // About a second at a time: memory follows the output, never the header's claims.
    const qint64 pieceFrames = header.format.sampleRate();
    for (qint64 done = 0; done < count;) {
        const qint64 frames = std::min(pieceFrames, count - done);
        QByteArray stored = file.read(frames * header.frameBytes());
        if (stored.size() < frames * header.frameBytes()) {
            error = transcriptionText(u"wavCut"_s);
            return std::nullopt;
        }
        const std::vector<std::int16_t> converted = resampler.convert(unpacked(header, std::move(stored)));
        audio.samples.insert(audio.samples.end(), converted.begin(), converted.end());
        done += frames;
    }
    return audio;
}

QByteArray recognitionHeader(qint64 samples)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples * 2);
    QByteArray header(44, '\0');
    char* out = header.data();
    std::memcpy(out, "RIFF", 4);
    qToLittleEndian<std::uint32_t>(36 + dataBytes, out + 4);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    qToLittleEndian<std::uint32_t>(16, out + 16);
    qToLittleEndian<std::uint16_t>(formatPcm, out + 20);
    qToLittleEndian<std::uint16_t>(1, out + 22);
    qToLittleEndian<std::uint32_t>(recognitionRate, out + 24);
    qToLittleEndian<std::uint32_t>(recognitionRate * 2, out + 28);
    qToLittleEndian<std::uint16_t>(2, out + 32);
    qToLittleEndian<std::uint16_t>(16, out + 34);
    std::memcpy(out + 36, "data", 4);
    qToLittleEndian<std::uint32_t>(dataBytes, out + 40);
    return header;
}

bool write(const QString& path, const PcmAudio& audio)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray data(qsizetype(audio.samples.size() * 2), '\0');
    for (size_t index = 0; index < audio.samples.size(); ++index)
        qToLittleEndian<std::int16_t>(audio.samples[index], data.data() + index * 2);
    return file.write(recognitionHeader(qint64(audio.samples.size()))) == 44 &&
           file.write(data) == data.size();
}

std::vector<float> firstChannel(const QByteArray& pcm, const QAudioFormat& format)
{
    std::vector<float> samples;
    if (!usable(format))
        return samples;
    const int frameBytes = format.bytesPerFrame();
    const qsizetype frames = pcm.size() / frameBytes;
    samples.reserve(size_t(frames));
    for (qsizetype frame = 0; frame < frames; ++frame)
        samples.push_back(sampleAt(pcm.constData() + frame * frameBytes, format.sampleFormat()));
    return samples;
}

} // namespace WavAudio

MonoResampler::MonoResampler(const QAudioFormat& format)
    : m_format(format), m_step(format.sampleRate() > 0 ? double(format.sampleRate()) / recognitionRate : 1.0)
{}

std::vector<std::int16_t> MonoResampler::convert(const QByteArray& pcm)
{
    std::vector<std::int16_t> out;
    if (!usable(m_format))
        return out;
    const int frameBytes = m_format.bytesPerFrame();
    const qsizetype frames = pcm.size() / frameBytes;
    if (frames == 0)
        return out;
    const auto frame = [&](qsizetype index) {
        return index < 0 ? m_previous : frameAt(pcm.constData() + index * frameBytes, m_format);
    };
    out.reserve(size_t(double(frames) / m_step) + 1);
    // Linear interpolation between the two frames around each output instant;
    // position -1 is the last frame of the previous buffer.
    while (m_position <= double(frames - 1)) {
        const auto before = static_cast<qsizetype>(std::floor(m_position));
        const double fraction = m_position - double(before);
        const float value = fraction == 0.0
                                ? frame(before)
                                : float((1.0 - fraction) * frame(before) + fraction * frame(before + 1));
        out.push_back(toInt16(value));
        m_position += m_step;
    }
    m_previous = frame(frames - 1);
    m_position -= double(frames);
    return out;
}

float rmsLevel(std::span<const float> samples)
{
    if (samples.empty())
        return 0.0f;
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return float(std::clamp(std::sqrt(sum / double(samples.size())) * 12.0, 0.0, 1.0));
}
