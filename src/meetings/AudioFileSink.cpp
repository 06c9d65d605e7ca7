/*
 * Writes captured buffers to one WAV file. The first buffer that gets past the checks creates the
 * file with a header of length 0; it and later ones are resampled and appended, and close goes
 * back to put the real length in the header.
 */
#include "meetings/AudioFileSink.h"

#include <QtEndian>

AudioFileSink::AudioFileSink(QString path) : m_path(std::move(path)), m_file(m_path) {}

AudioFileSink::~AudioFileSink()
{
    close();
}

void AudioFileSink::setPaused(bool paused)
{
    m_paused = paused;
}

void AudioFileSink::write(const QByteArray& pcm, const QAudioFormat& format)
{
    if (m_paused || m_closed || pcm.isEmpty())
        return;
    if (!m_file.isOpen()) {
        // Only this user may read the recording; an existing file is never reused.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        // The whole 44 bytes or nothing: a file left behind with half a header would make NewOnly
        // refuse the next buffer's attempt.
        if (m_file.write(WavAudio::recognitionHeader(0)) != 44) {
            m_file.close();
            m_file.remove();
            return;
        }
    }
    if (!m_resampler || m_format != format) {
        m_resampler.emplace(format);
        m_format = format;
    }
    const std::vector<std::int16_t> samples = m_resampler->convert(pcm);
    QByteArray data(qsizetype(samples.size() * 2), '\0');
    for (size_t index = 0; index < samples.size(); ++index)
        qToLittleEndian<std::int16_t>(samples[index], data.data() + index * 2);
    if (m_file.write(data) == data.size()) {
        m_samplesWritten += qint64(samples.size());
        m_wroteAnything = true;
    }
}

void AudioFileSink::close()
{
    if (m_closed)
        return;
    // Set even when no file is open, so that a late buffer cannot create one afterwards.
    m_closed = true;
    if (!m_file.isOpen())
        return;
    // The header now tells the length of what was written.
    if (m_file.seek(0))
        m_file.write(WavAudio::recognitionHeader(m_samplesWritten));
    m_file.close();
}
