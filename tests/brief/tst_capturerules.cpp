// The small rules of the capture sheet and the meeting recorder.

#include "brief/CaptureRules.h"
#include "brief/SpeakerNames.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class CaptureRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void clock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << u"00:00:00"_s;
        QTest::newRow("under a minute") << qint64(59) << u"00:00:59"_s;
        QTest::newRow("hour, minutes, seconds") << qint64(3725) << u"01:02:05"_s;
        QTest::newRow("a hundred hours") << qint64(360000) << u"100:00:00"_s;
    }

    void clock()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QCOMPARE(CaptureRules::clockText(seconds), shown);
    }

    void lengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("trimmed");
        QTest::addColumn<int>("withoutOuterBlanks");
        QTest::newRow("blanks, tabs and line breaks") << u" \t\nab c\n \t"_s << 4 << 6;
        QTest::newRow("accents and emoji count once") << u"e\u0301\U0001F600"_s << 2 << 2;
    }

    void lengths()
    {
        QFETCH(QString, text);
        QFETCH(int, trimmed);
        QFETCH(int, withoutOuterBlanks);
        QCOMPARE(CaptureRules::perceivedLength(CaptureRules::trimmed(text)), trimmed);
        QCOMPARE(CaptureRules::lengthWithoutOuterBlanks(text), withoutOuterBlanks);
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("dots and dashes") << u"ab.cd-ef@example.com"_s << u"Ab Cd Ef"_s;
        QTest::newRow("underscore") << u"gh_ij@example.com"_s << u"Gh Ij"_s;
        QTest::newRow("one letter") << u"x@example.com"_s << u"X"_s;
        QTest::newRow("only the first character") << u"kLm@example.com"_s << u"KLm"_s;
        QTest::newRow("digit first") << u"2fa@example.com"_s << u"2fa"_s;
        QTest::newRow("separators only") << u"._@example.com"_s << QString();
        QTest::newRow("no at sign") << u"jan.de-vries"_s << u"Jan De Vries"_s;
        QTest::newRow("at sign alone") << u"@"_s << u"@"_s;
    }

    void displayName()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QCOMPARE(SpeakerNames::displayName(email), name);
    }

    // Two teams sharing a member list the address once, in code-point order.
    void teamEmails()
    {
        QHash<QString, QList<TeamMember>> members;
        TeamMember ann;
        ann.email = u"ann@example.com"_s;
        TeamMember bob;
        bob.email = u"Bob@example.com"_s;
        members.insert(u"t1"_s, {ann, bob});
        members.insert(u"t2"_s, {ann});
        QCOMPARE(SpeakerNames::teamEmails(members),
                 (QStringList{u"Bob@example.com"_s, u"ann@example.com"_s}));
        QVERIFY(SpeakerNames::teamEmails({}).isEmpty());
    }

    // The menu shows names: the user's own display name for the own address,
    // names made of the others' addresses, the address where no name is made;
    // two members of one name show their addresses beside it, and picking
    // either fills in the name alone.
    void teammates()
    {
        using SpeakerNames::Teammate;
        const auto member = [](const QString& email) {
            TeamMember row;
            row.email = email;
            return row;
        };
        QHash<QString, QList<TeamMember>> members;
        members.insert(u"t1"_s, {member(u"me@example.com"_s), member(u"ann.lee@example.com"_s),
                                 member(u"._@example.com"_s)});
        members.insert(u"t2"_s, {member(u"ann.lee@other.org"_s)});
        QCOMPARE(
            SpeakerNames::teammates(members, u"me@example.com"_s, u"Sam & Co"_s),
            (QList<Teammate>{{u"._@example.com"_s, u"._@example.com"_s, u"._@example.com"_s},
                             {u"Ann Lee"_s, u"ann.lee@example.com"_s, u"Ann Lee (ann.lee@example.com)"_s},
                             {u"Ann Lee"_s, u"ann.lee@other.org"_s, u"Ann Lee (ann.lee@other.org)"_s},
                             {u"Sam & Co"_s, u"me@example.com"_s, u"Sam & Co"_s}}));
        QCOMPARE(SpeakerNames::teammates(members, u"me@example.com"_s, u"  "_s).constLast(),
                 (Teammate{u"Me"_s, u"me@example.com"_s, u"Me"_s}));
    }
};

VORNELO_TEST_GUILESS_MAIN(CaptureRulesTest)
#include "tst_capturerules.moc"
