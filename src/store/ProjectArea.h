#pragma once

#include "pricing/PriceColumns.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "store/ProjectBodies.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// The writes on projects and on a task's price columns: a project's changed
// columns, its billing and its team, the archive of idle projects and the
// deletion of a project; and what the project and task lists show of money:
// the share of tracked time that is invoiced and the inputs of the pricing
// engine for earned and projected money. The project list itself is held by
// the account's rows (`store.account().projects()`).
class ProjectArea : public QObject
{
    Q_OBJECT

public:
    explicit ProjectArea(AppStore& store);

    // --- Writes; each reports its failure in the error banner

    // Sends only what `patch` carries.
    QCoro::Task<void> updateProject(QString projectId, ProjectPatch patch, AuthStore& auth);
    // Stores the billing and the hourly rate and clears the fixed total price.
    QCoro::Task<void> updateProjectBilling(Project project, Earnings::ProjectBillingWrite write,
                                           AuthStore& auth);
    // Writes all three price columns of the task.
    QCoro::Task<void> updateTaskPrice(TaskItem task, Earnings::PriceColumns price, AuthStore& auth);
    // Moves the project into the team, or back to personal without one.
    QCoro::Task<void> assignProjectToTeam(Project project, std::optional<QString> teamId, AuthStore& auth);
    // Archives the active projects last changed before `olderThanDays`
    // calendar days ago, one after the other; the number archived.
    QCoro::Task<int> archiveIdleProjects(int olderThanDays, AuthStore& auth);
    // Deletes the project row; its tasks leave the lists, the timer is bound
    // again and a selection of it moves to the first remaining project.
    QCoro::Task<void> deleteProject(Project project, AuthStore& auth);

    // --- Money and billing progress, from the store's current lists

    // The share of the task's loaded entries (by duration) that is on an
    // invoice, void ones included; none without tracked time.
    std::optional<double> billedFraction(const TaskItem& task) const;
    // The same over every task of the project; none without tasks or time.
    std::optional<double> billedFraction(const QString& projectId) const;

    // What the pricing engine prices for a project's money: the project
    // (none when unknown), its tasks, the profile's default hourly rate (0
    // without one), and whether only completed tasks count.
    struct MoneyInputs
    {
        std::optional<Project> project;
        QList<TaskItem> tasks;
        double defaultHourlyRate = 0;
        bool completedOnly = false;
    };
    // Earned money counts completed tasks, projected money every task.
    MoneyInputs earnedMoneyInputs(const QString& projectId) const;
    MoneyInputs projectedMoneyInputs(const QString& projectId) const;

private:
    MoneyInputs moneyInputs(const QString& projectId, bool completedOnly) const;

    AppStore& m_store;
};

// Only the columns in which `edited` differs from `loaded` (a column that
// `edited` leaves empty is not sent, since a patch cannot clear it).
ProjectPatch changedColumns(const Project& loaded, const Project& edited);
