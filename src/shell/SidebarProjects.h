#pragma once

#include "records/Project.h"
#include "records/Team.h"

#include <QList>
#include <QString>

// What the sidebar's project list shows: which projects a typed filter
// keeps, how they fall into the personal section and one section per team,
// and the texts of a project line.
namespace SidebarProjects {

// A section of the list: the personal projects, or the projects of one team.
struct Section
{
    enum class Kind { personal, team };

    Kind kind = Kind::personal;
    QString title;
    QList<Project> projects;

    bool operator==(const Section&) const = default;
};

// The typed filter as it is compared: spaces and tabs trimmed at both ends
// (line breaks stay), lower-cased.
QString normalizedQuery(const QString& typed);

// Whether the project is kept by a normalized query: an empty query keeps
// every project, else its name or its description must contain the query,
// case ignored.
bool matches(const Project& project, const QString& query);

// The matching projects: first "Personal" (when there is one), then one
// section per team in ascending order of the team ids, titled with the
// team's name or "Team" when the team is not loaded. Inside a section the
// projects keep the order of `projects`.
QList<Section> sections(const QList<Project>& projects, const QList<Team>& teams, const QString& typedQuery);

// The first letters of the first two words of the name (words are split at
// spaces only), upper-cased; empty for a name without words.
QString initials(const QString& name);

// "no tasks", "1 task", "12 tasks" in the language `lang`.
QString taskCountText(int count, const QString& lang);

// The search field is shown from this many projects on.
constexpr int searchFieldFromCount = 4;

} // namespace SidebarProjects
