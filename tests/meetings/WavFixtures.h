#pragma once

#include "meetings/WavAudio.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <optional>

// Small WAV files made byte by byte, malformed ones included.
namespace WavFixtures {

// 16 kHz mono 16-bit PCM without samples, changed field by field:
// Shape().withBits(24).withSamples(bytes).
struct Shape
{
    std::uint32_t rate = 16000;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t formatSize = 16;         // as the format chunk declares it
    std::optional<std::uint32_t> dataSize; // as the data chunk declares it; the samples' size when none
    QByteArray chunkBeforeData;            // a whole chunk, its id and size included
    QByteArray samples;

    Shape withRate(std::uint32_t value) const { return changed(&Shape::rate, value); }
    Shape withChannels(std::uint16_t value) const { return changed(&Shape::channels, value); }
    Shape withBits(std::uint16_t value) const { return changed(&Shape::bits, value); }
    Shape withFormatSize(std::uint32_t value) const { return changed(&Shape::formatSize, value); }
    Shape withDataSize(std::uint32_t value) const
    {
        return changed(&Shape::dataSize, std::optional<std::uint32_t>(value));
    }
    Shape withSamples(QByteArray value) const { return changed(&Shape::samples, std::move(value)); }
    Shape withChunkBeforeData(QByteArray value) const
    {
        return changed(&Shape::chunkBeforeData, std::move(value));
    }

private:
    template <typename T>
    Shape changed(T Shape::*field, T value) const
    {
        Shape copy = *this;
        copy.*field = std::move(value);
        return copy;
    }
};

inline QByteArray bytes(const Shape& shape)
{
    QByteArray out("RIFF\0\0\0\0WAVEfmt ", 16);
    const auto put32 = [&out](std::uint32_t value) {
        char raw[4];
        qToLittleEndian(value, raw);
        out.append(raw, 4);
    };
    const auto put16 = [&out](std::uint16_t value) {
        char raw[2];
        qToLittleEndian(value, raw);
        out.append(raw, 2);
    };
    put32(shape.formatSize);
    put16(1);
    put16(shape.channels);
    put32(shape.rate);
    put32(shape.rate * shape.channels * (shape.bits / 8));
    put16(std::uint16_t(shape.channels * (shape.bits / 8)));
    put16(shape.bits);
    out.append(shape.chunkBeforeData);
    out.append("data", 4);
    put32(shape.dataSize.value_or(std::uint32_t(shape.samples.size())));
    out.append(shape.samples);
    qToLittleEndian(std::uint32_t(out.size() - 8), out.data() + 4);
    return out;
}

// 16 kHz mono audio as 16-bit or as packed 24-bit samples (the 16 bits on top).
inline QByteArray samples(const PcmAudio& audio, int bits)
{
    QByteArray out;
    for (const std::int16_t sample : audio.samples) {
        char raw[2];
        qToLittleEndian(sample, raw);
        if (bits == 24)
            out.append('\0');
        out.append(raw, 2);
    }
    return out;
}

} // namespace WavFixtures
