#pragma once

#include "records/Billing.h"
#include "records/Project.h"
#include "store/ProjectBodies.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class AppStore;
class AuthStore;

// What the new-project sheet holds and does, without its widgets: the name,
// description, owning team and billing as typed, and the creation of the
// project row through the backend client. A created project goes first into
// the store's list and is selected; a failed one leaves every input as it
// was and says why.
class NewProjectForm : public QObject
{
    Q_OBJECT

public:
    NewProjectForm(AppStore& store, AuthStore& auth, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& description() const { return m_description; }
    void setDescription(const QString& description);
    // None: personal, owned by the user alone.
    const std::optional<QString>& teamId() const { return m_teamId; }
    void setTeamId(std::optional<QString> teamId);
    const Billing& billing() const { return m_billing; }
    void setBilling(const Billing& billing);
    // Whether an amount field of the billing editor holds text that is no amount.
    bool billingInvalid() const { return m_billingInvalid; }
    void setBillingInvalid(bool invalid);

    bool saving() const { return m_saving; }
    // Why the last create did not make a project; none after a success.
    const std::optional<QString>& errorText() const { return m_errorText; }

    // The profile's currency; "EUR" without a profile or a currency.
    QString currency() const;
    // The owner choices: personal first, then every team in the store's order.
    QList<std::pair<QString, std::optional<QString>>> teamOptions() const;
    // Not while saving, with a name of more than blanks, and valid amounts.
    bool canCreate() const;

    // The row that create() writes for the signed-in user `userId`.
    ProjectInsert insert(const QString& userId) const;

    // Writes the project; does nothing while it cannot create. Runs to its
    // end when the form is gone meanwhile: the project still goes into the store.
    QCoro::Task<void> create();

    // `text` without spaces and tabs at either end; line breaks stay.
    static QString trimBlanks(const QString& text);

signals:
    void changed();
    void created(const Project& project);

private:
    void finish(std::optional<QString> error);

    AppStore& m_store;
    AuthStore& m_auth;
    QString m_name;
    QString m_description;
    std::optional<QString> m_teamId;
    Billing m_billing;
    bool m_billingInvalid = false;
    bool m_saving = false;
    std::optional<QString> m_errorText;
};
