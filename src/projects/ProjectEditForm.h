#pragma once

#include "pricing/PriceColumns.h"
#include "records/Billing.h"
#include "records/Project.h"
#include "store/ProjectBodies.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AppStore;
class AuthStore;

// What the project editor sheet holds and does, without its widgets: the
// project's name, description and billing as edited, the save that writes
// only what changed (the columns through the backend client, then the
// billing), and the archive. A save or archive that fails keeps every edit
// and says why; after a partial failure the parts that were stored count as
// the new starting point, so trying again sends only what is still unsaved.
class ProjectEditForm : public QObject
{
    Q_OBJECT

public:
    ProjectEditForm(Project project, AppStore& store, AuthStore& auth, QObject* parent = nullptr);

    // The project as last stored by this form (as opened, until a write answers).
    const Project& project() const { return m_project; }

    // Shows the project as opened: its name, description and the billing
    // the editor starts from. Typed values are replaced.
    void load();

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& description() const { return m_description; }
    void setDescription(const QString& description);
    const Billing& billing() const { return m_billing; }
    void setBilling(const Billing& billing);
    bool billingInvalid() const { return m_billingInvalid; }
    void setBillingInvalid(bool invalid);

    bool saving() const { return m_saving; }
    bool archiving() const { return m_archiving; }
    // Why the last save or archive did not go through; none after a success.
    const std::optional<QString>& errorText() const { return m_errorText; }

    // The profile's currency; "EUR" without a profile or a currency.
    QString currency() const;
    // Not while saving, with a name (blanks count), and valid amounts.
    bool canSave() const;

    // The columns that differ from the stored project: the name, and the
    // description when one is typed (a patch cannot clear it).
    ProjectPatch changedColumns() const;
    // The billing to store, or none when it means the same as the stored one.
    std::optional<Earnings::ProjectBillingWrite> billingWrite() const;

    // Writes what changed; finished() when everything was stored.
    QCoro::Task<void> save();
    // Sets the project's status to archived; typed edits are not written.
    QCoro::Task<void> archive();

    // What the backend answered to a column write.
    struct ColumnsAnswer;

signals:
    void changed();
    // The save or archive went through; the sheet closes.
    void finished();

private:
    // What a column write came to: the failure to show, none once the row is stored.
    static std::optional<QString> storeColumns(AppStore& store, const QPointer<ProjectEditForm>& self,
                                               const ColumnsAnswer& answer);
    void begin(bool& running);
    void end(bool& running, QStringList failures);

    AppStore& m_store;
    AuthStore& m_auth;
    Project m_project;
    QString m_name;
    QString m_description;
    Billing m_billing;
    std::optional<Billing> m_loadedBilling;
    bool m_billingInvalid = false;
    bool m_saving = false;
    bool m_archiving = false;
    std::optional<QString> m_errorText;
};
