/*
 * Checks that text is counted and cut by user-perceived characters and not by QChar, so a cut
 * cannot split an accent, an emoji or a line ending. One table feeds both Graphemes::count and
 * Graphemes::first.
 */
#include "records/Graphemes.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestGraphemes : public QObject
{
    Q_OBJECT

private slots:
    // `count` is the length of the whole text, while `taken` is how many characters are asked for
    // and may exceed it. In the emoji row, four code points fill eight QChars but make two
    // characters; the x brings the count to 3.
    void countsAndCutsWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("taken");
        QTest::addColumn<QString>("first");

        QTest::newRow("empty") << QString() << qsizetype(0) << qsizetype(3) << QString();
        QTest::newRow("plain, cut") << u"invoice"_s << qsizetype(7) << qsizetype(3) << u"inv"_s;
        QTest::newRow("fewer than asked") << u"ab"_s << qsizetype(2) << qsizetype(5) << u"ab"_s;
        QTest::newRow("none asked") << u"ab"_s << qsizetype(2) << qsizetype(0) << QString();
        // e and a combining acute accent are one character; never cut between them.
        QTest::newRow("combining mark") << u"e\u0301te"_s << qsizetype(3) << qsizetype(1) << u"e\u0301"_s;
        // A thumb with a skin tone and a flag: two code points each, outside the BMP.
        QTest::newRow("emoji sequences") << u"\U0001F44D\U0001F3FD\U0001F1F3\U0001F1F1x"_s << qsizetype(3)
                                         << qsizetype(2) << u"\U0001F44D\U0001F3FD\U0001F1F3\U0001F1F1"_s;
        // Taking two characters here returns three QChars, because \r\n stays together.
        QTest::newRow("CRLF is one") << u"a\r\nb"_s << qsizetype(3) << qsizetype(2) << u"a\r\n"_s;
    }

    void countsAndCutsWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, taken);
        QFETCH(QString, first);

        QCOMPARE(Graphemes::count(text), count);
        QCOMPARE(Graphemes::first(text, taken), first);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestGraphemes)
#include "tst_graphemes.moc"
