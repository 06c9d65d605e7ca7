/*
 * Feeds stand-up and recap answers to the checks that either accept them or name one problem as a
 * short code, such as "unknown_name" or "lines:2". A stand-up answer is cleaned, reshaped into
 * three labelled lines and then checked; a recap is cleaned and checked without reshaping. Both
 * checks hold the answer against a list of known names and a facts text. Slots ending in _data
 * supply the rows for the slot of the same name without that ending, and an empty problem column
 * means the answer must pass.
 */
#include "summaries/AnswerChecks.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using WorkSummary::cleanOutput;
using WorkSummary::Labels;
using WorkSummary::labels;
using WorkSummary::RecapFacts;
using WorkSummary::recapProblem;
using WorkSummary::standupProblem;
using WorkSummary::toThreeLines;
using WorkSummary::words;

namespace {

// The values go in by position: heading of the earlier day, heading of today, heading of the
// blockers, then the sentence for having no blockers.
const Labels englishLabels{u"Yesterday"_s, u"Today"_s, u"Blockers"_s, u"No blockers"_s};
const Labels dutchLabels{u"Gisteren"_s, u"Vandaag"_s, u"Blokkades"_s, u"Geen blokkades"_s};

// The number rows depend on these figures: "1 h 30 min" may be repeated, while "3 h" is unknown
// even though the digit 3 occurs in "30 March".
const QString answerChecksStandupFactsText =
    u"Today is Monday 30 March.\n"
    u"Last workday: Sunday 29 March (yesterday). Tracked that day: 1 h 30 min.\n"
    u"- \"Header\" (project \"Website\"): 1 h 30 min"_s;
const QStringList standupNames = {u"Header"_s, u"Website"_s};

// The figures agree with each other: 180 + 60 = 240 minutes, 180 of 240 is 75%, and the one
// project with earnings makes up the total. After changing one, adjust the others and
// answerChecksRecapFactsText.
RecapFacts recapFixture()
{
    RecapFacts facts;
    facts.from = u"2026-03-23"_s;
    facts.to = u"2026-03-30"_s;
    facts.totalMinutes = 240;
    facts.previousTotalMinutes = 150;
    facts.daysWorked = 3;
    facts.currency = u"EUR"_s;
    facts.projects = {{u"Shop"_s, 180, 1234.56, 75}, {u"Site"_s, 60, 0, 25}};
    facts.earningsTotal = 1234.56;
    facts.completedTasks = {u"Checkout"_s};
    return facts;
}

// Written by hand to match recapFixture(): 240 minutes become "4 h", 150 become "2 h 30 min" and
// 1234.56 becomes "€1,234.56". recapProblem gets both the text and the struct, so they must not
// drift apart.
const QString answerChecksRecapFactsText =
    u"Tracked this week: 4 h.\nTracked the previous week: 2 h 30 min.\n"
    u"Days worked: 3.\n- \"Shop\": 3 h, 75% of the time, earned €1,234.56\n"
    u"- \"Site\": 1 h, 25% of the time\nTasks completed this week: \"Checkout\"."_s;

} // namespace

class TestAnswerChecks : public QObject
{
    Q_OBJECT

private slots:
    void standupAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("problem");

        QTest::newRow("facts only")
            << u"Yesterday: 1 h 30 min on \"Header\".\nToday: nothing yet.\nBlockers: none."_s << u"en"_s
            << QString();
        // Passes because toThreeLines breaks the line before "Today" and "Blockers"; the check
        // itself wants three lines.
        QTest::newRow("one line is split")
            << u"Yesterday: 1 h 30 min on \"Header\". Today: more. Blockers: none."_s << u"en"_s << QString();
        // The last line is the fourth label, the no-blockers sentence, without a heading. It must
        // still be accepted as the blockers line.
        QTest::newRow("bare no blockers gets its label")
            << u"Yesterday: \"Header\".\nToday: more.\nNo blockers."_s << u"en"_s << QString();
        QTest::newRow("invented task")
            << u"Yesterday: \"Login page\".\nToday: more.\nBlockers: none."_s << u"en"_s << u"unknown_name"_s;
        // Guillemets count as quotation marks too, so a name cannot slip through by being quoted
        // in another style.
        QTest::newRow("invented project in other quotes")
            << u"Yesterday: «Intranet».\nToday: more.\nBlockers: none."_s << u"en"_s << u"unknown_name"_s;
        QTest::newRow("invented number") << u"Yesterday: 3 h on \"Header\".\nToday: more.\nBlockers: none."_s
                                         << u"en"_s << u"unknown_number"_s;
        // The code carries the number of lines found. Reshaping does not make up a missing
        // blockers line.
        QTest::newRow("two lines") << u"Yesterday: \"Header\".\nToday: more."_s << u"en"_s << u"lines:2"_s;
        // All three labels are present, but reshaping does not sort them, so the wrong order has
        // to be reported.
        QTest::newRow("lines out of order")
            << u"Today: more.\nYesterday: \"Header\".\nBlockers: none."_s << u"en"_s << u"labels"_s;
        // The stand-up prompt shows its example with words in angle brackets, such as "<duur>" in
        // Dutch; an answer that copies one instead of filling it in is rejected.
        QTest::newRow("placeholder") << u"Yesterday: <task>.\nToday: more.\nBlockers: none."_s << u"en"_s
                                     << u"placeholder"_s;
        // An invented name opening a line after its label.
        QTest::newRow("an invented client opening the blockers line")
            << u"Yesterday: 1 h 30 min on \"Header\".\nToday: more.\nBlockers: Initech has not paid."_s
            << u"en"_s << u"unknown_name"_s;
        QTest::newRow("an invented client opening today's line in Dutch")
            << u"Gisteren: 1 h 30 min aan \"Header\".\nVandaag: Globex bellen.\nBlokkades: geen."_s << u"nl"_s
            << u"unknown_name"_s;
        // "Ingepland:" puts a second colon in the line. It must be taken neither for a label nor
        // for a name, and "verder" after it stays an ordinary word.
        QTest::newRow("ordinary Dutch words opening the lines")
            << u"Gisteren: 1 h 30 min aan \"Header\".\nVandaag: Ingepland: verder met \"Website\".\nBlokkades: Geen."_s
            << u"nl"_s << QString();
        QTest::newRow("everyday Dutch words opening the lines")
            << u"Gisteren: 1 h 30 min aan \"Header\".\nVandaag: Verder met \"Website\".\nBlokkades: Geen."_s
            << u"nl"_s << QString();
        // Abbreviations the language's dictionary knows as written pass
        // wherever they stand; invented ones in capitals do not.
        QTest::newRow("abbreviations in English")
            << u"Yesterday: 1 h 30 min on \"Header\", the PDF is OK.\nToday: AI notes, BTW more.\nBlockers: none."_s
            << u"en"_s << QString();
        QTest::newRow("an abbreviation opening a line")
            << u"Yesterday: 1 h 30 min on \"Header\".\nToday: PDF export.\nBlockers: OK for now."_s << u"en"_s
            << QString();
        QTest::newRow("abbreviations in Dutch")
            << u"Gisteren: 1 h 30 min aan \"Header\", de PDF is OK.\nVandaag: AI en BTW.\nBlokkades: geen."_s
            << u"nl"_s << QString();
        QTest::newRow("an invented abbreviation")
            << u"Yesterday: 1 h 30 min on \"Header\".\nToday: call XQZV.\nBlockers: none."_s << u"en"_s
            << u"unknown_name"_s;
        QTest::newRow("an invented name in capitals in Dutch")
            << u"Gisteren: 1 h 30 min aan \"Header\".\nVandaag: GLOBEX bellen.\nBlokkades: geen."_s << u"nl"_s
            << u"unknown_name"_s;
        // The facts text is in English and itself contains "Tracked", yet that does not excuse the
        // word in a Dutch answer. The code names the word that was left over.
        QTest::newRow("English left in Dutch")
            << u"Gisteren: 1 h 30 min tracked.\nVandaag: meer.\nBlokkades: geen."_s << u"nl"_s
            << u"english:tracked"_s;
    }

    void standupAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, lang);
        QFETCH(QString, problem);
        // The local name hides the labels() function brought in by the using line above. A
        // language other than "nl" gets the English labels.
        const Labels& labels = lang == u"nl"_s ? dutchLabels : englishLabels;
        // Clean first, then split: the expected codes describe the reshaped text, not the raw
        // answer.
        const QString reshaped = toThreeLines(cleanOutput(answer), labels, lang);
        // A check without a problem returns no value; value_or turns that into the empty string
        // the passing rows hold.
        QCOMPARE(standupProblem(reshaped, labels, standupNames, answerChecksStandupFactsText, lang)
                     .value_or(QString()),
                 problem);
    }

    void recapAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("problem");

        // The comma groups thousands and the point starts the decimals, so "€1,234.56" has to be
        // read as one amount and not as 1 and 234.56.
        QTest::newRow("facts only, amount with points")
            << u"This week you tracked 4 h. Most of it went to \"Shop\", which earned €1,234.56."_s << u"en"_s
            << QString();
        QTest::newRow("empty") << QString() << u"en"_s << u"empty"_s;
        // "4 h" and "Shop" are both in the facts, so the leading dash is the sole reason to reject
        // this answer.
        QTest::newRow("a list") << u"- 4 h on \"Shop\"."_s << u"en"_s << u"list"_s;
        // The code carries the count. The row shows that eight sentences are too many, not where
        // the limit lies.
        QTest::newRow("eight sentences") << u"A. B. C. D. E. F. G. H."_s << u"en"_s << u"sentences:8"_s;
        QTest::newRow("invented project")
            << u"Most time went to \"Intranet\"."_s << u"en"_s << u"unknown_name"_s;
        QTest::newRow("invented number")
            << u"You tracked 12 h on \"Shop\"."_s << u"en"_s << u"unknown_number"_s;
        QTest::newRow("Dutch, an ordinary word opening the answer")
            << u"Afgelopen week registreerde je 4 h, vooral aan \"Shop\"."_s << u"nl"_s << QString();
        QTest::newRow("Dutch, an invented client opening a sentence")
            << u"Afgelopen week registreerde je 4 h. Globex belde."_s << u"nl"_s << u"unknown_name"_s;
    }

    // Invented content that neither quotes a name nor writes a new digit: a
    // name-like word the facts do not hold, and a number of the facts given
    // another meaning ("4 h" is not the 4 of "Monday 4 January").
    void inventedContent_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("problem");

        QTest::newRow("an unquoted client")
            << u"You worked on the secret merger deal for Acme."_s << u"unknown_name"_s;
        // The capital inside the word gives it away, a sign that also works in German, see
        // germanNounsAreNotNames().
        QTest::newRow("a product with a capital inside")
            << u"You shipped the iPhone build."_s << u"unknown_name"_s;
        QTest::newRow("two capitalised words opening a sentence")
            << u"Acme Corp paid on time."_s << u"unknown_name"_s;
        // Invented names opening a sentence or following a ":"; everyday
        // words and the facts' own there pass.
        QTest::newRow("an invented client opening the line")
            << u"Globex merger deal, 1 h 30 min."_s << u"unknown_name"_s;
        QTest::newRow("an invented client opening a sentence")
            << u"1 h 30 min on \"Header\". Globex called about the merger."_s << u"unknown_name"_s;
        QTest::newRow("an invented client after a colon")
            << u"Most of it went to \"Header\": Initech has not paid."_s << u"unknown_name"_s;
        QTest::newRow("an invented client of the week")
            << u"Initech was the client of the week."_s << u"unknown_name"_s;
        // A capital is normal at the start of a sentence, so being in the dictionary is not
        // enough: the word must also be known as an ordinary one.
        QTest::newRow("a word the dictionary knows only as a name")
            << u"London was busy, 1 h 30 min."_s << u"unknown_name"_s;
        // Ordinary words opening a sentence or following a ":" pass, as the
        // language's spelling dictionary knows them.
        QTest::newRow("a verb opening the line") << u"Logged 1 h 30 min on \"Header\"."_s << QString();
        QTest::newRow("a modal opening the line") << u"Will work on \"Header\" next."_s << QString();
        QTest::newRow("a gerund opening the line") << u"Planning to finish \"Header\"."_s << QString();
        QTest::newRow("a label of the answer's own") << u"Scheduled: more on \"Header\"."_s << QString();
        QTest::newRow("an adverb opening the line") << u"Currently nothing tracked."_s << QString();
        // "Zero" has no counterpart in the facts text and still passes, so a number spelled out
        // does not count as an invented one here.
        QTest::newRow("a number word opening the line")
            << u"Zero time tracked. Three days were worked."_s << QString();
        QTest::newRow("British spelling") << u"Organised the work on \"Header\"."_s << QString();
        // One straight and one curly apostrophe: both spellings must be recognised as the pronoun.
        QTest::newRow("the pronoun I") << u"I'm still on \"Header\". Then I’ll rest."_s << QString();
        QTest::newRow("everyday words and a weekday opening sentences")
            << u"The header took 1 h 30 min. Monday went to \"Header\". Nothing else."_s << QString();
        QTest::newRow("a name of the facts opening a sentence") << u"Website got 1 h 30 min."_s << QString();
        QTest::newRow("a day's number as hours") << u"You invoiced 4 h."_s << u"unknown_number"_s;
        // 1 h 30 min is 90 minutes, so the figure can be worked out from the facts, but as minutes
        // and not as euros.
        QTest::newRow("an amount from a duration") << u"You earned 90 €."_s << u"unknown_number"_s;
        QTest::newRow("facts as written")
            << u"On Monday 4 January you tracked 1 h 30 min on \"Header\"."_s << QString();
        QTest::newRow("a name written without quotes") << u"Most of it went to Website."_s << QString();
        // The facts say "Days worked: 3", so number and noun may change places as long as they
        // belong together.
        QTest::newRow("a bare count with its noun") << u"You worked on 3 days."_s << QString();
    }

    void inventedContent()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, problem);
        const QString factsText =
            u"Today is Tuesday 5 January.\n"
            u"Last workday: Monday 4 January (yesterday). Tracked that day: 1 h 30 min.\n"
            u"- \"Header\" (project \"Website\"): 1 h 30 min\nDays worked: 3."_s;
        // The sentence follows the label's colon here, while below it opens the recap. One row
        // therefore tests both positions, and neither call cleans or reshapes the text first.
        const QString standup = u"Yesterday: "_s + sentence + u"\nToday: more.\nBlockers: none."_s;
        QCOMPARE(standupProblem(standup, englishLabels, standupNames, factsText, u"en"_s).value_or(QString()),
                 problem);
        // The fixture's 240 minutes are 4 h, yet the row with "4 h" must fail in the recap too: a
        // duration has to be backed by factsText, not just by the struct.
        const RecapFacts facts = recapFixture();
        QCOMPARE(recapProblem(sentence, standupNames, factsText, facts, u"en"_s).value_or(QString()),
                 problem);
    }

    // German writes every noun with a capital: only a capital inside a word counts there.
    void germanNounsAreNotNames()
    {
        const Labels labels{u"Gestern"_s, u"Heute"_s, u"Blocker"_s, u"Keine Blocker"_s};
        // "Arbeit" and "Entwurf" are plain nouns with a capital in mid-sentence, which in an
        // English answer would mark an unknown name.
        const QString answer = u"Gestern: 1 h 30 min an \"Header\".\nHeute: Weitere Arbeit am Entwurf.\n"
                               u"Blocker: keine."_s;
        QCOMPARE(standupProblem(answer, labels, standupNames, answerChecksStandupFactsText, u"de"_s),
                 std::nullopt);
        const QString product =
            u"Gestern: 1 h 30 min an \"Header\".\nHeute: Arbeit am iPhone.\nBlocker: keine."_s;
        QCOMPARE(standupProblem(product, labels, standupNames, answerChecksStandupFactsText, u"de"_s),
                 std::optional(u"unknown_name"_s));
    }

    // Takes its rows from recapAnswers_data() further up. The known names come from the facts
    // themselves, unlike in inventedContent(), which passes standupNames.
    void recapAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, lang);
        QFETCH(QString, problem);
        const RecapFacts facts = recapFixture();
        QCOMPARE(recapProblem(cleanOutput(answer), facts.names(), answerChecksRecapFactsText, facts, lang)
                     .value_or(QString()),
                 problem);
    }

    void cleanUp_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("clean");

        // Heading and bold marks go, "\r\n" becomes "\n", blanks at line ends are dropped, and the
        // four line breaks in a row shrink to two, which leaves one empty line.
        QTest::newRow("bold, headings and line breaks")
            << u"## **Stand-up**\r\nYesterday: a  \r\n\r\n\r\n\r\nToday: b\n"_s
            << u"Stand-up\nYesterday: a\n\nToday: b"_s;
        // The em dash and the blanks around it become a comma and one blank; the stray underscores
        // and the outer white space disappear.
        QTest::newRow("em dash and blanks") << u"  \n Done \u2014 more__ \n"_s << u"Done, more"_s;
    }

    void cleanUp()
    {
        QFETCH(QString, answer);
        QFETCH(QString, clean);
        QCOMPARE(cleanOutput(answer), clean);
    }

    // Japanese puts no blank between sentences, so the break has to fall right after "。" and
    // before the next label. Breaking one character earlier would open the next line with the full
    // stop.
    void japaneseFullStopStaysOnItsLine()
    {
        const Labels labels{u"昨日"_s, u"今日"_s, u"ブロッカー"_s, u"ブロッカーなし"_s};
        QCOMPARE(toThreeLines(u"昨日：作業。今日：予定。ブロッカー：なし。"_s, labels, u"ja"_s),
                 u"昨日：作業。\n今日：予定。\nブロッカー：なし。"_s);
    }
};

// The class is defined in a .cpp file, so moc's output is included after it; without that the
// members declared by Q_OBJECT would have no definition.
VORNELO_TEST_GUILESS_MAIN(TestAnswerChecks)
#include "tst_answerchecks.moc"
