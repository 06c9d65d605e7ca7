#include "shell/SidebarProjects.h"

#include "text/Loc.h"
#include "text/TextFill.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace SidebarProjects {

QString normalizedQuery(const QString& typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(typed.at(start)))
        ++start;
    while (end > start && blank(typed.at(end - 1)))
        --end;
    return typed.mid(start, end - start).toLower();
}

bool matches(const Project& project, const QString& query)
{
    if (query.isEmpty())
        return true;
    if (project.name.toLower().contains(query))
        return true;
    return project.description && project.description->toLower().contains(query);
}

QList<Section> sections(const QList<Project>& projects, const QList<Team>& teams, const QString& typedQuery)
{
    const QString query = normalizedQuery(typedQuery);
    Section personal{Section::Kind::personal, Loc::shared().t(u"side.personal"_s), {}};
    QMap<QString, Section> byTeam;
    for (const Project& project : projects) {
        if (!matches(project, query))
            continue;
        if (!project.team_id) {
            personal.projects.append(project);
            continue;
        }
        auto group = byTeam.find(*project.team_id);
        if (group == byTeam.end()) {
            QString title = u"Team"_s;
            for (const Team& team : teams) {
                if (team.id == *project.team_id) {
                    title = team.name;
                    break;
                }
            }
            group = byTeam.insert(*project.team_id, Section{Section::Kind::team, title, {}});
        }
        group->projects.append(project);
    }
    QList<Section> result;
    if (!personal.projects.isEmpty())
        result.append(personal);
    for (const Section& section : std::as_const(byTeam))
        result.append(section);
    return result;
}

QString initials(const QString& name)
{
    QString result;
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString& word = words.at(i);
        // A character outside the basic plane takes two code units.
        result += word.first(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1).toUpper();
    }
    return result;
}

QString taskCountText(int count, const QString& lang)
{
    if (count == 0)
        return Loc::text(u"side.noTasks"_s, lang);
    if (count == 1)
        return Loc::text(u"side.taskCountOne"_s, lang);
    return TextFill::printfStyle(Loc::text(u"side.taskCount"_s, lang), {count});
}

} // namespace SidebarProjects
