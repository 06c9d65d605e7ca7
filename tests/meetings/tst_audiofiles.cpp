// Audio conversion to the recogniser's layout, the level meter, and the
// recording file that drops paused audio.
#include "meetings/AudioFileSink.h"
#include "meetings/WavAudio.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat result;
    result.setSampleRate(rate);
    result.setChannelCount(channels);
    result.setSampleFormat(sampleFormat);
    return result;
}

// `seconds` of a 440 Hz tone at half scale in `audioFormat`, every channel alike.
QByteArray tone(const QAudioFormat& audioFormat, double seconds)
{
    const int frames = int(seconds * audioFormat.sampleRate());
    QByteArray pcm(qsizetype(frames) * audioFormat.bytesPerFrame(), '\0');
    char* out = pcm.data();
    for (int frame = 0; frame < frames; ++frame) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * 440 * frame / audioFormat.sampleRate());
        for (int channel = 0; channel < audioFormat.channelCount(); ++channel) {
            if (audioFormat.sampleFormat() == QAudioFormat::Float)
                qToLittleEndian<float>(float(value), out);
            else
                qToLittleEndian<std::int16_t>(std::int16_t(value * 32767), out);
            out += audioFormat.bytesPerSample();
        }
    }
    return pcm;
}

} // namespace

class AudioFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void level_data();
    void level();
    void sinkDropsPausedAudio();
    void sinkWithoutAudioMakesNoFile();

private:
    QTemporaryDir m_folder;
};

void AudioFilesTest::conversion_data()
{
    QTest::addColumn<QAudioFormat>("input");
    QTest::newRow("48 kHz stereo float") << format(48000, 2, QAudioFormat::Float);
    QTest::newRow("22.05 kHz mono 16 bit") << format(22050, 1, QAudioFormat::Int16);
    QTest::newRow("16 kHz mono 16 bit") << format(16000, 1, QAudioFormat::Int16);
}

void AudioFilesTest::conversion()
{
    QFETCH(QAudioFormat, input);
    const QByteArray pcm = tone(input, 1.0);

    MonoResampler whole(input);
    const std::vector<std::int16_t> once = whole.convert(pcm);
    QVERIFY(std::abs(qsizetype(once.size()) - recognitionRate) <= 1);

    // A stream cut into odd buffers converts to the same samples.
    MonoResampler streamed(input);
    std::vector<std::int16_t> pieces;
    const qsizetype piece = 997 * input.bytesPerFrame();
    for (qsizetype offset = 0; offset < pcm.size(); offset += piece) {
        const std::vector<std::int16_t> part = streamed.convert(pcm.mid(offset, piece));
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    QCOMPARE(pieces.size(), once.size());
    for (size_t index = 0; index < once.size(); ++index)
        QVERIFY2(std::abs(pieces[index] - once[index]) <= 1, qPrintable(QString::number(index)));

    // The tone keeps its loudness: a sine of amplitude 0.5 has a root mean square of about 0.354.
    std::vector<float> samples;
    for (const std::int16_t sample : once)
        samples.push_back(float(sample) / 32768.0f);
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    QVERIFY(std::abs(std::sqrt(sum / double(samples.size())) - 0.3536) < 0.01);
}

void AudioFilesTest::level_data()
{
    QTest::addColumn<std::vector<float>>("samples");
    QTest::addColumn<float>("level");
    QTest::newRow("no samples") << std::vector<float>{} << 0.0f;
    QTest::newRow("square wave of 0.1 is full scale") << std::vector<float>{0.1f, -0.1f, 0.1f, -0.1f} << 1.0f;
    QTest::newRow("square wave of 0.05") << std::vector<float>{0.05f, -0.05f, 0.05f, -0.05f} << 0.6f;
    QTest::newRow("silence") << std::vector<float>(64, 0.0f) << 0.0f;
}

void AudioFilesTest::level()
{
    QFETCH(std::vector<float>, samples);
    QFETCH(float, level);
    QVERIFY(std::abs(rmsLevel(samples) - level) < 1e-5f);
}

void AudioFilesTest::sinkDropsPausedAudio()
{
    const QAudioFormat input = format(48000, 2, QAudioFormat::Float);
    const QString path = m_folder.filePath(u"paused.wav"_s);
    {
        AudioFileSink sink(path);
        sink.write(tone(input, 1.0), input);
        sink.setPaused(true);
        sink.write(tone(input, 2.0), input);
        sink.setPaused(false);
        sink.write(tone(input, 0.5), input);
        QVERIFY(sink.wroteAnything());
        sink.close();
        sink.write(tone(input, 1.0), input);
    }
    // Only this user may read it; the header tells the length of the unpaused audio.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const std::optional<WavAudio::Header> header = WavAudio::readHeader(path);
    QVERIFY(header);
    QCOMPARE(header->format, format(recognitionRate, 1, QAudioFormat::Int16));
    QVERIFY(std::abs(header->frames - qint64(1.5 * recognitionRate)) <= 2);
    QCOMPARE(QFileInfo(path).size(), 44 + header->frames * 2);
}

void AudioFilesTest::sinkWithoutAudioMakesNoFile()
{
    const QString path = m_folder.filePath(u"nothing.wav"_s);
    {
        AudioFileSink sink(path);
        sink.setPaused(true);
        sink.write(tone(format(16000, 1, QAudioFormat::Int16), 1.0), format(16000, 1, QAudioFormat::Int16));
        QVERIFY(!sink.wroteAnything());
    }
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(AudioFilesTest)
#include "tst_audiofiles.moc"
