#include "meetings/TranscribeSelfTest.h"

#include "meetings/MeetingTranscriber.h"
#include "meetings/SpeechRecognizer.h"
#include "meetings/WavAudio.h"
#include "records/WorkerPools.h"
#include "text/TextFill.h"
#include "text/TranscriptionTexts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeLimitMs = 180 * 1000;

enum ExitCode { transcript = 0, usage = 2, failed = 4, nothingHeard = 5, timedOut = 6 };

void printLine(const QString& line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

// The report of a finished transcription, and its exit code.
int reportSegments(const QList<TranscriptSegment>& segments)
{
    printLine(u"SEGMENTS: "_s + QString::number(segments.size()));
    QStringList texts;
    for (const TranscriptSegment& segment : segments) {
        printLine(QString::asprintf("  [%6.2f] ", segment.start) + segment.text);
        texts.append(segment.text);
    }
    const QString joined = texts.join(u' ');
    printLine(u"RESULT: OK"_s);
    printLine(u"TRANSCRIPT: "_s + joined);
    return joined.isEmpty() ? nothingHeard : transcript;
}

} // namespace

int TranscribeSelfTest::run(const QStringList& arguments)
{
    if (arguments.size() < 3) {
        std::fputs("usage: --transcribe-test <file> [locale] [auto|legacy]\n", stderr);
        return usage;
    }
    const QString path = arguments.at(2);
    const QString localeId = arguments.size() > 3 ? arguments.at(3) : u"en-US"_s;
    const SpeechEngine engine =
        arguments.size() > 4 ? SpeechEngines::fromRaw(arguments.at(4)) : SpeechEngines::stored();

    // No on-device analyser exists here, so either engine word runs the
    // classic recogniser; it needs nothing granted and works without a network.
    const bool hasModel = SpeechRecognizer::isAvailable(localeId);
    const auto flag = [](bool value) { return value ? u"true"_s : u"false"_s; };
    printLine(u"locale="_s + localeId + u" engine="_s + SpeechEngines::toRaw(engine) + u" analyzer=false"_s +
              u" recognizer="_s + flag(hasModel) + u" available="_s + flag(hasModel) + u" onDevice="_s +
              flag(hasModel));

    // A header that cannot be right is refused before any work starts.
    QString headerError;
    if (!WavAudio::readHeader(path, &headerError)) {
        printLine(u"RESULT: ERROR "_s +
                  TextFill::braces(transcriptionText(u"unreadableAudio"_s), {{u"reason"_s, headerError}}));
        return failed;
    }

    QEventLoop loop;
    std::optional<int> exitCode;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        printLine(u"RESULT: TIMEOUT"_s);
        exitCode = timedOut;
        loop.quit();
    });
    limit.start(timeLimitMs);

    const auto onProgress = [](double fraction) {
        printLine(QString::asprintf("progress=%.0f%%", fraction * 100));
    };
    QtConcurrent::run(
        WorkerPools::pool(WorkerPools::Work::transcription),
        [path, localeId, onProgress]() -> std::optional<QList<TranscriptSegment>> {
            try {
                return MeetingTranscriber::transcribeLegacy(path, localeId, {}, onProgress);
            } catch (const TranscriptionError& error) {
                printLine(u"RESULT: ERROR "_s + error.description());
                return std::nullopt;
            } catch (const std::exception& error) {
                // Anything else (memory running out among them) is reported as it is,
                // not left to end the run as a time-out.
                printLine(u"RESULT: ERROR "_s +
                          TranscriptionError::failed(QString::fromLocal8Bit(error.what())).description());
                return std::nullopt;
            }
        })
        .then(&loop, [&](const std::optional<QList<TranscriptSegment>>& segments) {
            if (exitCode)
                return;
            exitCode = segments ? reportSegments(*segments) : failed;
            loop.quit();
        });
    loop.exec();
    // A recognition still running after the time limit is not waited for.
    if (*exitCode == timedOut) {
        std::fflush(stdout);
        std::_Exit(timedOut);
    }
    return *exitCode;
}
