// The classic recogniser over spoken sentences, its windows of long files,
// its lines and seams, and its errors.
#include "SpokenAudio.h"
#include "meetings/MeetingTranscriber.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using TimedWord = MeetingTranscriber::TimedWord;
using Window = MeetingTranscriber::Window;

// Runs the classic recogniser over synthesised speech, silence and broken files, and checks the
// steps for long recordings on hand-written values: cutting into overlapping windows, merging
// their words, grouping words into lines and dropping lines heard twice. The speech tests write a
// WAV file into the shared temporary folder, transcribe it and judge the segments or the error
// thrown. The table tests call one static function per row and touch no file. No slot needs
// another to have run before it.
class TranscriberTest : public QObject
{
    Q_OBJECT

private slots:
    void findsSpokenWords_data();
    void findsSpokenWords();
    void pausesSplitLines();
    void refusesWhatItCannotHear_data();
    void refusesWhatItCannotHear();
    void windows_data();
    void windows();
    void groupIntoLines_data();
    void groupIntoLines();
    void dedupeSeams_data();
    void dedupeSeams();
    void mergeWindowWords_data();
    void mergeWindowWords();
    void longFileKeepsEachWordOnce();
    void stopsWhenAsked();

private:
    // Each slot uses file names of its own here, and the rows of one slot overwrite the same file.
    // The folder is removed with the test object.
    QTemporaryDir m_folder;
};

void TranscriberTest::findsSpokenWords_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::newRow("an errand") << u"Please send the invoice to the client on Monday morning."_s;
    QTest::newRow("a question") << u"Shall we start with the budget for the new website?"_s;
}

void TranscriberTest::findsSpokenWords()
{
    QFETCH(QString, sentence);
    const QString path = m_folder.filePath(u"sentence.wav"_s);
    QVERIFY(WavAudio::write(path, SpokenAudio::speech(sentence)));

    QList<double> progress;
    const QList<TranscriptSegment> segments = MeetingTranscriber::transcribeLegacy(
        path, u"en-US"_s, {}, [&progress](double fraction) { progress.append(fraction); });
    QStringList texts;
    for (const TranscriptSegment& segment : segments)
        texts.append(segment.text);
    // The segments are joined first, since the recogniser may split a sentence into several lines.
    // A rate of 0.5 leaves room for misheard words: the errand has ten words, so up to five errors
    // pass.
    const double errorRate = SpokenAudio::wordErrorRate(sentence, texts.join(u' '));
    QVERIFY2(errorRate <= 0.5, qPrintable(u"heard: "_s + texts.join(u' ')));
    // A file short enough for one piece reports progress exactly twice, in this order, with
    // nothing in between.
    QCOMPARE(progress, (QList<double>{0.1, 1.0}));
}

void TranscriberTest::pausesSplitLines()
{
    const QString path = m_folder.filePath(u"two.wav"_s);
    // Three seconds of silence are well above the 1.4 s pause that still keeps a line together, so
    // the two sentences must not share one.
    QVERIFY(WavAudio::write(
        path,
        SpokenAudio::joined({SpokenAudio::speech(u"Shall we start with the budget for the new website?"_s),
                             SpokenAudio::silence(3.0),
                             SpokenAudio::speech(u"I will write the report tomorrow afternoon."_s)})));
    const QList<TranscriptSegment> segments = MeetingTranscriber::transcribeLegacy(path, u"en-US"_s, {});
    QString heard;
    for (const TranscriptSegment& segment : segments)
        heard += QString::asprintf("[%.2f-%.2f] ", segment.start, segment.end) + segment.text + u' ';
    // At least two and not exactly two, because the recogniser may split a sentence further.
    QVERIFY2(segments.size() >= 2, qPrintable(heard));
    QVERIFY(segments.first().start < 1.0);
    // Times count from the start of the file: the whole first sentence and the 3 s of silence lie
    // ahead of the last line. A time counted from the second sentence's own start would be near 0
    // and fail.
    QVERIFY2(segments.last().start > 5.0, qPrintable(QString::number(segments.last().start)));
}

void TranscriberTest::refusesWhatItCannotHear_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("localeId");
    QTest::addColumn<TranscriptionError::Kind>("kind");
    QTest::addColumn<QString>("description");

    const QByteArray header = WavAudio::recognitionHeader(16000);
    // The 32000 zero bytes are 16000 silent samples of 16 bits, so it is the language and not the
    // content that must be refused, with an error instead of an empty transcript.
    QTest::newRow("a language without a model is not heard as English")
        << header + QByteArray(32000, '\0') << u"nl-NL"_s << TranscriptionError::Kind::recognizerUnavailable
        << u"Speech recognition is unavailable for nl-NL."_s;
    QTest::newRow("a language outside the list")
        << header + QByteArray(32000, '\0') << u"pt-BR"_s << TranscriptionError::Kind::recognizerUnavailable
        << u"Speech recognition is unavailable for pt-BR."_s;
    // From here on the language is one that has a model, so the refusal has to come from reading
    // the file.
    QTest::newRow("not a WAV file") << QByteArray("ID3 this is no wave") << u"en-US"_s
                                    << TranscriptionError::Kind::failed
                                    << u"The audio file could not be read: not a WAV file"_s;
    // In the usual WAV layout the body of the format chunk takes bytes 20 to 35. Cut at 30 bytes,
    // the file holds 10 of the 16 bytes that the chunk claims.
    QTest::newRow("a header cut short")
        << header.left(30) << u"en-US"_s << TranscriptionError::Kind::failed
        << u"The audio file could not be read: a chunk of the file claims more bytes than the file holds"_s;
}

void TranscriberTest::refusesWhatItCannotHear()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, localeId);
    QFETCH(TranscriptionError::Kind, kind);
    QFETCH(QString, description);

    const QString path = m_folder.filePath(u"bad.wav"_s);
    QFile file(path);
    // The rows share this file, and the first ones are far longer than the last. Old bytes left
    // behind the new content would change what is tested.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing writes out the buffered bytes before the transcriber opens the file by its path.
    file.close();
    try {
        MeetingTranscriber::transcribeLegacy(path, localeId, {});
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // leaves the slot, so it cannot pass as the expected refusal.
        QFAIL("transcribed what it cannot hear");
    } catch (const TranscriptionError& error) {
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.description(), description);
    }
}

void TranscriberTest::windows_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<Window>>("windows");
    // An empty list means that the file is not cut and is heard in one go.
    QTest::newRow("exactly 53 s is one piece") << 53.0 << QList<Window>{};
    QTest::newRow("53.5 s") << 53.5 << QList<Window>{{0, 53}, {50, 3.5}};
    // A window is a start and a length in seconds. Starts lie 50 s apart and a window lasts at
    // most 53 s, so neighbours share 3 s. The last one takes what remains: 120 - 100 = 20.
    QTest::newRow("120 s") << 120.0 << QList<Window>{{0, 53}, {50, 53}, {100, 20}};
    // The second window already reaches the end, as 50 + 50.5 = 100.5, yet a third of 0.5 s
    // follows because its start at 100 still lies inside the file.
    QTest::newRow("100.5 s") << 100.5 << QList<Window>{{0, 53}, {50, 50.5}, {100, 0.5}};
}

void TranscriberTest::windows()
{
    QFETCH(double, duration);
    QFETCH(QList<Window>, windows);
    QCOMPARE(MeetingTranscriber::windows(duration), windows);
}

void TranscriberTest::groupIntoLines_data()
{
    QTest::addColumn<QList<TimedWord>>("words");
    QTest::addColumn<QList<TranscriptSegment>>("lines");
    // A word is written as text, start, end, but a line as start, end, text. The gap here is only
    // 0.1 s, so it is the full stop that splits.
    QTest::newRow("a sentence ends a line without a pause")
        << QList<TimedWord>{{u"Hi."_s, 0.0, 0.4}, {u"there"_s, 0.5, 0.8}}
        << QList<TranscriptSegment>{{0.0, 0.4, u"Hi."_s}, {0.5, 0.8, u"there"_s}};
    // The pause runs from the end of one word to the start of the next: 1.9 - 0.5 = 1.4. Only a
    // pause above that splits, as the 1.5 s in the next row does.
    QTest::newRow("a pause of exactly 1.4 s keeps the line")
        << QList<TimedWord>{{u"Hi"_s, 0.0, 0.5}, {u"there"_s, 1.9, 2.2}}
        << QList<TranscriptSegment>{{0.0, 2.2, u"Hi there"_s}};
    QTest::newRow("a longer pause splits it")
        << QList<TimedWord>{{u"Hi"_s, 0.0, 0.5}, {u"there"_s, 2.0, 2.3}}
        << QList<TranscriptSegment>{{0.0, 0.5, u"Hi"_s}, {2.0, 2.3, u"there"_s}};
    QTest::newRow("blank words give no line")
        << QList<TimedWord>{{u" "_s, 0.0, 0.5}, {u"\t"_s, 0.6, 0.8}} << QList<TranscriptSegment>{};
}

void TranscriberTest::groupIntoLines()
{
    QFETCH(QList<TimedWord>, words);
    QFETCH(QList<TranscriptSegment>, lines);
    QCOMPARE(MeetingTranscriber::groupIntoLines(words), lines);
}

void TranscriberTest::dedupeSeams_data()
{
    QTest::addColumn<QList<TranscriptSegment>>("segments");
    QTest::addColumn<QList<TranscriptSegment>>("kept");
    const TranscriptSegment first{49.0, 51.0, u"see you tomorrow."_s};
    // The texts differ only in the capital and the full stop, and the starts by 1.1 s, so they
    // count as one line. The earlier one is kept with its own text and times.
    QTest::newRow("both windows heard the line")
        << QList<TranscriptSegment>{first, {50.1, 51.0, u"See you tomorrow"_s}}
        << QList<TranscriptSegment>{first};
    // The same text again, now starting 2.4 s after the first line's start and 0.4 s after its
    // end. The limit itself is already outside, so both lines stay.
    QTest::newRow("a start at the tolerance stays")
        << QList<TranscriptSegment>{first, {51.4, 52.0, u"See you tomorrow"_s}}
        << QList<TranscriptSegment>{first, {51.4, 52.0, u"See you tomorrow"_s}};
    // The input has the later line first, so this row also checks the sorting. Overlapping in time
    // is not enough to drop a line when the texts differ.
    QTest::newRow("different texts at the seam are kept in order of start")
        << QList<TranscriptSegment>{{50.5, 51.0, u"bye"_s}, first}
        << QList<TranscriptSegment>{first, {50.5, 51.0, u"bye"_s}};
}

void TranscriberTest::dedupeSeams()
{
    QFETCH(QList<TranscriptSegment>, segments);
    QFETCH(QList<TranscriptSegment>, kept);
    QCOMPARE(MeetingTranscriber::dedupeSeams(segments), kept);
}

void TranscriberTest::mergeWindowWords_data()
{
    QTest::addColumn<QList<Window>>("windows");
    // One list of words per window, in the order of the windows. Times count from the start of the
    // file, not of the window: the second window's first word is at 50.7, not 0.7.
    QTest::addColumn<QList<QList<TimedWord>>>("heard");
    QTest::addColumn<QList<TimedWord>>("merged");

    const QList<Window> two{{0, 53}, {50, 53}};
    // The first window ends at 53 and cuts the last word to "fri", while the second hears it
    // whole. The merged list must take the early words from the first window, "ship" among them,
    // and the end from the second.
    QTest::newRow("a line across the seam comes once") << two
                                                       << QList<QList<TimedWord>>{{{u"ship"_s, 50.2, 50.6},
                                                                                   {u"the"_s, 50.7, 50.9},
                                                                                   {u"release"_s, 51.0, 51.6},
                                                                                   {u"on"_s, 51.7, 51.9},
                                                                                   {u"fri"_s, 52.7, 53.0}},
                                                                                  {{u"the"_s, 50.7, 50.9},
                                                                                   {u"release"_s, 51.0, 51.6},
                                                                                   {u"on"_s, 51.7, 51.9},
                                                                                   {u"friday"_s, 52.1, 52.7}}}
                                                       << QList<TimedWord>{{u"ship"_s, 50.2, 50.6},
                                                                           {u"the"_s, 50.7, 50.9},
                                                                           {u"release"_s, 51.0, 51.6},
                                                                           {u"on"_s, 51.7, 51.9},
                                                                           {u"friday"_s, 52.1, 52.7}};
    // The middle of the shared 3 s is 51.5. One window starts the word before it, at 51.3, the
    // other on it, at 51.5, so a plain cut by start would keep both. One is expected, as the first
    // window heard it.
    QTest::newRow("one word placed on both sides of the seam")
        << two << QList<QList<TimedWord>>{{{u"Monday"_s, 51.3, 51.8}}, {{u"monday"_s, 51.5, 51.9}}}
        << QList<TimedWord>{{u"Monday"_s, 51.3, 51.8}};
    // The counterpart of the row above: equal text alone must not drop a word. The "no" at 51.0 is
    // one word heard by both windows, but the one at 51.6 starts after the first has ended and is
    // a second word.
    QTest::newRow("a word said twice is kept twice")
        << two
        << QList<QList<TimedWord>>{{{u"no"_s, 51.0, 51.3}}, {{u"no"_s, 51.0, 51.3}, {u"no"_s, 51.6, 51.9}}}
        << QList<TimedWord>{{u"no"_s, 51.0, 51.3}, {u"no"_s, 51.6, 51.9}};
    // The last window is 3.5 s long, of which 3 s are shared, so a word in the shared part must
    // still come only once.
    QTest::newRow("a short last window")
        << QList<Window>{{0, 53}, {50, 3.5}}
        << QList<QList<TimedWord>>{{{u"hello"_s, 1.0, 1.5}, {u"bye"_s, 52.0, 52.5}}, {{u"bye"_s, 52.0, 52.5}}}
        << QList<TimedWord>{{u"hello"_s, 1.0, 1.5}, {u"bye"_s, 52.0, 52.5}};
}

void TranscriberTest::mergeWindowWords()
{
    QFETCH(QList<Window>, windows);
    QFETCH(QList<QList<TimedWord>>, heard);
    QFETCH(QList<TimedWord>, merged);
    QCOMPARE(MeetingTranscriber::mergeWindowWords(windows, heard), merged);
}

void TranscriberTest::longFileKeepsEachWordOnce()
{
    // A sentence spoken across the seam of the first two windows (50 to 53 s):
    // both windows hear its end, the transcript holds it once, so no line
    // starts before the one ahead of it ends.
    const QString sentence = u"Please send the invoice to the client on Monday morning."_s;
    const QString path = m_folder.filePath(u"long.wav"_s);
    // The sentence starts 1.5 s before the second window does, so it runs into the shared part.
    // The silence after it brings the file to more than 56.5 s, above the 53 s that would be heard
    // in one piece.
    QVERIFY(
        WavAudio::write(path, SpokenAudio::joined({SpokenAudio::silence(48.5), SpokenAudio::speech(sentence),
                                                   SpokenAudio::silence(8.0)})));
    const QList<TranscriptSegment> segments = MeetingTranscriber::transcribeLegacy(path, u"en-US"_s, {});
    QString heard;
    for (const TranscriptSegment& segment : segments)
        heard += QString::asprintf("[%.2f-%.2f] ", segment.start, segment.end) + segment.text + u' ';
    // Without this check an empty transcript would pass, since the loop below would have nothing
    // to compare.
    QVERIFY2(!segments.isEmpty(), "nothing heard");
    // A line may start exactly where the one before it ends. A second copy of the sentence's end
    // would start earlier than that and fail.
    for (qsizetype index = 1; index < segments.size(); ++index)
        QVERIFY2(segments.at(index).start >= segments.at(index - 1).end, qPrintable(heard));
}

void TranscriberTest::stopsWhenAsked()
{
    const QString path = m_folder.filePath(u"stopped.wav"_s);
    QVERIFY(WavAudio::write(path, SpokenAudio::silence(120.0)));
    std::stop_source stop;
    // The stop is requested before the call, so the result does not depend on how fast the
    // recogniser works.
    stop.request_stop();
    try {
        MeetingTranscriber::transcribeLegacy(path, u"en-US"_s, {}, {}, stop.get_token());
        QFAIL("went on after the stop");
    } catch (const TranscriptionError& error) {
        // A stop arrives as the same exception type as a real failure, so only the kind tells the
        // two apart.
        QCOMPARE(error.kind(), TranscriptionError::Kind::cancelled);
    }
}

VORNELO_TEST_GUILESS_MAIN(TranscriberTest)
#include "tst_transcriber.moc"
