#pragma once

#include "records/Team.h"
#include "teams/TeamActivityFigures.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class AppStore;
class AuthStore;
class BrandLoader;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TeamWorkRows;

// The team activity dashboard: for the team chosen in its header, five
// tiles (members, running timers, projects, time today and over seven days),
// a card of the members with what each is running and their time, and a
// card of the team's projects. It loads the teams once when it opens and
// reads the team's tasks and entries of its period from the backend
// (TeamWorkRows), so that every member allowed to see the team sees the same
// figures; every figure is derived afresh at each drawing.
class TeamActivityView : public QDialog
{
    Q_OBJECT

public:
    TeamActivityView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    const std::optional<QString>& selectedTeamId() const { return m_selectedTeamId; }
    bool loading() const { return m_loading; }
    // The picker's label: "Pick team", the chosen team's name, or "?" when it is gone.
    QString currentTeamName() const;
    QToolButton* teamPicker() const { return m_picker; }

    void chooseTeam(const QString& teamId);

private:
    QCoro::Task<void> load();
    QList<Team> teams() const;
    void redraw();
    // Reads the team's tasks and entries of the dashboard's period from the backend.
    void followTeamWork(const QString& teamId, const ActivityMoment& moment);
    void fillPicker();
    QWidget* summaryStrip(const TeamActivity::Summary& summary) const;
    QWidget* membersCard(const QList<TeamActivity::MemberLine>& members) const;
    QWidget* memberRow(const TeamActivity::MemberLine& line) const;
    QWidget* projectsCard(const QList<TeamActivity::ProjectLine>& projects) const;
    QWidget* emptyCard() const;
    QWidget* pickCard() const;

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<QString> m_selectedTeamId;
    bool m_loading = true;
    QToolButton* m_picker = nullptr;
    BrandLoader* m_loader = nullptr;
    TeamWorkRows* m_rows;
    QVBoxLayout* m_content = nullptr;
};
