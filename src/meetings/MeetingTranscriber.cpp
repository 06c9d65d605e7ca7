#include "meetings/MeetingTranscriber.h"

#include "meetings/SpeechRecognizer.h"
#include "meetings/WavAudio.h"
#include "text/TextFill.h"
#include "text/TranscriptionTexts.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>
#include <pocketsphinx.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double longestPiece = 53.0;
constexpr double windowHop = 50.0;
constexpr double seamTolerance = 0.4;
constexpr double lineBreakPause = 1.4;
// The recogniser's analysis frames per second.
constexpr double framesPerSecond = 100.0;

// One loaded speech model, recognising pieces of 16 kHz mono audio.
class SphinxDecoder
{
public:
    explicit SphinxDecoder(const SpeechModel& model)
    {
        const QByteArray acoustic = model.acousticModel.toLocal8Bit();
        const QByteArray language = model.languageModel.toLocal8Bit();
        const QByteArray dictionary = model.dictionary.toLocal8Bit();
        cmd_ln_t* config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm", language.constData(),
                        "-dict", dictionary.constData(), "-logfn", "/dev/null", "-samprate", "16000",
                        // Dropped silence would shift every later word's time.
                        "-remove_silence", "no",
                        // A faint fixed noise keeps digital silence from being heard as words.
                        "-dither", "yes", "-seed", "1", nullptr);
        if (config) {
            m_decoder = ps_init(config);
            cmd_ln_free_r(config);
        }
    }
    ~SphinxDecoder()
    {
        if (m_decoder)
            ps_free(m_decoder);
    }
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    bool isValid() const { return m_decoder != nullptr; }

    // The words heard in `samples`, with `offset` seconds added to their
    // times. A piece is at most 53 s long, so a stop request waits for no
    // more than one piece.
    QList<MeetingTranscriber::TimedWord> recognize(std::span<const std::int16_t> samples, double offset,
                                                   const std::stop_token& stop)
    {
        QList<MeetingTranscriber::TimedWord> words;
        if (stop.stop_requested())
            throw TranscriptionError::cancelled();
        if (samples.empty())
            return words;
        if (ps_start_utt(m_decoder) < 0 ||
            ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, TRUE) < 0 ||
            ps_end_utt(m_decoder) < 0)
            throw TranscriptionError::failed(transcriptionText(u"recognizerFailed"_s));
        for (ps_seg_t* segment = ps_seg_iter(m_decoder); segment; segment = ps_seg_next(segment)) {
            const QString word = spokenWord(QString::fromUtf8(ps_seg_word(segment)));
            if (word.isEmpty())
                continue;
            int first = 0;
            int last = 0;
            ps_seg_frames(segment, &first, &last);
            words.append({word, offset + first / framesPerSecond, offset + (last + 1) / framesPerSecond});
        }
        return words;
    }

private:
    // The word as written, or empty for silence, noise and sentence marks;
    // alternative pronunciations ("read(2)") lose their number.
    static QString spokenWord(QString word)
    {
        if (word.startsWith(u'<') || word.startsWith(u'['))
            return {};
        if (const qsizetype bracket = word.indexOf(u'('); bracket > 0)
            word.truncate(bracket);
        return word;
    }

    ps_decoder_t* m_decoder = nullptr;
};

// The samples of `length` seconds from `start` of the file: a long recording
// is read one window at a time, so memory follows the window, not the file.
PcmAudio readStretch(const QString& filePath, const WavAudio::Header& header, double start, double length)
{
    const double rate = header.format.sampleRate();
    QString readError;
    std::optional<PcmAudio> audio = WavAudio::readFrames(filePath, header, static_cast<qint64>(start * rate),
                                                         static_cast<qint64>(length * rate), readError);
    if (!audio)
        throw TranscriptionError::failed(
            TextFill::braces(transcriptionText(u"unreadableAudio"_s), {{u"reason"_s, readError}}));
    return std::move(*audio);
}

} // namespace

QList<TranscriptSegment> MeetingTranscriber::transcribeLegacy(const QString& filePath,
                                                              const QString& localeId,
                                                              const QStringList& contextualStrings,
                                                              const Progress& onProgress,
                                                              std::stop_token stop)
{
    // The model's dictionary is fixed: hints name words it may not know how
    // to pronounce, so they are not handed on.
    Q_UNUSED(contextualStrings)
    const std::optional<SpeechModel> model = SpeechRecognizer::model(localeId);
    if (!model)
        throw TranscriptionError::recognizerUnavailable(localeId);
    const auto report = [&onProgress](double fraction) {
        if (onProgress)
            onProgress(fraction);
    };

    QString readError;
    const std::optional<WavAudio::Header> header = WavAudio::readHeader(filePath, &readError);
    if (!header)
        throw TranscriptionError::failed(
            TextFill::braces(transcriptionText(u"unreadableAudio"_s), {{u"reason"_s, readError}}));
    SphinxDecoder decoder(*model);
    if (!decoder.isValid())
        throw TranscriptionError::failed(transcriptionText(u"recognizerFailed"_s));

    const double duration = double(header->frames) / header->format.sampleRate();
    const QList<Window> pieces = windows(duration);
    if (pieces.isEmpty()) {
        const PcmAudio audio = readStretch(filePath, *header, 0, duration);
        report(0.1);
        QList<TranscriptSegment> segments = groupIntoLines(decoder.recognize(audio.samples, 0, stop));
        report(1.0);
        return segments;
    }
    QList<QList<TimedWord>> heard;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const Window& window = pieces.at(index);
        const PcmAudio audio = readStretch(filePath, *header, window.start, window.length);
        heard.append(decoder.recognize(audio.samples, window.start, stop));
        report(double(index + 1) / double(pieces.size()));
    }
    return dedupeSeams(groupIntoLines(mergeWindowWords(pieces, heard)));
}

QList<MeetingTranscriber::TimedWord>
MeetingTranscriber::mergeWindowWords(const QList<Window>& windows, const QList<QList<TimedWord>>& words)
{
    // The middle of the overlap between window `index` and the next one.
    const auto seamAfter = [&windows](qsizetype index) {
        const Window& window = windows.at(index);
        const double next = windows.at(index + 1).start;
        return next + (window.start + window.length - next) / 2.0;
    };
    QList<TimedWord> merged;
    for (qsizetype index = 0; index < windows.size() && index < words.size(); ++index) {
        const double from = index == 0 ? -std::numeric_limits<double>::infinity() : seamAfter(index - 1);
        const double to =
            index + 1 < windows.size() ? seamAfter(index) : std::numeric_limits<double>::infinity();
        const qsizetype earlier = merged.size();
        for (const TimedWord& word : words.at(index)) {
            if (word.start < from || word.start >= to)
                continue;
            // Both windows may place one word on either side of the seam.
            const bool heardBefore =
                std::any_of(merged.cbegin(), merged.cbegin() + earlier, [&word](const TimedWord& kept) {
                    return kept.start < word.end && word.start < kept.end &&
                           normalized(kept.text) == normalized(word.text);
                });
            if (!heardBefore)
                merged.append(word);
        }
    }
    return merged;
}

double MeetingTranscriber::audioDuration(const QString& filePath)
{
    const std::optional<WavAudio::Header> header = WavAudio::readHeader(filePath);
    if (!header)
        return 0;
    return double(header->frames) / header->format.sampleRate();
}

QList<MeetingTranscriber::Window> MeetingTranscriber::windows(double duration)
{
    QList<Window> list;
    if (duration <= longestPiece)
        return list;
    for (double start = 0; start < duration; start += windowHop)
        list.append({start, std::min(longestPiece, duration - start)});
    return list;
}

QList<TranscriptSegment> MeetingTranscriber::groupIntoLines(const QList<TimedWord>& words)
{
    QList<TranscriptSegment> lines;
    QStringList current;
    double lineStart = 0;
    double previousEnd = 0;
    bool endedSentence = false;
    const auto close = [&] {
        const QString text = current.join(u' ').trimmed();
        if (!text.isEmpty())
            lines.append({lineStart, previousEnd, text});
        current.clear();
    };
    for (const TimedWord& word : words) {
        if (!current.isEmpty() && (word.start - previousEnd > lineBreakPause || endedSentence))
            close();
        if (current.isEmpty())
            lineStart = word.start;
        current.append(word.text);
        previousEnd = word.end;
        const QString trimmed = word.text.trimmed();
        endedSentence = trimmed.endsWith(u'.') || trimmed.endsWith(u'?') || trimmed.endsWith(u'!');
    }
    if (!current.isEmpty())
        close();
    return lines;
}

QList<TranscriptSegment> MeetingTranscriber::dedupeSeams(QList<TranscriptSegment> segments)
{
    std::stable_sort(
        segments.begin(), segments.end(),
        [](const TranscriptSegment& a, const TranscriptSegment& b) { return a.start < b.start; });
    QList<TranscriptSegment> kept;
    for (const TranscriptSegment& segment : segments) {
        if (!kept.isEmpty()) {
            const TranscriptSegment& last = kept.constLast();
            if (segment.start < last.end + seamTolerance && normalized(segment.text) == normalized(last.text))
                continue;
        }
        kept.append(segment);
    }
    return kept;
}

QString MeetingTranscriber::normalized(const QString& text)
{
    QString result;
    for (const QChar character : text.toLower())
        if (character.isLetterOrNumber())
            result.append(character);
    return result;
}
