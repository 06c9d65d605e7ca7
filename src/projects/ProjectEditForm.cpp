/*
 * Edits a stored project by comparing typed values with the last stored state and sending the
 * difference. m_project is the baseline for name and description, m_loadedBilling the one for
 * billing, and each successful write moves its baseline forward. save() sends the columns first
 * and the billing second, gathering failures from both; archive() sends a status change through
 * the same sendColumns() and storeColumns(). begin() and end() frame every run, each with its own
 * flag, and end() decides whether finished() is emitted.
 */
#include "projects/ProjectEditForm.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "pricing/PriceWrites.h"
#include "projects/ProfileCurrency.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/DoorWrite.h"
#include "store/ProjectArea.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString projectsTable = u"projects"_s;

// An update that matched no row: the project was deleted, or the user may no
// longer change it.
QString notStored()
{
    return StoreTexts::updateProjectFailed() +
           u"the project was not found, or you may no longer change it."_s;
}

ProjectPatch archivedPatch()
{
    // Holds the status alone, which is what keeps typed edits out of an archive.
    ProjectPatch patch;
    patch.status = ProjectStatus::archived;
    return patch;
}

bool isEmpty(const ProjectPatch& patch)
{
    // Judged by the JSON, the form in which the patch is sent: no keys means nothing to write.
    return patch.toJson().isEmpty();
}

} // namespace

// Three outcomes: a failure text, rows, or neither, which means that the update matched no row.
struct ProjectEditForm::ColumnsAnswer
{
    QList<Project> rows;
    QString failure;
};

namespace {

// Writes the columns through the store's door: the row that comes back
// replaces the store's copy, unless the project is gone meanwhile.
QCoro::Task<ProjectEditForm::ColumnsAnswer> sendColumns(AppStore& store, AuthStore& auth, QString token,
                                                        QString projectId, ProjectPatch patch)
{
    ProjectEditForm::ColumnsAnswer answer;
    // Captures copies, so the request does not depend on the form, which may be closed while it
    // runs.
    const auto send = [token, query = RowQueries::byId(projectId), patch] {
        return Supabase::shared().update<Project>(projectsTable, token, query, patch);
    };
    try {
        answer.rows = co_await DoorWrite::projectChanges(store, auth, send);
    } catch (...) {
        answer.failure = StoreTexts::failure(StoreTexts::updateProjectFailed());
    }
    co_return answer;
}

} // namespace

ProjectEditForm::ProjectEditForm(Project project, AppStore& store, AuthStore& auth, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth), m_project(std::move(project))
{
    // Fills the fields at once; the changed() it emits here has no receivers yet.
    load();
}

void ProjectEditForm::load()
{
    m_name = m_project.name;
    m_description = m_project.description.value_or(QString());
    const std::optional<Profile>& profile = m_store.profile();
    const std::optional<double> defaultRate = profile ? profile->default_hourly_rate : std::nullopt;
    m_billing = Earnings::editorBilling(m_project, defaultRate);
    // The baseline is what the editor started from, not the raw project, so values that
    // editorBilling() filled in do not count as edits.
    m_loadedBilling = m_billing;
    emit changed();
}

void ProjectEditForm::setName(const QString& name)
{
    m_name = name;
    emit changed();
}

void ProjectEditForm::setDescription(const QString& description)
{
    m_description = description;
    emit changed();
}

void ProjectEditForm::setBilling(const Billing& billing)
{
    m_billing = billing;
    emit changed();
}

void ProjectEditForm::setBillingInvalid(bool invalid)
{
    m_billingInvalid = invalid;
    emit changed();
}

QString ProjectEditForm::currency() const
{
    return profileCurrency(m_store.profile());
}

bool ProjectEditForm::canSave() const
{
    return !m_saving && !m_name.isEmpty() && !m_billingInvalid;
}

ProjectPatch ProjectEditForm::changedColumns() const
{
    // Starts as a copy of the stored project, so only the two fields set below can differ from it.
    Project edited = m_project;
    edited.name = m_name;
    edited.description = m_description.isEmpty() ? std::nullopt : std::optional(m_description);
    // The leading "::" picks the free function; inside the class the plain name would mean this
    // method.
    return ::changedColumns(m_project, edited);
}

std::optional<Earnings::ProjectBillingWrite> ProjectEditForm::billingWrite() const
{
    return Earnings::projectBillingWrite(m_loadedBilling, m_billing);
}

QCoro::Task<void> ProjectEditForm::save()
{
    if (!canSave())
        co_return;
    // Sets the flag before the first suspension, so that canSave() refuses a second save
    // meanwhile.
    begin(m_saving);

    // The store and the session outlive a closed sheet; the form may not.
    const QPointer<ProjectEditForm> self(this);
    AppStore* const store = &m_store;
    AuthStore* const auth = &m_auth;
    const Alive alive(store, auth);
    const SameAccount account(*auth);
    const QString projectId = m_project.id;
    // Both parts are fixed before the first wait; what is typed later is left for the next save.
    const ProjectPatch patch = changedColumns();
    const std::optional<Earnings::ProjectBillingWrite> write = billingWrite();
    // Nothing to write counts as success: end() gets no failures and emits finished(), without a
    // token being asked for.
    if (isEmpty(patch) && !write) {
        end(m_saving, {});
        co_return;
    }

    const std::optional<QString> token = co_await auth->validToken(30);
    // Repeated after each wait: the store may only be used, and an answer only kept, while both
    // hold.
    if (!alive || !account)
        co_return;
    if (!token) {
        if (self)
            self->end(self->m_saving, {StoreTexts::notSignedIn()});
        co_return;
    }

    // Gathered rather than returned at the first one, so a failed column write does not keep the
    // billing from being tried.
    QStringList failures;
    if (!isEmpty(patch)) {
        const ColumnsAnswer answer = co_await sendColumns(*store, *auth, *token, projectId, patch);
        if (!alive || !account)
            co_return;
        if (const std::optional<QString> failure = storeColumns(*store, self, answer))
            failures.append(*failure);
    }

    if (write) {
        const auto send = [token = *token, projectId, write = *write] {
            return Earnings::writeProjectBilling(Supabase::shared(), token, projectId, write);
        };
        std::optional<Project> row;
        QString failure;
        try {
            row = co_await DoorWrite::projectChanges(*store, *auth, send);
        } catch (...) {
            failure = StoreTexts::failure(StoreTexts::updateBillingFailed());
        }
        if (!alive || !account)
            co_return;
        if (!failure.isEmpty()) {
            store->setLastError(failure);
            failures.append(failure);
        } else if (!row) {
            // An update that matched no row is shown in the form only; the store's last error is
            // set just for writes that threw.
            failures.append(notStored());
        } else if (self) {
            // If the columns failed but this went through, m_name still differs from the stored
            // row while the billing matches its new baseline, so the next save sends the columns
            // alone.
            self->m_project = *row;
            // Takes the billing that was sent, not m_billing, which may have been edited during
            // the write and would then wrongly count as stored.
            self->m_loadedBilling = write->billing;
        }
    }

    if (self)
        self->end(self->m_saving, failures);
}

QCoro::Task<void> ProjectEditForm::archive()
{
    // Needs no valid name or amounts, as none of the typed values are sent; only a running archive
    // blocks it.
    if (m_archiving)
        co_return;
    begin(m_archiving);

    const QPointer<ProjectEditForm> self(this);
    AppStore* const store = &m_store;
    AuthStore* const auth = &m_auth;
    const Alive alive(store, auth);
    const SameAccount account(*auth);
    const QString projectId = m_project.id;
    const ProjectPatch patch = archivedPatch();

    const std::optional<QString> token = co_await auth->validToken(30);
    if (!alive || !account)
        co_return;
    if (!token) {
        if (self)
            self->end(self->m_archiving, {StoreTexts::notSignedIn()});
        co_return;
    }

    const ColumnsAnswer answer = co_await sendColumns(*store, *auth, *token, projectId, patch);
    if (!alive || !account)
        co_return;
    // Called even when the form is gone, because a failure still has to reach the store.
    const std::optional<QString> failure = storeColumns(*store, self, answer);
    if (self)
        self->end(self->m_archiving, failure ? QStringList{*failure} : QStringList());
}

// Static, with the form as a guarded pointer, since it runs after a wait that the form may not
// have survived. The typed values are left alone; only the baseline m_project moves.
std::optional<QString> ProjectEditForm::storeColumns(AppStore& store, const QPointer<ProjectEditForm>& self,
                                                     const ColumnsAnswer& answer)
{
    if (!answer.failure.isEmpty()) {
        store.setLastError(answer.failure);
        return answer.failure;
    }
    if (answer.rows.isEmpty())
        return notStored();
    if (self)
        self->m_project = answer.rows.first();
    return std::nullopt;
}

// `running` refers to m_saving or m_archiving, so one pair of methods serves both actions; the
// same flag must be given to end().
void ProjectEditForm::begin(bool& running)
{
    running = true;
    m_errorText.reset();
    emit changed();
}

void ProjectEditForm::end(bool& running, QStringList failures)
{
    running = false;
    // Both writes can fail with the same text, for instance notStored() twice when the project was
    // deleted; it is then shown once.
    failures.removeDuplicates();
    m_errorText = failures.isEmpty() ? std::nullopt : std::optional(failures.join(u'\n'));
    // Sent before finished(), so whoever reacts to that one already sees the flag off and the
    // error text cleared.
    emit changed();
    if (failures.isEmpty())
        emit finished();
}

#include "moc_ProjectEditForm.cpp"
