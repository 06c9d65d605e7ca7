/*
 * Feeds audio to the recorder as signals, either from a sound device or from a WAV file. A device
 * source hands on whatever has arrived each time its stream reports data, and tells of a loss when
 * the stream stops with an error. A file source loads all its samples at start and lets a timer
 * cut them into buffers. Both are silent until start succeeds.
 */
#include "meetings/CaptureInput.h"

#include "meetings/WavAudio.h"
#include "text/TranscriptionTexts.h"

#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype framesPerBuffer = 4096;

// The monitor source of the default output, else any monitor source: the
// sound server offers what the computer plays as an input of that name.
QAudioDevice monitorDevice()
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QByteArray defaultMonitor = QMediaDevices::defaultAudioOutput().id() + ".monitor";
    for (const QAudioDevice& input : inputs)
        if (input.id() == defaultMonitor)
            return input;
    // Reached when the default output has no monitor in the list; the first monitor found is
    // taken, whichever output it belongs to.
    for (const QAudioDevice& input : inputs)
        if (input.id().endsWith(".monitor"))
            return input;
    return {};
}

// The device's format, asking for the recogniser's when the device takes it.
QAudioFormat captureFormat(const QAudioDevice& device)
{
    QAudioFormat wanted;
    wanted.setSampleRate(recognitionRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    // The preferred format may have another rate or several channels, so listeners must go by the
    // format sent with each buffer.
    return device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
}

} // namespace

DeviceCaptureInput::DeviceCaptureInput(QAudioDevice device, QString missingError, QObject* parent)
    : CaptureInput(parent), m_device(std::move(device)), m_missingError(std::move(missingError))
{}

DeviceCaptureInput::~DeviceCaptureInput()
{
    stop();
}

std::unique_ptr<CaptureInput> DeviceCaptureInput::microphone()
{
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    // A monitor is the computer's own sound, never the microphone.
    if (device.id().endsWith(".monitor"))
        device = {};
    return std::make_unique<DeviceCaptureInput>(device, transcriptionText(u"noMicrophone"_s));
}

std::unique_ptr<CaptureInput> DeviceCaptureInput::systemAudio()
{
    return std::make_unique<DeviceCaptureInput>(monitorDevice(), transcriptionText(u"noSystemAudio"_s));
}

bool DeviceCaptureInput::start(QString& error)
{
    if (m_device.isNull()) {
        error = m_missingError;
        return false;
    }
    const QAudioFormat format = captureFormat(m_device);
    m_source = new QAudioSource(m_device, format, this);
    // The size is in bytes: 4096 frames of 16-bit mono at 2 bytes each make 8192.
    m_source->setBufferSize(int(framesPerBuffer * format.bytesPerFrame()));
    m_io = m_source->start();
    // The signals are connected only after this check, so a failed start is answered by the return
    // value and never by lost().
    if (!m_io || m_source->error() != QAudio::NoError) {
        error = transcriptionText(u"deviceFailed"_s);
        delete m_source;
        m_source = nullptr;
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, &DeviceCaptureInput::readAvailable);
    connect(m_source, &QAudioSource::stateChanged, this, &DeviceCaptureInput::followState);
    return true;
}

void DeviceCaptureInput::followState()
{
    // Only a stop that carries an error is a loss; going idle, or stopping without an error, is
    // not.
    if (!m_source || m_source->state() != QAudio::StoppedState || m_source->error() == QAudio::NoError)
        return;
    // Inside the source's own signal: it goes once that has returned.
    QAudioSource* ended = std::exchange(m_source, nullptr);
    // Cut off now, because the object lives until the event loop deletes it and could otherwise
    // signal here again. With m_source already null, a later stop() has nothing to do.
    ended->disconnect(this);
    ended->deleteLater();
    emit lost();
}

void DeviceCaptureInput::stop()
{
    if (!m_source)
        return;
    m_source->stop();
    delete m_source;
    m_source = nullptr;
}

void DeviceCaptureInput::readAvailable()
{
    if (!m_io || !m_source)
        return;
    const QByteArray pcm = m_io->readAll();
    if (!pcm.isEmpty())
        emit captured(pcm, m_source->format());
}

FileCaptureInput::FileCaptureInput(QString path, QObject* parent)
    : CaptureInput(parent), m_path(std::move(path))
{}

FileCaptureInput::~FileCaptureInput() = default;

bool FileCaptureInput::start(QString& error)
{
    const std::optional<WavAudio::Header> header = WavAudio::readHeader(m_path, &error);
    QFile file(m_path);
    // The tests run in this order because the offset comes from the header. Without a header the
    // file is not opened, and the error is the one readHeader gave.
    if (!header || !file.open(QIODevice::ReadOnly) || !file.seek(header->dataOffset)) {
        if (error.isEmpty())
            error = file.errorString();
        return false;
    }
    m_format = header->format;
    m_pcm = WavAudio::unpacked(*header, file.read(header->frames * header->frameBytes()));
    m_offset = 0;
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &FileCaptureInput::feedNext);
    }
    // An interval of 0 fires once per event loop turn, so the first buffer comes after start has
    // returned and the caller can still connect.
    m_timer->start(0);
    return true;
}

void FileCaptureInput::stop()
{
    if (m_timer)
        m_timer->stop();
}

void FileCaptureInput::feedNext()
{
    const qsizetype bytes = framesPerBuffer * m_format.bytesPerFrame();
    const QByteArray buffer = m_pcm.mid(m_offset, bytes);
    // Moves by what was cut, not by the full size: 10000 frames go out as 4096, 4096 and 1808, and
    // the third call also emits finished. A file without samples emits finished alone.
    m_offset += buffer.size();
    if (!buffer.isEmpty())
        emit captured(buffer, m_format);
    if (atEnd()) {
        m_timer->stop();
        emit finished();
    }
}

#include "moc_CaptureInput.cpp"
