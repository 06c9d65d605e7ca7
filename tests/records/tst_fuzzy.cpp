/*
 * Pins down fuzzy name matching at two levels: the score FuzzyMatch::similarity gives a pair of
 * texts, and the folded text FuzzyMatch::normalize returns. QtTest calls a `_data` slot first to
 * fill a table, then runs the slot of the same name once per row, with QFETCH reading the columns
 * by name.
 */
#include "records/FuzzyMatch.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestFuzzyMatch : public QObject
{
    Q_OBJECT

private slots:
    void similarity_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("score");

        QTest::newRow("same after folding") << u"Website redesign"_s << u"website  REDESIGN!"_s << 1.0;
        QTest::newRow("accents and punctuation") << u"Café Noir"_s << u"cafe-noir"_s << 1.0;
        QTest::newRow("composed and decomposed accent") << u"Caf\u00e9"_s << u"Cafe\u0301"_s << 1.0;
        QTest::newRow("empty name") << QString() << u"x"_s << 0.0;
        // Both sides fold to nothing, yet the score is 0.0: two empty results are no match.
        QTest::newRow("punctuation only") << u"!!!"_s << u"???"_s << 0.0;
        QTest::newRow("contained") << u"Acme"_s << u"Acme website"_s << 0.9;
        QTest::newRow("containing") << u"Acme website"_s << u"Acme"_s << 0.9;
        QTest::newRow("contained inside a word") << u"acme"_s << u"macmeister"_s << 0.9;
        // Argument order matters: this pair scores 0.8826, and 0.6993 with the sides swapped in
        // the next row.
        QTest::newRow("one typo, fewer words")
            << u"kitchen renovaton"_s << u"kitchen renovation plan"_s << 0.8826;
        QTest::newRow("one typo, more words")
            << u"kitchen renovation plan"_s << u"kitchen renovaton"_s << 0.6993;
        QTest::newRow("words swapped") << u"Jansen bakery"_s << u"Bakery Jansen"_s << 0.6538;
        QTest::newRow("letters swapped") << u"logo design"_s << u"logo desing"_s << 0.6432;
        QTest::newRow("one insert and one replace") << u"plan site"_s << u"plans sote"_s << 0.91;
        QTest::newRow("nothing alike") << u"abc"_s << u"xyz"_s << 0.0;
    }

    void similarity()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, score);
        const double actual = FuzzyMatch::similarity(a, b);
        // Expected scores carry four decimals, so half a unit of the last one is tolerated:
        // 0.88264 passes for 0.8826, 0.88266 fails.
        QVERIFY2(qAbs(actual - score) < 0.00005, qPrintable(QString::number(actual, 'f', 6)));
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("blanks and case") << u"  Héllo,  WORLD!! "_s << u"hello world"_s;
        // The emoji is two UTF-16 units but leaves a single blank.
        QTest::newRow("symbols become blanks") << u"a\u2014b\U0001F600c"_s << u"a b c"_s;
        QTest::newRow("digits kept") << u"Q4-2026 plan"_s << u"q4 2026 plan"_s;
        QTest::newRow("other scripts kept") << u"東京 Офис"_s << u"東京 офис"_s;
        QTest::newRow("nothing left") << u"!?  ."_s << QString();
    }

    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(FuzzyMatch::normalize(text), normalized);
        // Folding must be idempotent, so that text already normalized can be passed in again
        // unchanged.
        QCOMPARE(FuzzyMatch::normalize(normalized), normalized);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestFuzzyMatch)
#include "tst_fuzzy.moc"
