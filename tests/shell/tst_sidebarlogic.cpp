// What the sidebar's project list keeps and how it groups and labels its
// lines: the filter, the personal and team sections, initials and counts.
#include "shell/SidebarProjects.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A teamId left out stays nullopt and makes the project personal, while an empty string still
// counts as a team id. The rows of sections_data() rely on that difference, so the default must
// not become an empty string.
Project project(const QString& id, const QString& name, std::optional<QString> teamId = std::nullopt,
                std::optional<QString> description = std::nullopt)
{
    Project p;
    p.id = id;
    p.name = name;
    p.team_id = std::move(teamId);
    p.description = std::move(description);
    return p;
}

Team team(const QString& id, const QString& name)
{
    Team t;
    t.id = id;
    t.name = name;
    return t;
}

// Keeps the order of the projects, so a comparison of ids checks their order as well as which ones
// are there.
QStringList ids(const QList<Project>& projects)
{
    QStringList result;
    for (const Project& p : projects)
        result.append(p.id);
    return result;
}

// "title: id id | title: id" for a quick look at the whole list.
QString outline(const QList<SidebarProjects::Section>& sections)
{
    // With no sections the parts stay empty and join to an empty string, which is what the "no
    // projects" row expects.
    QStringList parts;
    for (const SidebarProjects::Section& section : sections)
        parts.append(section.title + u": "_s + ids(section.projects).join(u' '));
    return parts.join(u" | "_s);
}

} // namespace

// Qt Test pairs each test with the function of the same name ending in _data and runs it once for
// each row. The tests hand plain lists and strings to SidebarProjects and compare what comes back,
// so no window or store is needed.
class SidebarLogicTest : public QObject
{
    Q_OBJECT

private slots:
    // Section titles are compared as English text, such as "Personal" and "Team", so the shared
    // language is fixed before the first test.
    void initTestCase() { Loc::shared().setLang(u"en"_s); }

    void filter_data();
    void filter();
    void sections_data();
    void sections();
    void initials_data();
    void initials();
    void taskCount_data();
    void taskCount();
};

void SidebarLogicTest::filter_data()
{
    // Column names and types have to match the QFETCH lines in filter(), or the row fails when it
    // runs.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("kept");

    // Names: "Website Redesign" (a), "Shop" (b, described "Online WEB shop"), "Garden" (c).
    QTest::newRow("empty keeps all") << QString() << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("only spaces keeps all") << u"   "_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("tabs and spaces trimmed") << u"\t garden \t"_s << QStringList{u"c"_s};
    QTest::newRow("capitals ignored") << u"REDESIGN"_s << QStringList{u"a"_s};
    // "web" is found in the name "Website Redesign" and in the description "Online WEB shop".
    // Garden has no description and must simply not match.
    QTest::newRow("description counts") << u"web"_s << QStringList{u"a"_s, u"b"_s};
    // "site r" runs from the end of "Website" into "Redesign", so the typed text is looked for as
    // one piece and not word by word.
    QTest::newRow("inner space kept") << u"site r"_s << QStringList{u"a"_s};
    // If the line break were trimmed too, "shop" would be left and b would be kept.
    QTest::newRow("line break is not trimmed") << u"shop\n"_s << QStringList{};
    QTest::newRow("nothing matches") << u"zzz"_s << QStringList{};
}

void SidebarLogicTest::filter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, kept);
    // None of these has a team, so the grouping leaves their order alone and the result can be
    // compared as a, b, c.
    const QList<Project> projects{project(u"a"_s, u"Website Redesign"_s),
                                  project(u"b"_s, u"Shop"_s, std::nullopt, u"Online WEB shop"_s),
                                  project(u"c"_s, u"Garden"_s)};
    QStringList result;
    for (const SidebarProjects::Section& section : SidebarProjects::sections(projects, {}, typed))
        result += ids(section.projects);
    QCOMPARE(result, kept);
}

void SidebarLogicTest::sections_data()
{
    QTest::addColumn<QList<Project>>("projects");
    QTest::addColumn<QList<Team>>("teams");
    QTest::addColumn<QString>("expected");

    // The list order and the names both put Alpha first; by id, t1 comes before t2 and Zulu leads.
    const QList<Team> teams{team(u"t2"_s, u"Alpha"_s), team(u"t1"_s, u"Zulu"_s)};
    QTest::newRow("personal first, teams by id not by name")
        << QList<Project>{project(u"x"_s, u"X"_s, u"t2"_s), project(u"p"_s, u"P"_s),
                          project(u"y"_s, u"Y"_s, u"t1"_s), project(u"q"_s, u"Q"_s),
                          project(u"z"_s, u"Z"_s, u"t2"_s)}
        << teams << u"Personal: p q | Zulu: y | Alpha: x z"_s;
    QTest::newRow("only team projects: no personal section")
        << QList<Project>{project(u"x"_s, u"X"_s, u"t1"_s)} << teams << u"Zulu: x"_s;
    // A project whose team is not in the list must still be shown, under the general title.
    QTest::newRow("unknown team is titled Team")
        << QList<Project>{project(u"x"_s, u"X"_s, u"gone"_s)} << teams << u"Team: x"_s;
    QTest::newRow("an empty team id is a team project")
        << QList<Project>{project(u"x"_s, u"X"_s, u""_s), project(u"p"_s, u"P"_s)} << teams
        << u"Personal: p | Team: x"_s;
    QTest::newRow("no projects, no sections") << QList<Project>{} << teams << QString();
}

void SidebarLogicTest::sections()
{
    QFETCH(QList<Project>, projects);
    QFETCH(QList<Team>, teams);
    QFETCH(QString, expected);
    QCOMPARE(outline(SidebarProjects::sections(projects, teams, QString())), expected);
}

void SidebarLogicTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");

    QTest::newRow("two words") << u"website redesign"_s << u"WR"_s;
    QTest::newRow("three words: first two") << u"big garden shed"_s << u"BG"_s;
    QTest::newRow("one word") << u"shop"_s << u"S"_s;
    // The spaces at the ends and between the words yield empty pieces, which must not take one of
    // the two places.
    QTest::newRow("extra spaces make no words") << u"  open   house  "_s << u"OH"_s;
    QTest::newRow("only spaces") << u"   "_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // "a\tb" counts as one word and gives A; the C comes from the word after the space.
    QTest::newRow("a tab does not split") << u"a\tb c"_s << u"AC"_s;
    // This character takes two UTF-16 units in a QString, so taking the first QChar would cut it
    // in half.
    QTest::newRow("a character beyond the basic plane stays whole")
        << u"\U0001F600 fun"_s << u"\U0001F600F"_s;
}

void SidebarLogicTest::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(SidebarProjects::initials(name), initials);
}

void SidebarLogicTest::taskCount_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << u"en"_s << 0 << u"no tasks"_s;
    QTest::newRow("one") << u"en"_s << 1 << u"1 task"_s;
    QTest::newRow("two") << u"en"_s << 2 << u"2 tasks"_s;
    QTest::newRow("twelve") << u"en"_s << 12 << u"12 tasks"_s;
    // The shared language is still English here, so the Dutch text has to come from the language
    // passed in.
    QTest::newRow("Dutch none") << u"nl"_s << 0 << u"geen taken"_s;
    QTest::newRow("Dutch one") << u"nl"_s << 1 << u"1 taak"_s;
    QTest::newRow("Dutch five") << u"nl"_s << 5 << u"5 taken"_s;
}

void SidebarLogicTest::taskCount()
{
    QFETCH(QString, lang);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(SidebarProjects::taskCountText(count, lang), text);
}

VORNELO_TEST_GUILESS_MAIN(SidebarLogicTest)
#include "tst_sidebarlogic.moc"
