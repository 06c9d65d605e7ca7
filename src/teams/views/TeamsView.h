#pragma once

#include "records/Team.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class AppStore;
class AuthStore;
class BrandLoader;
class QELSegmentedPicker;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class BusySpinner;

namespace TeamViewParts {
class SectionCard;
}

// The teams sheet: the invitations waiting for the user's answer, the teams
// the user is in with their member and project counts, a field to create a
// team, and for the picked team its members, the invitation by e-mail and
// its projects. It keeps no data of its own: everything comes from the store
// and every change goes through the store's operations. Each opening starts
// afresh and loads the teams once; the first team is picked when none is.
class TeamsView : public QDialog
{
    Q_OBJECT

public:
    TeamsView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    const std::optional<QString>& selectedTeamId() const { return m_selectedTeamId; }
    bool loading() const { return m_loading; }
    bool creating() const { return m_creating; }
    bool inviteWorking() const { return m_inviteWorking; }
    const std::optional<QString>& inviteError() const { return m_inviteError; }
    const std::optional<QString>& inviteInfo() const { return m_inviteInfo; }

    void pickTeam(const QString& teamId);

    // The Create button's work: the typed name trimmed, a team created, picked
    // and the field emptied; a failure keeps the name.
    QCoro::Task<void> createTeam();
    // The Invite button's work for the picked team: one line of outcome under the field.
    QCoro::Task<void> invite(QString teamId);
    // The invitee's answers; accepting also reloads the user's data, so the
    // team's projects show at once.
    QCoro::Task<void> accept(QString teamId);
    void decline(const QString& teamId);

private:
    QCoro::Task<void> load();
    void buildTeamsCard(QVBoxLayout* column);
    void buildInviteCard(QVBoxLayout* column);
    void redraw();
    void redrawInvitations(const QString& userId);
    void redrawTeamRows(const QList<Team>& teams);
    void redrawMembers(const QString& teamId);
    void redrawProjects(const QString& teamId);
    void showInviteState();
    void followCreateButton();
    bool selectedPresent(const QList<Team>& teams) const;

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<QString> m_selectedTeamId;
    bool m_loading = true;
    bool m_creating = false;
    bool m_inviteWorking = false;
    std::optional<QString> m_inviteError;
    std::optional<QString> m_inviteInfo;

    BrandLoader* m_loader = nullptr;
    QWidget* m_cards = nullptr;
    TeamViewParts::SectionCard* m_invitations = nullptr;
    TeamViewParts::SectionCard* m_teamsCard = nullptr;
    QVBoxLayout* m_teamRows = nullptr;
    QLineEdit* m_newTeamName = nullptr;
    QPushButton* m_create = nullptr;
    BusySpinner* m_createSpinner = nullptr;
    TeamViewParts::SectionCard* m_members = nullptr;
    TeamViewParts::SectionCard* m_inviteCard = nullptr;
    QLineEdit* m_inviteEmail = nullptr;
    QELSegmentedPicker* m_inviteRole = nullptr;
    QPushButton* m_inviteButton = nullptr;
    BusySpinner* m_inviteSpinner = nullptr;
    QWidget* m_errorLine = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_infoLine = nullptr;
    QLabel* m_infoText = nullptr;
    TeamViewParts::SectionCard* m_projects = nullptr;
};
