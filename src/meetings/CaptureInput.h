#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAudioSource;
class QIODevice;
class QTimer;

// One source of captured audio for the recorder: the microphone, the
// computer's own sound, or (in tests and benchmarks) a fed file.
class CaptureInput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts capturing. False, with `error` set to a sentence for the user,
    // when the source cannot start.
    virtual bool start(QString& error) = 0;
    virtual void stop() = 0;

signals:
    // One buffer of interleaved samples in `format`, on the main thread.
    void captured(const QByteArray& pcm, const QAudioFormat& format);
    // The source ended while capturing (the sound server went away, the
    // device was removed); nothing more is captured.
    void lost();
};

// Captures from an audio input device of the desktop's sound server.
class DeviceCaptureInput : public CaptureInput
{
    Q_OBJECT

public:
    // `missingError` is what start answers when `device` is null.
    DeviceCaptureInput(QAudioDevice device, QString missingError, QObject* parent = nullptr);
    ~DeviceCaptureInput() override;

    // The default microphone; fails to start when the computer has none.
    static std::unique_ptr<CaptureInput> microphone();
    // The monitor of the default output among Qt's inputs: what the computer
    // plays. Fails to start when the list holds no monitor, as it never does
    // for a PulseAudio server (PulseInput asks one itself).
    static std::unique_ptr<CaptureInput> systemAudio();

    bool start(QString& error) override;
    void stop() override;

private:
    void readAvailable();
    void followState();

    QAudioDevice m_device;
    QString m_missingError;
    QAudioSource* m_source = nullptr;
    QPointer<QIODevice> m_io;
};

// Plays the samples of a WAV file into the recorder as if captured, one
// buffer of 4096 frames per event loop turn, as fast as the loop runs.
class FileCaptureInput : public CaptureInput
{
    Q_OBJECT

public:
    explicit FileCaptureInput(QString path, QObject* parent = nullptr);
    ~FileCaptureInput() override;

    bool start(QString& error) override;
    void stop() override;
    bool atEnd() const { return m_offset >= m_pcm.size(); }

signals:
    void finished();

private:
    void feedNext();

    QString m_path;
    QByteArray m_pcm;
    QAudioFormat m_format;
    qsizetype m_offset = 0;
    QTimer* m_timer = nullptr;
};
