/*
 * Checks how text turns into an amount and how an amount turns back into text, through the
 * functions of MoneyInput. Qt Test fills a table from each _data slot and then runs the slot of
 * the same name once per row. parseDecimal() answers with a number or none, while read() also
 * tells blank text from text that is no number. The text() test closes the circle by parsing what
 * was written.
 */
#include "records/MoneyInput.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestMoneyInput : public QObject
{
    Q_OBJECT

private slots:
    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");

        // Adds a row whose text must parse to the given value. Rows from notNumber() carry 0.0
        // only to fill the column, since the test compares values only when isNumber is true.
        auto number = [](const char* name, const QString& text, double value) {
            QTest::newRow(name) << text << true << value;
        };
        auto notNumber = [](const char* name, const QString& text) {
            QTest::newRow(name) << text << false << 0.0;
        };

        number("point grouping, comma decimal", u"1.234,56"_s, 1234.56);
        number("comma grouping, point decimal", u"1,234.56"_s, 1234.56);
        number("blank grouping", u"1 234,56"_s, 1234.56);
        number("apostrophe grouping", u"1'234.56"_s, 1234.56);
        number("no-break space grouping", u"1\u00a0234.56"_s, 1234.56);
        number("narrow no-break space and tab", u"\t1\u202f234,5 "_s, 1234.5);
        // One separator by itself is the decimal mark, even with three digits after it: 1.250 is
        // 1.25. Once it repeats, as in 1.250.000, it counts as grouping.
        number("single point is decimal", u"1.250"_s, 1.25);
        number("single comma is decimal", u"1,250"_s, 1.25);
        number("grouped points", u"1.250.000"_s, 1250000);
        number("grouped commas", u"1,250,000"_s, 1250000);
        number("blanks anywhere", u"1 2 3 4"_s, 1234);
        number("negative", u"-12,5"_s, -12.5);
        number("plus", u"+7"_s, 7);
        number("leading point", u".5"_s, 0.5);
        number("trailing point", u"5."_s, 5);
        number("trailing comma", u"5,"_s, 5);
        number("leading zeros", u"007"_s, 7);
        // The 1 stands at the 401st decimal, far below the smallest double, and reads as 0 instead
        // of none. At the other end 400 nines exceed the largest double, about 1.8e308, and must
        // give none.
        number("too small reads as zero", u"0."_s + QString(400, u'0') + u"1"_s, 0);

        notNumber("groups of two", u"12,34,56"_s);
        notNumber("groups of one", u"1.2.3"_s);
        notNumber("first group too long", u"1234.567,89"_s);
        notNumber("doubled comma", u"1,,5"_s);
        notNumber("point then comma", u"1.,5"_s);
        notNumber("two signs", u"--5"_s);
        notNumber("plus minus", u"+-5"_s);
        notNumber("minus sign character", u"\u22125"_s);
        notNumber("sign after digits", u"5-"_s);
        notNumber("point alone", u"."_s);
        notNumber("comma alone", u","_s);
        notNumber("sign alone", u"-"_s);
        notNumber("currency sign", u"€ 12"_s);
        notNumber("currency code", u"12 EUR"_s);
        notNumber("exponent", u"1e5"_s);
        notNumber("hexadecimal", u"0x10"_s);
        notNumber("empty", QString());
        notNumber("blank", u"  \u3000"_s);
        notNumber("typographic apostrophe", u"1\u2019234"_s);
        notNumber("wide digits", u"\uff11\uff12"_s);
        notNumber("too large", QString(400, u'9'));
    }

    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> parsed = MoneyInput::parseDecimal(text);
        // This comes first because QCOMPARE leaves the function on a mismatch, so the value is
        // dereferenced only when there is one.
        QCOMPARE(parsed.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*parsed, value);
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MoneyInput::Reading>("reading");
        QTest::newRow("empty") << QString() << MoneyInput::Reading::empty();
        QTest::newRow("blanks and apostrophes") << u" ' \u00a0"_s << MoneyInput::Reading::empty();
        QTest::newRow("number") << u"62,50"_s << MoneyInput::Reading::number(62.5);
        QTest::newRow("not a number") << u"abc"_s << MoneyInput::Reading::notANumber();
        // A sign is more than blank, so a lone one is an input error, whereas blanks and
        // apostrophes alone count as nothing entered.
        QTest::newRow("sign only") << u" - "_s << MoneyInput::Reading::notANumber();
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(MoneyInput::Reading, reading);
        QCOMPARE(MoneyInput::read(text), reading);
    }

    void text_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::newRow("German comma") << std::optional(12.5) << u"de"_s << u"12,5"_s;
        QTest::newRow("English point") << std::optional(12.5) << u"en"_s << u"12.5"_s;
        QTest::newRow("Dutch, no grouping") << std::optional(1234.5) << u"nl"_s << u"1234,5"_s;
        QTest::newRow("Japanese point") << std::optional(0.25) << u"ja"_s << u"0.25"_s;
        QTest::newRow("whole") << std::optional(2.0) << u"en"_s << u"2"_s;
        QTest::newRow("round number keeps its zeros") << std::optional(100.0) << u"fr"_s << u"100"_s;
        QTest::newRow("six decimals") << std::optional(0.1234567) << u"en"_s << u"0.123457"_s;
        // Rounding to six decimals leaves nothing of the amount, and the minus sign has to go with
        // it: the text is 0, not -0.
        QTest::newRow("tiny negative") << std::optional(-0.0000001) << u"en"_s << u"0"_s;
        QTest::newRow("negative") << std::optional(-3.75) << u"it"_s << u"-3,75"_s;
        QTest::newRow("absent") << std::optional<double>() << u"en"_s << QString();
        QTest::newRow("infinite") << std::optional(qInf()) << u"en"_s << QString();
        QTest::newRow("not a number") << std::optional(qQNaN()) << u"en"_s << QString();
    }

    void text()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QCOMPARE(MoneyInput::text(value, lang), text);
        // Absent, infinite and NaN values give empty text and are skipped, as there is no amount
        // to read back. The others must parse to the value rounded to six decimals: 0.1234567
        // becomes 0.123457. Adding 0.0 turns a negative zero, which -0.0000001 rounds to, into
        // plain zero.
        if (!text.isEmpty())
            QCOMPARE(MoneyInput::parseDecimal(text), std::optional(std::round(*value * 1e6) / 1e6 + 0.0));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestMoneyInput)
#include "tst_money.moc"
