#pragma once

#include "meetings/WavAudio.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// One recording's audio file: captured buffers of any format, converted to
// the recogniser's 16 kHz mono, written as WAV. The file is created with the
// first buffer that reaches it; buffers that arrive while paused are
// dropped, so the file holds only the unpaused audio.
class AudioFileSink
{
public:
    explicit AudioFileSink(QString path);
    ~AudioFileSink();
    AudioFileSink(const AudioFileSink&) = delete;
    AudioFileSink& operator=(const AudioFileSink&) = delete;

    const QString& path() const { return m_path; }
    bool wroteAnything() const { return m_wroteAnything; }

    void setPaused(bool paused);
    // Writes one buffer of `format`; a buffer that cannot be written is lost.
    void write(const QByteArray& pcm, const QAudioFormat& format);
    // Finishes the file; later writes are dropped.
    void close();

private:
    QString m_path;
    QFile m_file;
    std::optional<MonoResampler> m_resampler;
    QAudioFormat m_format;
    qint64 m_samplesWritten = 0;
    bool m_paused = false;
    bool m_closed = false;
    bool m_wroteAnything = false;
};
