// The vornelo program's "--transcribe-test" mode, run as a process: its
// report on standard output, its usage text and its exit codes.
#include "SpokenAudio.h"
#include "WavFixtures.h"
#include "records/UserDefaults.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Input {
    speech,
    speech24Bit,
    streamedSpeech,
    silence,
    missing,
    notWav,
    oneHertz,
    hugeFormatChunk,
    dataBeyondFile
};

const QString sentence = u"Please send the invoice to the client on Monday morning."_s;
const QString englishSetup =
    u"locale=en-US engine=legacy analyzer=false recognizer=true available=true onDevice=true"_s;

} // namespace

class TranscribeSelfTestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void report_data();
    void report();
    void usage();
    void storedEngine();

private:
    static QByteArray malformed(Input input);
    QString inputPath(Input input);
    QStringList run(const QStringList& arguments, int& exitCode, QByteArray* standardError = nullptr);

    QString m_program;
    QTemporaryDir m_folder;
};

void TranscribeSelfTestTest::initTestCase()
{
    m_program = qEnvironmentVariable("VORNELO_APP");
    QVERIFY2(QFileInfo(m_program).isExecutable(), "VORNELO_APP names no program");
}

QByteArray TranscribeSelfTestTest::malformed(Input input)
{
    using WavFixtures::Shape;
    switch (input) {
    case Input::speech24Bit:
        return WavFixtures::bytes(
            Shape().withBits(24).withSamples(WavFixtures::samples(SpokenAudio::speech(sentence), 24)));
    case Input::streamedSpeech:
        return WavFixtures::bytes(Shape()
                                      .withDataSize(0xFFFFFFFFU)
                                      .withSamples(WavFixtures::samples(SpokenAudio::speech(sentence), 16)));
    case Input::oneHertz:
        return WavFixtures::bytes(Shape().withRate(1).withSamples(QByteArray(65536, '\x55')));
    case Input::hugeFormatChunk:
        return WavFixtures::bytes(Shape().withFormatSize(3000000000U)).left(20);
    case Input::dataBeyondFile:
        return WavFixtures::bytes(Shape().withDataSize(2000000000U).withSamples(QByteArray(320, '\0')));
    default:
        return {};
    }
}

QString TranscribeSelfTestTest::inputPath(Input input)
{
    const QString path = m_folder.filePath(u"input.wav"_s);
    QFile::remove(path);
    switch (input) {
    case Input::speech:
        WavAudio::write(path, SpokenAudio::speech(sentence));
        break;
    case Input::silence:
        WavAudio::write(path, SpokenAudio::silence(2.0));
        break;
    case Input::speech24Bit:
    case Input::streamedSpeech:
    case Input::oneHertz:
    case Input::hugeFormatChunk:
    case Input::dataBeyondFile: {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(malformed(input));
        break;
    }
    case Input::missing:
        break;
    case Input::notWav: {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("this is a text file, not a recording\n");
        break;
    }
    }
    return path;
}

QStringList TranscribeSelfTestTest::run(const QStringList& arguments, int& exitCode,
                                        QByteArray* standardError)
{
    QProcess process;
    process.start(m_program, QStringList{u"--transcribe-test"_s} + arguments);
    if (!process.waitForFinished(120000))
        return {};
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (standardError)
        *standardError = process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
}

void TranscribeSelfTestTest::report_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("setupLine");
    QTest::addColumn<QString>("resultLine");

    QTest::newRow("spoken sentence") << Input::speech << QStringList() << 0 << englishSetup
                                     << u"RESULT: OK"_s;
    QTest::newRow("silence is an empty transcript")
        << Input::silence << QStringList{u"en-US"_s, u"legacy"_s} << 5 << englishSetup << u"RESULT: OK"_s;
    QTest::newRow("missing file")
        << Input::missing << QStringList() << 4 << englishSetup
        << u"RESULT: ERROR The audio file could not be read: No such file or directory"_s;
    QTest::newRow("not an audio file") << Input::notWav << QStringList() << 4 << englishSetup
                                       << u"RESULT: ERROR The audio file could not be read: not a WAV file"_s;
    QTest::newRow("24-bit samples") << Input::speech24Bit << QStringList() << 0 << englishSetup
                                    << u"RESULT: OK"_s;
    QTest::newRow("a stream of unknown length, as espeak-ng --stdout writes")
        << Input::streamedSpeech << QStringList() << 0 << englishSetup << u"RESULT: OK"_s;
    QTest::newRow("a rate of 1 Hz")
        << Input::oneHertz << QStringList() << 4 << englishSetup
        << u"RESULT: ERROR The audio file could not be read: the sample rate is not between 4000 and 384000 Hz"_s;
    const QString tooLarge =
        u"RESULT: ERROR The audio file could not be read: a chunk of the file claims more bytes than the file holds"_s;
    QTest::newRow("a format chunk of 3 GB in 20 bytes")
        << Input::hugeFormatChunk << QStringList() << 4 << englishSetup << tooLarge;
    QTest::newRow("samples beyond the file")
        << Input::dataBeyondFile << QStringList() << 4 << englishSetup << tooLarge;
    QTest::newRow("a language without a model")
        << Input::speech << QStringList{u"nl-NL"_s, u"auto"_s} << 4
        << u"locale=nl-NL engine=auto analyzer=false recognizer=false available=false onDevice=false"_s
        << u"RESULT: ERROR Speech recognition is unavailable for nl-NL."_s;
}

void TranscribeSelfTestTest::report()
{
    QFETCH(Input, input);
    QFETCH(QStringList, extraArguments);
    QFETCH(int, exitCode);
    QFETCH(QString, setupLine);
    QFETCH(QString, resultLine);

    int code = -1;
    const QStringList lines = run(QStringList{inputPath(input)} + extraArguments, code);
    QCOMPARE(code, exitCode);
    QCOMPARE(lines.value(0), setupLine);
    QVERIFY2(lines.contains(resultLine), qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.last(), QString()); // every line ends with a line feed
    if (resultLine != u"RESULT: OK"_s)
        return;

    // Progress of a file in one piece, the count, one line per segment, the transcript.
    QCOMPARE(lines.mid(1, 2), (QStringList{u"progress=10%"_s, u"progress=100%"_s}));
    static const QRegularExpression countLine(u"^SEGMENTS: (\\d+)$"_s);
    const QRegularExpressionMatch count = countLine.match(lines.value(3));
    QVERIFY2(count.hasMatch(), qPrintable(lines.value(3)));
    const int segments = count.captured(1).toInt();
    static const QRegularExpression segmentLine(u"^  \\[[ \\d]{2}\\d\\.\\d\\d\\] \\S.*$"_s);
    for (int index = 0; index < segments; ++index)
        QVERIFY2(segmentLine.match(lines.value(4 + index)).hasMatch(), qPrintable(lines.value(4 + index)));
    QCOMPARE(lines.value(4 + segments), u"RESULT: OK"_s);
    const QString transcript = lines.value(5 + segments);
    QVERIFY(transcript.startsWith(u"TRANSCRIPT: "_s));
    if (exitCode == 0)
        QVERIFY2(SpokenAudio::wordErrorRate(sentence, transcript.mid(12)) <= 0.5, qPrintable(transcript));
    else
        QCOMPARE(transcript, u"TRANSCRIPT: "_s);
}

void TranscribeSelfTestTest::usage()
{
    int code = -1;
    QByteArray standardError;
    const QStringList lines = run({}, code, &standardError);
    QCOMPARE(code, 2);
    QCOMPARE(lines, QStringList{QString()});
    QCOMPARE(standardError, QByteArray("usage: --transcribe-test <file> [locale] [auto|legacy]\n"));
}

void TranscribeSelfTestTest::storedEngine()
{
    // Without an engine word the stored setting names the engine.
    UserDefaults::open().setValue(u"speech.engine"_s, u"auto"_s);
    int code = -1;
    const QStringList lines = run({inputPath(Input::missing)}, code);
    UserDefaults::open().remove(u"speech.engine"_s);
    QCOMPARE(code, 4);
    QCOMPARE(lines.value(0), QString(englishSetup).replace(u"engine=legacy"_s, u"engine=auto"_s));
}

VORNELO_TEST_GUILESS_MAIN(TranscribeSelfTestTest)
#include "tst_transcribeselftest.moc"
