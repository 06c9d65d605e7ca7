#include "rest/LikePattern.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Postgres' LIKE and ILIKE as the row interface matches them, and in one
// pass over the text: the patterns that make a backtracking matcher take
// time without end are answered like any other.
class TestLikePattern : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void endsInEscape_data();
    void endsInEscape();
    void cacheHeldToItsBudget();
};

void TestLikePattern::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("expected");

    QTest::newRow("the whole text") << u"abc"_s << u"abc"_s << false << true;
    QTest::newRow("not a part of it") << u"ab"_s << u"abc"_s << false << false;
    QTest::newRow("empty pattern, empty text") << QString() << QString() << false << true;
    QTest::newRow("empty pattern, some text") << QString() << u"a"_s << false << false;
    QTest::newRow("% alone") << u"%"_s << QString() << false << true;
    QTest::newRow("prefix") << u"ab%"_s << u"abc"_s << false << true;
    QTest::newRow("suffix") << u"%bc"_s << u"abc"_s << false << true;
    QTest::newRow("inside") << u"%b%"_s << u"abc"_s << false << true;
    QTest::newRow("pieces in order") << u"a%c%e"_s << u"abcde"_s << false << true;
    QTest::newRow("pieces out of order") << u"a%d%c%e"_s << u"abcde"_s << false << false;
    QTest::newRow("first and last may not overlap") << u"ab%ba"_s << u"aba"_s << false << false;
    QTest::newRow("a later place of a piece") << u"%ab_d%"_s << u"abxabcd"_s << false << true;
    QTest::newRow("_ is one character") << u"a_c"_s << u"abc"_s << false << true;
    QTest::newRow("_ is not two") << u"a_c"_s << u"abbc"_s << false << false;
    QTest::newRow("_ is one character outside the BMP")
        << u"a_c"_s << u"a"_s + QString::fromUtf8("\xF0\x9F\x98\x80") + u"c"_s << false << true;
    QTest::newRow("escaped %") << u"100\\%"_s << u"100%"_s << false << true;
    QTest::newRow("escaped % is no wildcard") << u"100\\%"_s << u"1000"_s << false << false;
    QTest::newRow("escaped _") << u"a\\_c"_s << u"abc"_s << false << false;
    QTest::newRow("escaped backslash") << u"a\\\\c"_s << u"a\\c"_s << false << true;
    QTest::newRow("a trailing backslash is itself") << u"a\\"_s << u"a\\"_s << false << true;
    QTest::newRow("regular expression characters are plain")
        << u"a.*(b|c)+"_s << u"a.*(b|c)+"_s << false << true;
    QTest::newRow("regular expression characters match no other") << u"a.c"_s << u"abc"_s << false << false;
    QTest::newRow("like keeps case") << u"%IBAN%"_s << u"my iban"_s << false << false;
    QTest::newRow("ilike folds case") << u"%IBAN%"_s << u"my iban"_s << true << true;
    QTest::newRow("ilike folds beyond ASCII") << u"%ÉTÉ%"_s << u"un été"_s << true << true;
    QTest::newRow("a piece longer than 64 places")
        << u"%"_s + u"ab_"_s.repeated(40) + u"%"_s << u"zz"_s + u"abx"_s.repeated(40) + u"zz"_s << false
        << true;
    QTest::newRow("a piece longer than 64 places that is not there")
        << u"%"_s + u"ab_"_s.repeated(40) + u"c%"_s << u"abx"_s.repeated(400) << false << false;

    // Where a backtracking matcher tries every way to share the text out.
    const QString many(200000, u'a');
    QTest::newRow("many pieces that cannot all be met")
        << u"%a"_s.repeated(40) + u"%b"_s << many << false << false;
    QTest::newRow("many pieces, met at the end")
        << u"%a"_s.repeated(40) + u"%b"_s << many + u"b"_s << false << true;
    QTest::newRow("a long piece tried at every place")
        << u"%"_s + u"a_"_s.repeated(3000) + u"b%"_s << u"b"_s + many << false << false;
    QTest::newRow("a long piece found at the end")
        << u"%"_s + u"a_"_s.repeated(3000) + u"b"_s << many + u"b"_s << true << true;
}

void TestLikePattern::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, expected);
    QCOMPARE(LikePattern(pattern, ignoreCase).matches(text), expected);
}

void TestLikePattern::endsInEscape_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a backslash alone") << u"\\"_s << true;
    QTest::newRow("after text") << u"abc\\"_s << true;
    QTest::newRow("an escaped backslash") << u"abc\\\\"_s << false;
    QTest::newRow("an escaped backslash, then one more") << u"abc\\\\\\"_s << true;
    QTest::newRow("an escaped %") << u"abc\\%"_s << false;
    QTest::newRow("a backslash inside") << u"a\\bc"_s << false;
}

void TestLikePattern::endsInEscape()
{
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QCOMPARE(LikePattern::endsInEscape(pattern), expected);
}

// A pattern of `length` characters, each one the pattern has no other of
// (from `first` on): its tables grow with the square of its length.
static QString distinctCharacters(int first, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        text.append(QChar(char16_t(first + i)));
    }
    return text;
}

void TestLikePattern::cacheHeldToItsBudget()
{
    // Each request may bring patterns of new characters; however many come,
    // a thread keeps no more of them than its budget, and a pattern larger
    // than the whole budget is still matched.
    constexpr qsizetype budget = 256 * 1024;
    LikePatternCache cache(budget);
    for (int i = 0; i < 40; ++i) {
        const QString text = distinctCharacters(0x100 + i, 500);
        QVERIFY(cache.pattern(u"%"_s + text, false).matches(u"x"_s + text));
        QVERIFY2(cache.bytes() <= budget, qPrintable(QString::number(cache.bytes())));
    }
    const QString large = distinctCharacters(0x1000, 3000);
    const LikePattern& oversized = cache.pattern(large + u"%"_s, true);
    QVERIFY(oversized.bytes() > budget);
    QVERIFY(oversized.matches(large + u"y"_s));
    QVERIFY(cache.bytes() <= budget);
}

VORNELO_TEST_GUILESS_MAIN(TestLikePattern)
#include "tst_likepattern.moc"
