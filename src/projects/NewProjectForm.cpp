/*
 * Collects the typed values of a project to be made and turns them into one backend insert.
 * Setters store a value and emit changed(), which is also how a view learns that canCreate() may
 * have flipped. create() takes its row from insert() before it first suspends, gets a token, sends
 * the row through the store's door and then moves the store's selection to the new project. After
 * each suspension it works through local pointers and a guarded pointer to the form.
 */
#include "projects/NewProjectForm.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "pricing/PriceColumns.h"
#include "projects/ProfileCurrency.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/DoorWrite.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"

#include <QPointer>

using namespace Qt::StringLiterals;

NewProjectForm::NewProjectForm(AppStore& store, AuthStore& auth, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth)
{}

void NewProjectForm::setName(const QString& name)
{
    m_name = name;
    emit changed();
}

void NewProjectForm::setDescription(const QString& description)
{
    m_description = description;
    emit changed();
}

void NewProjectForm::setTeamId(std::optional<QString> teamId)
{
    m_teamId = std::move(teamId);
    emit changed();
}

void NewProjectForm::setBilling(const Billing& billing)
{
    m_billing = billing;
    emit changed();
}

void NewProjectForm::setBillingInvalid(bool invalid)
{
    m_billingInvalid = invalid;
    emit changed();
}

QString NewProjectForm::currency() const
{
    return profileCurrency(m_store.profile());
}

// Each pair is a label and the value for setTeamId(); the personal entry carries none, the same
// value m_teamId starts with.
QList<std::pair<QString, std::optional<QString>>> NewProjectForm::teamOptions() const
{
    QList<std::pair<QString, std::optional<QString>>> options{
        {Loc::shared().t(u"np.personal"_s), std::nullopt}};
    for (const Team& team : m_store.account().teams())
        options.append({team.name, team.id});
    return options;
}

// A name of spaces and tabs is refused, while one holding just a line break passes, because
// trimBlanks() keeps line breaks.
bool NewProjectForm::canCreate() const
{
    return !m_saving && !m_billingInvalid && !trimBlanks(m_name).isEmpty();
}

ProjectInsert NewProjectForm::insert(const QString& userId) const
{
    // The cleaned billing feeds both the billing column and the separate hourly rate, so the two
    // agree; for other models hourly_rate stays unset.
    const Billing cleaned = Earnings::cleanBilling(m_billing);
    ProjectInsert row;
    row.user_id = userId;
    row.team_id = m_teamId;
    row.name = trimBlanks(m_name);
    if (!m_description.isEmpty())
        row.description = m_description;
    if (cleaned.model == BillingModel::hourly)
        row.hourly_rate = cleaned.unit_price;
    row.status = ProjectStatus::active;
    row.billing = cleaned;
    return row;
}

QCoro::Task<void> NewProjectForm::create()
{
    if (!canCreate())
        co_return;
    // Set before the first suspension, so a second call made while this one waits is turned away
    // by canCreate().
    m_saving = true;
    m_errorText.reset();
    emit changed();

    // The store and the session outlive a closed sheet; the form may not.
    const QPointer<NewProjectForm> self(this);
    // After a suspension `this` may be gone, so the rest of the run must use these locals and not
    // the members.
    AppStore* const store = &m_store;
    AuthStore* const auth = &m_auth;
    const Alive alive(store, auth);
    const SameAccount account(*auth);
    // Built now, so typing during the wait does not change what is sent; the user id is filled in
    // once the token is there.
    ProjectInsert row = insert(QString());

    const std::optional<QString> token = co_await auth->validToken(30);
    // Comes first after every wait: nothing of the store may be touched until it passes, and an
    // answer for another account is dropped.
    if (!alive || !account)
        co_return;
    const std::optional<QString> userId = auth->userId();
    if (!token || !userId) {
        if (self)
            self->finish(StoreTexts::notSignedIn());
        co_return;
    }

    row.user_id = *userId;
    const auto send = [token = *token, row] {
        return Supabase::shared().insert<Project>(u"projects"_s, token, row);
    };
    QList<Project> stored;
    QString failure;
    try {
        stored = co_await DoorWrite::newProjects(*store, *auth, send);
    } catch (...) {
        // Only noted here; the store hears of it after the check below has passed.
        failure = StoreTexts::failure(StoreTexts::createProjectFailed());
    }
    if (!alive || !account)
        co_return;
    if (!failure.isEmpty()) {
        store->setLastError(failure);
        if (self)
            self->finish(failure);
        co_return;
    }
    // No exception but no row either: this must return before first() is called, which needs a
    // non-empty list.
    if (stored.isEmpty()) {
        if (self)
            self->finish(StoreTexts::createProjectNoRow());
        co_return;
    }

    const Project project = stored.first();
    // The selection moves even when the form is gone; the task selection is cleared so none from
    // an earlier project remains.
    store->view().setSelectedProjectId(project.id);
    store->view().setSidebarSelection(ViewState::SidebarSelection::project(project.id));
    store->view().setSelectedTaskId(std::nullopt);
    if (!self)
        co_return;
    // Goes before created(), so its receivers already see saving() false and no error.
    self->finish(std::nullopt);
    emit self->created(project);
}

void NewProjectForm::finish(std::optional<QString> error)
{
    m_saving = false;
    m_errorText = std::move(error);
    emit changed();
}

QString NewProjectForm::trimBlanks(const QString& text)
{
    // Moves two indexes inward and copies once: space, tab, "Ab c", space has size 7, start stops
    // at 2 and end at 6, giving "Ab c". For blanks only, start reaches end and the result is
    // empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

#include "moc_NewProjectForm.cpp"
