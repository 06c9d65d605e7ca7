#include "brief/BriefRules.h"
#include "support/TestMain.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class BriefRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void hasEnoughText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enough");
        QTest::newRow("nine letters in blanks and tabs") << u"  \t123456789\t  "_s << false;
        QTest::newRow("ten letters") << u"1234567890"_s << true;
        QTest::newRow("no-break spaces do not count") << u"\u00a0\u2003123456789\u00a0"_s << false;
        QTest::newRow("ten line breaks count") << u"\n\n\n\n\n\n\n\n\n\n"_s << true;
        QTest::newRow("nine accented letters as eighteen code points")
            << u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"_s << false;
        QTest::newRow("ten emoji") << u"😀😀😀😀😀😀😀😀😀😀"_s << true;
        QTest::newRow("nine emoji as eighteen units") << u"😀😀😀😀😀😀😀😀😀"_s << false;
    }

    void hasEnoughText()
    {
        QFETCH(QString, text);
        QFETCH(bool, enough);
        QCOMPARE(BriefRules::hasEnoughText(text), enough);
    }

    void tags_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("fractions are cut off") << 85.9 << u"EUR 85/h"_s << u"85m"_s;
        QTest::newRow("ninety and a half") << 90.5 << u"EUR 90/h"_s << u"90m"_s;
        QTest::newRow("negative toward zero") << -2.7 << u"EUR -2/h"_s << u"-2m"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"EUR —/h"_s << u"—m"_s;
        QTest::newRow("beyond whole numbers") << 1e300 << u"EUR —/h"_s << u"—m"_s;
    }

    void tags()
    {
        QFETCH(double, value);
        QFETCH(QString, rate);
        QFETCH(QString, minutes);
        QCOMPARE(BriefRules::rateTag(value), rate);
        QCOMPARE(BriefRules::minutesTag(value), minutes);
    }

    void createdSomething_data()
    {
        QTest::addColumn<int>("projects");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("created");
        QTest::newRow("only matched") << 0 << 0 << 0.0 << false;
        QTest::newRow("a project") << 1 << 0 << 0.0 << true;
        QTest::newRow("a task") << 0 << 1 << 0.0 << true;
        QTest::newRow("half a minute") << 0 << 0 << 0.5 << true;
    }

    void createdSomething()
    {
        QFETCH(int, projects);
        QFETCH(int, tasks);
        QFETCH(double, minutes);
        QFETCH(bool, created);
        QCOMPARE(BriefRules::createdSomething(projects, tasks, minutes), created);
    }
};

VORNELO_TEST_GUILESS_MAIN(BriefRulesTest)
#include "tst_briefrules.moc"
