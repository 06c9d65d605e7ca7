// Audio conversion to the recogniser's layout, the level meter, and the
// recording file that drops paused audio.
#include "WavFixtures.h"
#include "meetings/AudioFileSink.h"
#include "meetings/WavAudio.h"
#include "support/TestMain.h"

#include <QFile>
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
    void header_data();
    void header();
    void reads24Bit();
    void readsAStretch();

private:
    QString fixture(const QByteArray& bytes);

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

QString AudioFilesTest::fixture(const QByteArray& bytes)
{
    const QString path = m_folder.filePath(u"fixture.wav"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

void AudioFilesTest::header_data()
{
    using WavFixtures::Shape;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("frames"); // -1: refused
    QTest::addColumn<QString>("error");

    const QByteArray second(32000, '\0');
    QTest::newRow("16-bit mono") << WavFixtures::bytes(Shape().withSamples(second)) << qint64(16000)
                                 << QString();
    QTest::newRow("24-bit stereo") << WavFixtures::bytes(
                                          Shape().withChannels(2).withBits(24).withSamples(second))
                                   << qint64(32000 / 6) << QString();
    const QString tooLarge = u"a chunk of the file claims more bytes than the file holds"_s;
    QTest::newRow("format chunk of 3 GB in a 20-byte file")
        << WavFixtures::bytes(Shape().withFormatSize(3000000000U)).left(20) << qint64(-1) << tooLarge;
    QTest::newRow("data chunk larger than the file")
        << WavFixtures::bytes(Shape().withDataSize(640000).withSamples(second)) << qint64(-1) << tooLarge;
    const QString rate = u"the sample rate is not between 4000 and 384000 Hz"_s;
    QTest::newRow("1 Hz in 64 KB") << WavFixtures::bytes(
                                          Shape().withRate(1).withSamples(QByteArray(65536, '\1')))
                                   << qint64(-1) << rate;
    QTest::newRow("1 MHz") << WavFixtures::bytes(Shape().withRate(1000000).withSamples(second)) << qint64(-1)
                           << rate;
    QTest::newRow("no channels") << WavFixtures::bytes(Shape().withChannels(0).withSamples(second))
                                 << qint64(-1) << u"the channel count is not between 1 and 32"_s;
    QTest::newRow("12-bit") << WavFixtures::bytes(Shape().withBits(12).withSamples(second)) << qint64(-1)
                            << u"unsupported sample format (PCM of 8, 16, 24 or 32 bit, or 32-bit float)"_s;
    QTest::newRow("empty chunk before the samples")
        << WavFixtures::bytes(Shape().withChunkBeforeData(QByteArray("LIST\0\0\0\0", 8)).withSamples(second))
        << qint64(16000) << QString();
    // Streams written before their length was known: the samples run to the end of the file.
    QTest::newRow("stream of unknown length")
        << WavFixtures::bytes(Shape().withDataSize(0xFFFFFFFFU).withSamples(second)) << qint64(16000)
        << QString();
    QTest::newRow("stream with espeak-ng's placeholder")
        << WavFixtures::bytes(Shape().withDataSize(0x7ffff000U).withSamples(second)) << qint64(16000)
        << QString();
    QTest::newRow("format chunk too short")
        << WavFixtures::bytes(Shape().withFormatSize(8).withSamples(second)) << qint64(-1)
        << u"broken format chunk"_s;
}

void AudioFilesTest::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, frames);
    QFETCH(QString, error);

    QString reason;
    const std::optional<WavAudio::Header> header = WavAudio::readHeader(fixture(bytes), &reason);
    QCOMPARE(header ? header->frames : -1, frames);
    QCOMPARE(reason, error);
    QString readError;
    QCOMPARE(WavAudio::read(fixture(bytes), readError).has_value(), frames >= 0);
    QCOMPARE(readError, error);
}

void AudioFilesTest::reads24Bit()
{
    PcmAudio audio;
    const QByteArray pcm = tone(format(recognitionRate, 1, QAudioFormat::Int16), 0.5);
    for (qsizetype offset = 0; offset < pcm.size(); offset += 2)
        audio.samples.push_back(qFromLittleEndian<std::int16_t>(pcm.constData() + offset));

    QString error;
    const std::optional<PcmAudio> read =
        WavAudio::read(fixture(WavFixtures::bytes(
                           WavFixtures::Shape().withBits(24).withSamples(WavFixtures::samples(audio, 24)))),
                       error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->samples.size(), audio.samples.size());
    for (size_t index = 0; index < audio.samples.size(); ++index)
        QVERIFY2(std::abs(read->samples[index] - audio.samples[index]) <= 1,
                 qPrintable(QString::number(index)));
}

void AudioFilesTest::readsAStretch()
{
    // A long recording is transcribed a window at a time; a window read on its
    // own is the same stretch of the whole file read at once.
    const QAudioFormat source = format(22050, 2, QAudioFormat::Int16);
    const QString path = fixture(WavFixtures::bytes(
        WavFixtures::Shape().withRate(22050).withChannels(2).withSamples(tone(source, 3.0))));
    QString error;
    const std::optional<PcmAudio> whole = WavAudio::read(path, error);
    const std::optional<WavAudio::Header> header = WavAudio::readHeader(path);
    QVERIFY2(whole && header, qPrintable(error));
    const std::optional<PcmAudio> second = WavAudio::readFrames(path, *header, 22050, 22050, error);
    QVERIFY2(second, qPrintable(error));
    QCOMPARE(second->samples.size(), size_t(recognitionRate));
    for (size_t index = 0; index < second->samples.size(); ++index)
        QVERIFY2(std::abs(second->samples[index] - whole->samples[recognitionRate + index]) <= 1,
                 qPrintable(QString::number(index)));

    // A stretch beyond the end holds what there is.
    const std::optional<PcmAudio> last = WavAudio::readFrames(path, *header, 2 * 22050, 5 * 22050, error);
    QVERIFY2(last, qPrintable(error));
    QCOMPARE(last->samples.size(), whole->samples.size() - 2 * recognitionRate);
}

VORNELO_TEST_GUILESS_MAIN(AudioFilesTest)
#include "tst_audiofiles.moc"
