/*
 * Runs the dialog for teams: invitations, the team list, and the members, invite form and projects
 * of the picked team. The constructor builds the lasting frame of cards, connects the store's
 * signals to redraw() and starts load(). redraw() refills just the changing columns, while the two
 * input rows stay, so typed text survives. The user's actions are coroutines that set a busy flag
 * or call the store, wait, check that the dialog still exists and then update the shared state.
 * m_selectedTeamId decides which team the lower cards show.
 */
#include "teams/views/TeamsView.h"

#include "accounts/AuthStore.h"
#include "accounts/views/BackdropSheet.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "teams/TeamRoster.h"
#include "teams/views/TeamRowButton.h"
#include "teams/views/TeamViewParts.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/BrandLoader.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/Tag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using TeamViewParts::divider;
using TeamViewParts::label;
using TeamViewParts::SectionCard;
using TeamViewParts::text;

namespace {

// Moves two indexes inwards over spaces and tabs and cuts once: "\t Ops " becomes "Ops". `end`
// never passes `start`, so a text of blanks alone gives an empty string. Other kinds of white
// space are left in place.
QString blanksTrimmed(const QString& typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    while (start < end && (typed.at(start) == u' ' || typed.at(start) == u'\t'))
        ++start;
    while (end > start && (typed.at(end - 1) == u' ' || typed.at(end - 1) == u'\t'))
        --end;
    return typed.mid(start, end - start);
}

ThemeColor roleTint(TeamRole role)
{
    return role == TeamRole::owner ? Theme::primary : Theme::textMuted;
}

// Returns the whole line and hands out its label through textOut, which must not be null: the
// caller shows or hides the line and sets the text on the label.
QWidget* outcomeLine(SymbolName symbol, const ThemeColor& color, QLabel** textOut)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    row->addWidget(new SymbolView(symbol, 11.5, color), 0, Qt::AlignTop);
    *textOut = label(QString(), 11.5, QFont::Normal, color);
    (*textOut)->setWordWrap(true);
    row->addWidget(*textOut, 1);
    return line;
}

QPushButton* primaryButton(const QString& title)
{
    auto* button = new QPushButton(title);
    PrimaryButtonStyle::apply(button);
    button->setAccessibleName(title);
    // Push buttons in a dialog are auto-default by default, so Enter in a text field could press
    // one of them. This switches that off.
    button->setAutoDefault(false);
    return button;
}

QPushButton* ghostButton(const QString& title)
{
    auto* button = new QPushButton(title);
    GhostButtonStyle::apply(button);
    button->setAccessibleName(title);
    // Switched off for the same reason as in primaryButton().
    button->setAutoDefault(false);
    return button;
}

} // namespace

TeamsView::TeamsView(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent), m_store(store), m_auth(auth)
{
    const QString title = Loc::shared().t(u"sheet.teams"_s);
    QVBoxLayout* column = backdropSheet(this, {640, 784}, "person.3.fill"_sym, title);
    column->addWidget(SheetChrome::hero("person.3.fill"_sym, title,
                                        label(text("teamsSubtitle"), 12.5, QFont::Normal, Theme::textMuted),
                                        400));
    m_loader = new BrandLoader(QString());
    column->addWidget(m_loader, 0, Qt::AlignHCenter);

    // One holder for the cards lets redraw() hide them together while the loader is shown, without
    // touching the visibility of single cards.
    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(13);
    m_invitations = new SectionCard("envelope"_sym, text("invitations"));
    cards->addWidget(m_invitations);
    buildTeamsCard(cards);
    // Starts without a title, because the heading carries a count that redrawMembers() fills in;
    // m_projects gets its heading from redrawProjects() in the same way.
    m_members = new SectionCard("person.crop.circle"_sym, QString());
    cards->addWidget(m_members);
    buildInviteCard(cards);
    m_projects = new SectionCard("rectangle.stack.fill"_sym, QString());
    cards->addWidget(m_projects);
    column->addWidget(m_cards);
    column->addStretch(1);

    for (const auto changed :
         {&AccountData::teamsChanged, &AccountData::membersByTeamChanged, &AccountData::projectsChanged})
        connect(&store.account(), changed, this, &TeamsView::redraw);
    // The project rows show task counts, so a change of tasks needs a redraw too.
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &TeamsView::redraw);
    // Comes after the cards are built, since redraw() uses them, and before load(), so the loader
    // shows during the wait.
    redraw();
    load();
}

// Builds the card in two parts: m_teamRows, which redraw() empties and refills, and below the
// divider the row for a new team, which is built once.
void TeamsView::buildTeamsCard(QVBoxLayout* column)
{
    m_teamsCard = new SectionCard("person.2.fill"_sym, text("yourTeams"));
    // A layout of its own inside the body: clearing it leaves the divider and the name field
    // alone, so a store signal does not wipe a half-typed name.
    m_teamRows = new QVBoxLayout;
    m_teamRows->setContentsMargins(0, 0, 0, 0);
    m_teamRows->setSpacing(4);
    m_teamsCard->body()->addLayout(m_teamRows);
    auto* spaced = new QVBoxLayout;
    spaced->setContentsMargins(0, 2, 0, 2);
    spaced->addWidget(divider());
    m_teamsCard->body()->addLayout(spaced);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_newTeamName = new QLineEdit;
    m_newTeamName->setPlaceholderText(text("newTeamName"));
    m_newTeamName->setAccessibleName(text("newTeamName"));
    QELTextFieldStyle::apply(m_newTeamName);
    row->addWidget(m_newTeamName, 1);
    m_create = primaryButton(Loc::shared().t(u"common.create"_s));
    m_createSpinner = new BusySpinner(14, BusySpinner::Shape::OpenArc);
    row->addWidget(m_createSpinner);
    row->addWidget(m_create);
    m_teamsCard->body()->addLayout(row);
    connect(m_newTeamName, &QLineEdit::textChanged, this, &TeamsView::followCreateButton);
    // The lambda drops both the signal's checked flag and the returned task; the coroutine goes on
    // without anyone holding it.
    connect(m_create, &QPushButton::clicked, this, [this] { createTeam(); });
    // Sets the first state: button disabled for the empty field, spinner hidden. It needs m_create
    // and m_createSpinner, so it stays below their creation.
    followCreateButton();
    column->addWidget(m_teamsCard);
}

// Builds the form once. Its changing parts, which are the button, the spinner and the two outcome
// lines, are afterwards driven by showInviteState().
void TeamsView::buildInviteCard(QVBoxLayout* column)
{
    m_inviteCard = new SectionCard("envelope"_sym, text("inviteByEmail"));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_inviteEmail = new QLineEdit;
    m_inviteEmail->setPlaceholderText(text("inviteSample"));
    m_inviteEmail->setAccessibleName(text("inviteByEmail"));
    QELTextFieldStyle::apply(m_inviteEmail);
    row->addWidget(m_inviteEmail, 1);
    m_inviteRole = new QELSegmentedPicker;
    // The second string of each pair is the raw role that invite() turns back into a TeamRole; the
    // first is just its caption. A changed raw value would end in the editor fallback there.
    m_inviteRole->setOptions(QList<std::pair<QString, QString>>{{text("roleEditor"), u"editor"_s},
                                                                {text("roleViewer"), u"viewer"_s},
                                                                {text("roleOwner"), u"owner"_s}});
    m_inviteRole->setSelection(u"editor"_s);
    m_inviteRole->setFixedWidth(200);
    m_inviteRole->setAccessibleName(u"Role"_s);
    row->addWidget(m_inviteRole);
    m_inviteButton = primaryButton(text("invite"));
    m_inviteSpinner = new BusySpinner(14, BusySpinner::Shape::OpenArc);
    row->addWidget(m_inviteSpinner);
    row->addWidget(m_inviteButton);
    m_inviteCard->body()->addLayout(row);
    m_inviteCard->body()->addWidget(
        label(teamInviteText(u"inviteHint"_s, Loc::currentCode()), 11, QFont::Normal, Theme::textMuted));
    m_errorLine = outcomeLine("exclamationmark.triangle.fill"_sym, Theme::danger, &m_errorText);
    m_errorText->setAccessibleName(u"Invite error"_s);
    m_infoLine = outcomeLine("checkmark.seal.fill"_sym, Theme::success, &m_infoText);
    m_infoText->setAccessibleName(u"Invite result"_s);
    m_inviteCard->body()->addWidget(m_errorLine);
    m_inviteCard->body()->addWidget(m_infoLine);
    connect(m_inviteEmail, &QLineEdit::textChanged, this, &TeamsView::showInviteState);
    connect(m_inviteButton, &QPushButton::clicked, this, [this] {
        // The selection is optional and must not be dereferenced when empty, even though the card
        // is hidden without a present team.
        if (m_selectedTeamId)
            invite(*m_selectedTeamId);
    });
    // Hides the spinner and both outcome lines at the start; the widgets it touches have to exist
    // by now.
    showInviteState();
    column->addWidget(m_inviteCard);
}

QCoro::Task<void> TeamsView::load()
{
    // Watches the dialog and both stores across the wait; the test after it must come before the
    // first use of a member.
    const Alive alive(this, &m_store, &m_auth);
    co_await m_store.account().loadTeams(m_auth);
    if (!alive)
        co_return;
    // Falls back to the first joined team only when nothing is selected yet, so a selection made
    // during the wait, for example by accepting an invitation, is not overwritten.
    if (!m_selectedTeamId) {
        const QList<Team> joined =
            TeamRoster::joinedTeams(m_store.account().teams(), m_store.account().membersByTeam(),
                                    m_auth.userId().value_or(QString()));
        if (!joined.isEmpty())
            m_selectedTeamId = joined.first().id;
    }
    m_loading = false;
    redraw();
}

// A set id is not enough: the user may have left the team or it may have been removed since it was
// picked. False for an empty selection, without reading it.
bool TeamsView::selectedPresent(const QList<Team>& teams) const
{
    return m_selectedTeamId && std::any_of(teams.cbegin(), teams.cend(),
                                           [this](const Team& team) { return team.id == *m_selectedTeamId; });
}

// Brings the cards in line with the store. It also runs while loading; the cards are filled then
// but hidden with their holder. The joined teams are worked out once and used for both the rows
// and the test of the selection.
void TeamsView::redraw()
{
    m_loader->setVisible(m_loading);
    m_cards->setVisible(!m_loading);
    const QString userId = m_auth.userId().value_or(QString());
    const QList<Team> joined =
        TeamRoster::joinedTeams(m_store.account().teams(), m_store.account().membersByTeam(), userId);
    redrawInvitations(userId);
    redrawTeamRows(joined);
    const bool present = selectedPresent(joined);
    for (QWidget* card : {static_cast<QWidget*>(m_members), static_cast<QWidget*>(m_inviteCard),
                          static_cast<QWidget*>(m_projects)})
        card->setVisible(present);
    // The guard protects the dereference: `present` implies that the selection holds an id.
    if (present) {
        redrawMembers(*m_selectedTeamId);
        redrawProjects(*m_selectedTeamId);
    }
}

void TeamsView::redrawInvitations(const QString& userId)
{
    TeamViewParts::clear(m_invitations->body());
    // Fetched before the visibility is set, so the card disappears with the last pending
    // invitation instead of standing empty.
    const QList<TeamMember> pending = m_store.teams().pendingInvitations(userId);
    m_invitations->setVisible(!pending.isEmpty());
    for (const TeamMember& invitation : pending) {
        const QString teamId = invitation.team_id;
        // Looked up in the account's full team list and not in the joined ones, since an invited
        // user has not joined yet. A team that is not in the list is shown as "?".
        const QString team = TeamRoster::teamName(m_store.account().teams(), teamId).value_or(u"?"_s);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new TeamViewParts::Avatar(team, 28, 11, TeamViewParts::Avatar::Fill::splash));
        QLabel* line = label(TextFill::braces(text("invitationLine"),
                                              {{u"team"_s, team}, {u"role"_s, toRaw(invitation.role)}}),
                             12.5, QFont::DemiBold, Theme::textPrimary);
        line->setWordWrap(true);
        line->setAccessibleName(u"Invitation"_s);
        row->addWidget(line, 1);
        QPushButton* acceptButton = primaryButton(text("accept"));
        // Several invitations give several buttons with the same caption; the team's name in the
        // accessible name tells them apart.
        acceptButton->setAccessibleName(text("accept") + u' ' + team);
        QPushButton* declineButton = ghostButton(text("decline"));
        declineButton->setAccessibleName(text("decline") + u' ' + team);
        row->addWidget(acceptButton);
        row->addWidget(declineButton);
        // The id is captured by value, as the click comes long after this loop. Accepting may
        // rebuild these rows while the click is still being handled, which works because clear()
        // deletes widgets later.
        connect(acceptButton, &QPushButton::clicked, this, [this, teamId] { accept(teamId); });
        connect(declineButton, &QPushButton::clicked, this, [this, teamId] { decline(teamId); });
        // The row is added as a layout and not as a widget, so the next refill relies on clear()
        // going into nested layouts.
        m_invitations->body()->addLayout(row);
    }
}

// Rebuilds the rows in full, which is also how the check mark moves, as a row cannot change its
// selection. An empty list gets one line of text instead.
void TeamsView::redrawTeamRows(const QList<Team>& teams)
{
    TeamViewParts::clear(m_teamRows);
    if (teams.isEmpty()) {
        m_teamRows->addWidget(label(text("noTeams"), 12, QFont::Normal, Theme::textMuted));
        return;
    }
    const QString format = text("teamCounts");
    for (const Team& team : teams) {
        const qsizetype members = TeamRoster::memberCount(m_store.account().membersByTeam(), team.id);
        const qsizetype projects = TeamRoster::teamProjects(m_store.account().projects(), team.id).size();
        // Compares an optional with an id: with nothing selected the result is false and the row
        // shows the arrow.
        auto* row = new TeamRowButton(team.id, team.name, TextFill::printfStyle(format, {members, projects}),
                                      m_selectedTeamId == team.id);
        const QString teamId = team.id;
        connect(row, &TeamRowButton::clicked, this, [this, teamId] { pickTeam(teamId); });
        m_teamRows->addWidget(row);
    }
}

void TeamsView::redrawMembers(const QString& teamId)
{
    // value() gives an empty list for a team whose members are not in the map, which then reads as
    // a team without members.
    const QList<TeamMember> members = m_store.account().membersByTeam().value(teamId);
    // Set before the early return, so the heading says 0 for an empty list and does not keep the
    // count of the team shown before.
    m_members->setTitle(TextFill::printfStyle(text("membersCount"), {members.size()}));
    TeamViewParts::clear(m_members->body());
    if (members.isEmpty()) {
        m_members->body()->addWidget(label(text("noMembers"), 12, QFont::Normal, Theme::textMuted));
        return;
    }
    for (const TeamMember& member : members) {
        auto* row = new QWidget;
        row->setAccessibleName(member.email);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(10);
        line->addWidget(
            new TeamViewParts::Avatar(member.email, 28, 11, TeamViewParts::Avatar::Fill::primary));
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        names->addWidget(label(member.email, 12.5, QFont::DemiBold, Theme::textPrimary));
        // A missing date and an empty one both count as not accepted; any other text makes the
        // member active.
        const bool accepted = !member.accepted_at.value_or(QString()).isEmpty();
        QLabel* status = label(text(accepted ? "active" : "invited"), 10.5, QFont::Normal,
                               accepted ? Theme::success : Theme::textMuted);
        status->setAccessibleName(u"Status"_s);
        names->addWidget(status);
        line->addLayout(names);
        line->addStretch(1);
        auto* tag = new Tag(toRaw(member.role).toUpper(), roleTint(member.role));
        tag->setAccessibleName(u"Role"_s);
        line->addWidget(tag);
        m_members->body()->addWidget(row);
    }
}

// Follows the pattern of redrawMembers(): heading with the count first, then the cleared body,
// then either the hint or a row for each project.
void TeamsView::redrawProjects(const QString& teamId)
{
    const QList<Project> projects = TeamRoster::teamProjects(m_store.account().projects(), teamId);
    m_projects->setTitle(TextFill::printfStyle(text("teamProjects"), {projects.size()}));
    TeamViewParts::clear(m_projects->body());
    if (projects.isEmpty()) {
        QLabel* empty = label(text("noTeamProjects"), 12, QFont::Normal, Theme::textMuted);
        empty->setWordWrap(true);
        m_projects->body()->addWidget(empty);
        return;
    }
    for (const Project& project : projects) {
        auto* row = new QWidget;
        row->setAccessibleName(project.name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(8);
        line->addWidget(new SymbolView("rectangle.stack.fill"_sym, 11, Theme::primary));
        line->addWidget(label(project.name, 12.5, QFont::Medium, Theme::textPrimary));
        line->addStretch(1);
        const qsizetype tasks = TeamRoster::taskCount(m_store.tasks().tasksByProject(), project.id);
        QLabel* count =
            label(TextFill::printfStyle(text("tasksCount"), {tasks}), 11, QFont::Normal, Theme::textMuted);
        count->setAccessibleName(u"Tasks"_s);
        line->addWidget(count);
        m_projects->body()->addWidget(row);
    }
}

void TeamsView::pickTeam(const QString& teamId)
{
    // Picking the selected team again changes nothing, so the rebuild of the cards is spared.
    if (m_selectedTeamId == teamId)
        return;
    m_selectedTeamId = teamId;
    redraw();
}

// The button needs a name that is more than blanks and no creation under way; the second condition
// stops a further click from starting another team during the wait. It runs on each edit of the
// field and whenever m_creating changes.
void TeamsView::followCreateButton()
{
    m_create->setEnabled(!m_creating && !blanksTrimmed(m_newTeamName->text()).isEmpty());
    m_createSpinner->setVisible(m_creating);
}

// Creates the team and selects it. The busy flag goes up first, so every way out that still has a
// living dialog must lower it and call followCreateButton() again.
QCoro::Task<void> TeamsView::createTeam()
{
    const Alive alive(this, &m_store, &m_auth);
    m_creating = true;
    followCreateButton();
    const QString name = m_newTeamName->text().trimmed();
    // Can still happen although the button asks for a name: trimmed() strips more kinds of white
    // space than blanksTrimmed(), so a name of no-break spaces passes there and is empty here.
    if (name.isEmpty()) {
        m_creating = false;
        followCreateButton();
        co_return;
    }
    const std::optional<Team> team = co_await m_store.teams().createTeam(name, m_auth);
    if (!alive)
        co_return;
    // On failure the typed name and the old selection stay, so the user can try again.
    if (team) {
        // Clearing the field runs followCreateButton() while m_creating is still true; the call
        // further down is the one that hides the spinner.
        m_newTeamName->clear();
        m_selectedTeamId = team->id;
    }
    m_creating = false;
    followCreateButton();
    // Needed even if the store has already signalled the new team, because the selection was
    // changed only after the wait.
    redraw();
}

// Sole place where the invite state reaches the widgets, so whoever changes m_inviteWorking,
// m_inviteError or m_inviteInfo calls it afterwards. The button asks just for some text in the
// field; judging the address is left to the outcome of the invitation.
void TeamsView::showInviteState()
{
    m_inviteButton->setEnabled(!m_inviteWorking && !m_inviteEmail->text().isEmpty());
    m_inviteSpinner->setVisible(m_inviteWorking);
    m_errorText->setText(m_inviteError.value_or(QString()));
    m_errorLine->setVisible(m_inviteError.has_value());
    m_infoText->setText(m_inviteInfo.value_or(QString()));
    m_infoLine->setVisible(m_inviteInfo.has_value());
}

// The id is taken by value: the caller passes the content of m_selectedTeamId, which can change
// while the coroutine waits, and a reference would then point at another team.
QCoro::Task<void> TeamsView::invite(QString teamId)
{
    const Alive alive(this, &m_store, &m_auth);
    m_inviteWorking = true;
    // Both results are dropped before the wait, so an old message does not stand beside the
    // spinner.
    m_inviteError.reset();
    m_inviteInfo.reset();
    showInviteState();
    const QString typed = m_inviteEmail->text();
    // This form is used for the message; it falls back to the typed text when inviteEmail() yields
    // nothing. inviteMember() itself receives the text as typed.
    const QString address = TeamArea::inviteEmail(typed).value_or(typed);
    // An unknown raw value falls back to editor, the same role the picker starts with.
    const TeamRole role = fromRaw<TeamRole>(m_inviteRole->selectionAs<QString>()).value_or(TeamRole::editor);
    const TeamArea::InviteOutcome outcome =
        co_await m_store.teams().inviteMember(teamId, typed, role, m_auth);
    if (!alive)
        co_return;
    const QString message = TeamArea::message(outcome, address);
    // An address that is already a member or already invited counts as information and not as an
    // error. In these cases the field is emptied; in the others the text stays so that it can be
    // corrected.
    if (outcome == TeamArea::InviteOutcome::sent || outcome == TeamArea::InviteOutcome::alreadyMember ||
        outcome == TeamArea::InviteOutcome::alreadyInvited) {
        m_inviteInfo = message;
        m_inviteEmail->clear();
    } else {
        m_inviteError = message;
    }
    m_inviteWorking = false;
    // After a success the field is empty, so the button stays disabled; after an error the
    // remaining text enables it again.
    showInviteState();
}

// Takes the id by value, because it is used after the wait, when the clicked row and its lambda
// may be gone. If accepting fails, selection and rows stay as they were.
QCoro::Task<void> TeamsView::accept(QString teamId)
{
    const Alive alive(this, &m_store, &m_auth);
    const bool accepted = co_await m_store.teams().acceptInvitation(teamId, m_auth);
    if (!alive || !accepted)
        co_return;
    m_selectedTeamId = teamId;
    // Shows the joined team at once, without waiting for the refresh. No member is used after that
    // last wait, so it needs no second test of `alive`.
    redraw();
    co_await m_store.sync().refreshAll(m_auth);
}

// Changes neither the selection nor the cards itself; the row stays until the next redraw(), such
// as one started by a store signal.
void TeamsView::decline(const QString& teamId)
{
    m_store.teams().declineInvitation(teamId, m_auth);
}

#include "moc_TeamsView.cpp"
