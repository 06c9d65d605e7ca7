#pragma once

#include "meetings/TranscriptSegment.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <stop_token>

// Turns recorded audio into timed transcript segments with the classic
// on-device recogniser, and prepares what the speech engines are told in
// advance. The recognition blocks: callers run it off the main thread.
class MeetingTranscriber
{
public:
    MeetingTranscriber() = delete;

    // One recognised word, in seconds from the beginning of the whole file.
    struct TimedWord
    {
        QString text;
        double start = 0;
        double end = 0;

        bool operator==(const TimedWord&) const = default;
    };

    // A stretch of a long file that is recognised by itself.
    struct Window
    {
        double start = 0;
        double length = 0;

        bool operator==(const Window&) const = default;
    };

    // Receives the share of the file done, 0 to 1, on the recognising thread.
    using Progress = std::function<void(double)>;

    // The segments of the audio file at `filePath` (WAV) spoken in
    // `localeId`. Files longer than 53 s are recognised in overlapping
    // windows, each word taken from one window only. Throws
    // TranscriptionError: recognizerUnavailable when no model serves the
    // locale (no other language stands in), failed when the file cannot be
    // read or decoded, cancelled soon after `stop` is requested.
    static QList<TranscriptSegment> transcribeLegacy(const QString& filePath, const QString& localeId,
                                                     const QStringList& contextualStrings,
                                                     const Progress& onProgress = {},
                                                     std::stop_token stop = {});

    // The file's length in seconds, 0 when it cannot be read.
    static double audioDuration(const QString& filePath);

    // The windows a file of `duration` seconds is cut into: none when it is
    // recognised whole (53 s or less), else 53 s windows 50 s apart.
    static QList<Window> windows(double duration);

    // The words heard in `windows` (one list per window, in the windows'
    // order) as one list: a word comes from the window in which it starts
    // before the middle of the overlap with the next window, and a word that
    // the neighbouring window heard at the same time is kept once.
    static QList<TimedWord> mergeWindowWords(const QList<Window>& windows,
                                             const QList<QList<TimedWord>>& words);

    // Words in spoken order grouped into lines: a line ends after a word that
    // ends a sentence, or before a pause longer than 1.4 s.
    static QList<TranscriptSegment> groupIntoLines(const QList<TimedWord>& words);

    // The segments of all windows by start, without the lines that two
    // overlapping windows both heard.
    static QList<TranscriptSegment> dedupeSeams(QList<TranscriptSegment> segments);

    // The comparison form of a text: lower case, letters and digits only.
    static QString normalized(const QString& text);
};
