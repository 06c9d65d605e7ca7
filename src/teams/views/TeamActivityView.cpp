/*
 * Builds and refills the team activity dialog. The constructor sets up the picker, the loader and
 * an empty content column, wires the change signals to redraw(), then starts the coroutine load(),
 * which fetches the teams and picks the first joined one if none is chosen. redraw() reads the
 * store anew, empties the column and shows one of four states: loading, no teams, no valid choice,
 * or the figures. For the figures it points m_rows at the team's projects and turns its lists into
 * card data; m_rows signals back into redraw() when it changes.
 */
#include "teams/views/TeamActivityView.h"

#include "accounts/AuthStore.h"
#include "accounts/views/BackdropSheet.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "teams/TeamRoster.h"
#include "teams/TeamWorkRows.h"
#include "teams/views/StatTile.h"
#include "teams/views/TeamViewParts.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/BrandLoader.h"
#include "ui/Card.h"
#include "ui/MenuText.h"
#include "ui/PointerCursor.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/Tag.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using TeamViewParts::divider;
using TeamViewParts::label;
using TeamViewParts::text;

namespace {

// Returns the label it was given, so that the call can be nested inside addWidget().
QLabel* centred(QLabel* shown)
{
    shown->setAlignment(Qt::AlignCenter);
    shown->setWordWrap(true);
    return shown;
}

} // namespace

TeamActivityView::TeamActivityView(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent), m_store(store), m_auth(auth), m_rows(new TeamWorkRows(store, this))
{
    m_picker = new QToolButton;
    m_picker->setPopupMode(QToolButton::InstantPopup);
    m_picker->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-to-left layout puts the icon after the text, so the chevron stands at the right edge.
    m_picker->setLayoutDirection(Qt::RightToLeft);
    m_picker->setMenu(new QMenu(m_picker));
    m_picker->setFocusPolicy(Qt::StrongFocus);
    pointerCursor(m_picker);
    // The style sheet holds the colours as plain text and the icon is drawn in a fixed colour, so
    // both must be built again when the appearance changes; that is why this work sits in a
    // callback.
    followAppearance(m_picker, [this] {
        m_picker->setIcon(Symbols::icon("chevron.down"_sym, Theme::textFaint()));
        m_picker->setFont(Theme::systemFont(12, QFont::DemiBold));
        m_picker->setStyleSheet(
            u"QToolButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
            " padding: 5px 10px; } QToolButton::menu-indicator { image: none; }"_s.arg(
                Theme::surfaceRecessed().name(), Theme::textPrimary().name(), Theme::divider().name()));
    });
    // The menu is filled as it opens, so it lists the teams joined at that moment and needs no
    // upkeep in redraw().
    connect(m_picker->menu(), &QMenu::aboutToShow, this, &TeamActivityView::fillPicker);

    const QString title = text("teamActivity");
    QVBoxLayout* column = backdropSheet(this, {660, 784}, "waveform.path.ecg.rectangle"_sym, title, m_picker);
    connect(&Loc::shared(), &Loc::langChanged, this, [this] {
        setWindowTitle(teamScreenText(u"teamActivity"_s, Loc::shared().lang()));
        setAccessibleName(windowTitle());
    });
    column->addWidget(
        SheetChrome::hero("waveform.path.ecg.rectangle"_sym, text("activityTitle"),
                          label(text("activitySubtitle"), 12.5, QFont::Normal, Theme::textMuted), 420));
    m_loader = new BrandLoader(QString());
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_content = new QVBoxLayout;
    m_content->setSpacing(13);
    column->addLayout(m_content);
    column->addStretch(1);

    // The three signals have the same signature, so their member pointers fit in one list and the
    // loop needs no overloads.
    for (const auto changed :
         {&AccountData::teamsChanged, &AccountData::membersByTeamChanged, &AccountData::projectsChanged})
        connect(&store.account(), changed, this, &TeamActivityView::redraw);
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &TeamActivityView::redraw);
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, &TeamActivityView::redraw);
    connect(m_rows, &TeamWorkRows::changed, this, &TeamActivityView::redraw);
    // Drawn once before loading: m_loading starts as true, so the loader is visible while load()
    // waits for the teams.
    redraw();
    load();
}

// Derives the joined teams from the store at each call instead of caching them, so a change of
// teams or members shows at the next redraw. Without a signed-in user the id is passed as an empty
// string.
QList<Team> TeamActivityView::teams() const
{
    return TeamRoster::joinedTeams(m_store.account().teams(), m_store.account().membersByTeam(),
                                   m_auth.userId().value_or(QString()));
}

QCoro::Task<void> TeamActivityView::load()
{
    // Created before the wait and tested after it: the dialog or the stores may be destroyed while
    // the coroutine is suspended, and touching a member would then be a use after free.
    const Alive alive(this, &m_store, &m_auth);
    co_await m_store.account().loadTeams(m_auth);
    if (!alive)
        co_return;
    // The picker can already be used during the wait if the store knew some teams, so a choice
    // made meanwhile is kept. Otherwise the first joined team is taken; with no teams the choice
    // stays empty.
    if (!m_selectedTeamId) {
        const QList<Team> shown = teams();
        if (!shown.isEmpty())
            m_selectedTeamId = shown.first().id;
    }
    // This is the one place that ends the loading state, and nothing sets it again, so later
    // changes redraw the cards without bringing the loader back.
    m_loading = false;
    redraw();
}

QString TeamActivityView::currentTeamName() const
{
    if (!m_selectedTeamId)
        return text("pickTeam");
    // The name is looked up among the joined teams, so a team the user no longer belongs to counts
    // as gone even if its id is still selected.
    return TeamRoster::teamName(teams(), *m_selectedTeamId).value_or(u"?"_s);
}

// The id is stored unchecked; redraw() tests it against the joined teams and shows the hint card
// if it is not among them.
void TeamActivityView::chooseTeam(const QString& teamId)
{
    m_selectedTeamId = teamId;
    redraw();
}

void TeamActivityView::fillPicker()
{
    QMenu* menu = m_picker->menu();
    // Clearing deletes the menu's own old actions together with their connections, so reopening
    // the menu does not pile up entries.
    menu->clear();
    for (const Team& team : teams()) {
        QAction* item = menu->addAction(menuText(team.name));
        // The id is copied into the lambda because `team` refers into a temporary list that is
        // gone when the action is triggered.
        const QString teamId = team.id;
        connect(item, &QAction::triggered, this, [this, teamId] { chooseTeam(teamId); });
    }
}

// Tells m_rows which projects to cover and from when. It runs at each redraw that shows figures,
// including those m_rows itself caused, so within one day follow() is called again with the same
// start. Example: at 15:00 on the 10th, seven days back is 15:00 on the 3rd, and the start passed
// is the beginning of the 3rd. The conversion to the moment's zone comes first so that the date is
// the one of that zone.
void TeamActivityView::followTeamWork(const QString& teamId, const ActivityMoment& moment)
{
    QStringList projectIds;
    for (const Project& project : TeamRoster::teamProjects(m_store.account().projects(), teamId))
        projectIds.append(project.id);
    // The seven days start the same clock time a week ago: from the start of that day on.
    m_rows->follow(projectIds, moment.startOfDay(moment.now.toTimeZone(moment.zone).addDays(-7)), &m_auth);
}

// Rebuilds what lies below the hero from the current store. The order of the tests matters:
// loading comes before the empty list, because before the first answer an empty list does not yet
// mean that there are no teams.
void TeamActivityView::redraw()
{
    const QList<Team> shown = teams();
    m_picker->setVisible(!shown.isEmpty());
    m_picker->setText(menuText(currentTeamName()));
    m_picker->setAccessibleName(currentTeamName());
    m_loader->setVisible(m_loading);
    // Emptied before the early returns, so cards of an earlier state do not stay beside the loader
    // or a hint.
    TeamViewParts::clear(m_content);
    if (m_loading)
        return;
    if (shown.isEmpty()) {
        m_content->addWidget(emptyCard());
        return;
    }
    // The stored id is left alone when its team is missing, so the figures return by themselves if
    // the team shows up again.
    if (!m_selectedTeamId || !TeamRoster::teamName(shown, *m_selectedTeamId)) {
        m_content->addWidget(pickCard());
        return;
    }
    // One moment serves both the fetch and the figures, so the two agree on what "today" and the
    // seven days are, even when a redraw falls at midnight.
    const ActivityMoment moment = ActivityMoment::current();
    // Must come before m_rows->lists() is read, so that the rows are already set to the chosen
    // team. What arrives later comes in through the changed signal and another redraw().
    followTeamWork(*m_selectedTeamId, moment);
    const TeamActivity::Figures figures = TeamActivity::figures(m_rows->lists(), *m_selectedTeamId, moment);
    m_content->addWidget(summaryStrip(figures.summary));
    m_content->addWidget(membersCard(figures.members));
    m_content->addWidget(projectsCard(figures.projects));
}

// Like the card builders below, it returns a widget without a parent. Adding it to m_content gives
// it one, and TeamViewParts::clear() disposes of it at the next redraw.
QWidget* TeamActivityView::summaryStrip(const TeamActivity::Summary& summary) const
{
    auto* strip = new QWidget;
    strip->setAccessibleName(u"Summary"_s);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new StatTile(text("tileMembers"), QString::number(summary.members), "person.2.fill"_sym,
                                Theme::textPrimary));
    // The running count turns to the success colour from one timer on; at 0 it looks like the
    // other tiles.
    row->addWidget(new StatTile(text("tileRunning"), QString::number(summary.running), "play.circle.fill"_sym,
                                summary.running >= 1 ? Theme::success : Theme::textPrimary));
    row->addWidget(new StatTile(text("tileProjects"), QString::number(summary.projects),
                                "rectangle.stack.fill"_sym, Theme::textPrimary));
    row->addWidget(new StatTile(text("tileToday"), formatHM(summary.todaySeconds), "sun.max.fill"_sym,
                                Theme::textPrimary));
    row->addWidget(
        new StatTile(text("tileWeek"), formatHM(summary.weekSeconds), "calendar"_sym, Theme::textPrimary));
    return strip;
}

QWidget* TeamActivityView::membersCard(const QList<TeamActivity::MemberLine>& members) const
{
    auto* card = new TeamViewParts::SectionCard("person.crop.circle"_sym, text("members"), 9);
    if (members.isEmpty())
        card->body()->addWidget(label(text("noMembers"), 12, QFont::Normal, Theme::textMuted));
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The line goes before each row but the first, so three members get two dividers and none
        // hangs at the top or bottom.
        if (i > 0)
            card->body()->addWidget(divider());
        card->body()->addWidget(memberRow(members.at(i)));
    }
    return card;
}

// Lays out one member in three parts: the avatar, a column with email, role and activity, and the
// times at the right. The row is named after the email, so the repeated names inside it, such as
// "Today", can be told apart by their row.
QWidget* TeamActivityView::memberRow(const TeamActivity::MemberLine& line) const
{
    auto* row = new QWidget;
    row->setAccessibleName(line.member.email);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(11);
    layout->addWidget(
        new TeamViewParts::Avatar(line.member.email, 34, 13, TeamViewParts::Avatar::Fill::primary));

    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(label(line.member.email, 12.5, QFont::Bold, Theme::textPrimary));
    first->addWidget(new Tag(toRaw(line.member.role).toUpper(),
                             line.member.role == TeamRole::owner ? Theme::primary : Theme::textMuted));
    first->addStretch(1);
    who->addLayout(first);
    // `running` may be empty, so its title is read only inside this branch. Both branches name
    // their label "Activity", which lets it be found whether or not a timer runs.
    if (line.running) {
        auto* running = new QHBoxLayout;
        running->setSpacing(4);
        running->addWidget(new TeamViewParts::Dot(6, Theme::success));
        QLabel* task = label(TextFill::printfStyle(text("runningTask"), {line.running->title}), 11,
                             QFont::Normal, Theme::success);
        task->setAccessibleName(u"Activity"_s);
        running->addWidget(task);
        running->addStretch(1);
        who->addLayout(running);
    } else {
        QLabel* idle = label(text("idle"), 11, QFont::Normal, Theme::textFaint);
        idle->setAccessibleName(u"Activity"_s);
        who->addWidget(idle);
    }
    // The stretch gives the spare width to this column, which pushes the times against the right
    // edge.
    layout->addLayout(who, 1);

    auto* times = new QVBoxLayout;
    times->setSpacing(2);
    QLabel* today = label(formatHM(line.todaySeconds), 12, QFont::Black, Theme::textPrimary);
    today->setAlignment(Qt::AlignRight);
    today->setAccessibleName(u"Today"_s);
    QLabel* week = label(TextFill::printfStyle(text("todayWeek"), {formatHM(line.weekSeconds)}), 9.5,
                         QFont::Normal, Theme::textMuted);
    week->setAlignment(Qt::AlignRight);
    week->setAccessibleName(u"Seven days"_s);
    times->addWidget(today);
    times->addWidget(week);
    layout->addLayout(times);
    return row;
}

QWidget* TeamActivityView::projectsCard(const QList<TeamActivity::ProjectLine>& projects) const
{
    // The number in the heading is the size of the very list drawn below, so heading and rows
    // cannot disagree. An empty list shows 0 and a line of text.
    auto* card = new TeamViewParts::SectionCard(
        "rectangle.stack.fill"_sym, TextFill::printfStyle(text("projectsCount"), {projects.size()}), 9);
    if (projects.isEmpty())
        card->body()->addWidget(label(text("noActivityProjects"), 12, QFont::Normal, Theme::textMuted));
    // Unlike the members, the project rows have no dividers between them; the card's spacing of 9
    // separates them.
    for (const TeamActivity::ProjectLine& line : projects) {
        auto* row = new QWidget;
        row->setAccessibleName(line.project.name);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 3, 0, 3);
        layout->setSpacing(8);
        layout->addWidget(new SymbolView("rectangle.stack.fill"_sym, 11, Theme::primary));
        layout->addWidget(label(line.project.name, 12.5, QFont::Medium, Theme::textPrimary));
        layout->addStretch(1);
        QLabel* count = label(TextFill::printfStyle(text("tasksCount"), {line.taskCount}), 11, QFont::Normal,
                              Theme::textMuted);
        count->setAccessibleName(u"Tasks"_s);
        layout->addWidget(count);
        card->body()->addWidget(row);
    }
    return card;
}

// Shown once loading is over and the user has joined no team; the picker is hidden in that state.
QWidget* TeamActivityView::emptyCard() const
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 14, 0, 14);
    column->setSpacing(8);
    column->addWidget(new SymbolView("person.3"_sym, 26, Theme::textFaint), 0, Qt::AlignHCenter);
    column->addWidget(centred(label(text("noTeamsTitle"), 13, QFont::DemiBold, Theme::textPrimary)));
    column->addWidget(centred(label(text("noTeamsHint"), 11.5, QFont::Normal, Theme::textMuted)));
    auto* card = new Card(inner);
    card->setAccessibleName(text("noTeamsTitle"));
    return card;
}

// Shown when there are joined teams but none is chosen, or the chosen one is no longer among them.
// The picker stays visible, so the user can act on the hint.
QWidget* TeamActivityView::pickCard() const
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 10, 0, 10);
    column->addWidget(centred(label(text("pickTeamHint"), 12, QFont::Normal, Theme::textMuted)));
    auto* card = new Card(inner);
    card->setAccessibleName(text("pickTeamHint"));
    return card;
}

#include "moc_TeamActivityView.cpp"
