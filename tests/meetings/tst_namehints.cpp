#include "meetings/SpeechHints.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class NameHintsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleaning_data()
    {
        QTest::addColumn<QList<QStringList>>("groups");
        QTest::addColumn<qsizetype>("max");
        QTest::addColumn<QStringList>("hints");

        QTest::newRow("brackets and line breaks become blanks, later case twin dropped")
            << QList<QStringList>{{u"  Acme\n<Design>  Studio "_s}, {u"acme design studio"_s, u"Zeta"_s}}
            << qsizetype(100) << QStringList{u"Acme Design Studio"_s, u"Zeta"_s};
        QTest::newRow("stops at the maximum")
            << QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s}} << qsizetype(2) << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty and blank names are skipped")
            << QList<QStringList>{{u""_s, u" \t\r\n"_s, u"<>"_s, u"Real"_s}} << qsizetype(100)
            << QStringList{u"Real"_s};
        QTest::newRow("tabs and carriage returns collapse")
            << QList<QStringList>{{u"Web\t\tshop\r\nrelaunch"_s}} << qsizetype(100)
            << QStringList{u"Web shop relaunch"_s};
        QTest::newRow("first letter case wins across groups")
            << QList<QStringList>{{u"ACME"_s}, {u"Acme"_s, u"acme"_s}} << qsizetype(100)
            << QStringList{u"ACME"_s};
        QTest::newRow("nothing in") << QList<QStringList>{} << qsizetype(100) << QStringList{};
        QTest::newRow("maximum of zero") << QList<QStringList>{{u"a"_s}} << qsizetype(0) << QStringList{};
    }

    void cleaning()
    {
        QFETCH(QList<QStringList>, groups);
        QFETCH(qsizetype, max);
        QFETCH(QStringList, hints);
        QCOMPARE(SpeechHints::nameHints(groups, max), hints);
    }

    void longNamesKeepTheirFirstHundredCharacters()
    {
        const QString name = QString(250, u'x');
        QCOMPARE(SpeechHints::nameHints({{name}}, 100), QStringList{QString(100, u'x')});

        // Characters, not UTF-16 units: an emoji flag is one character of four units.
        const QString flags = QString(u"🇳🇱"_s).repeated(120);
        const QStringList hints = SpeechHints::nameHints({{flags}}, 100);
        QCOMPARE(hints, QStringList{QString(u"🇳🇱"_s).repeated(100)});

        // A cut that leaves a blank at the end is trimmed.
        const QString spaced = QString(99, u'y') + u" tail"_s;
        QCOMPARE(SpeechHints::nameHints({{spaced}}, 100), QStringList{QString(99, u'y')});
    }
};

VORNELO_TEST_GUILESS_MAIN(NameHintsTest)
#include "tst_namehints.moc"
