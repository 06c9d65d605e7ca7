#include "composer/ComposerState.h"

#include "accounts/AuthStore.h"
#include "composer/ComposerPeriod.h"
#include "invoices/StyleBrand.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/InvoiceNumbers.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

QString trimmedText(const QString& text)
{
    return text.trimmed();
}

} // namespace

ComposerState::ComposerState(AppStore& store, AuthStore& auth, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth)
{
    const QDateTime now = Clock::now();
    const QDateTime monthBack = now.toLocalTime().addDays(-30);
    m_fields.from = monthBack.isValid() ? monthBack : now;
    m_fields.to = now;
    const QDateTime dueDay = now.toLocalTime().addDays(14);
    m_fields.due = dueDay.isValid() ? dueDay : now;
    // A style made while the composer waits (in the design hub or sheet) is used at once.
    connect(&store.account(), &AccountData::invoiceTemplatesChanged, this,
            &ComposerState::followActiveTemplate);
}

void ComposerState::edit(const std::function<void(ComposerFields&)>& change)
{
    change(m_fields);
    emit changed();
}

Composition::Choices ComposerState::choices() const
{
    Composition::Choices made;
    made.from = m_fields.from;
    made.to = m_fields.to;
    made.selectedTaskIds = m_fields.selectedTaskIds;
    made.rebillUnitKeys = m_fields.rebillUnitKeys;
    made.skipTravel = m_fields.skipTravel;
    made.selectedProjectId = m_fields.selectedProjectId;
    made.selectedTemplateId = m_fields.selectedTemplateId;
    made.vatOverride = m_fields.vatOverride;
    made.vatPercent = m_fields.vatPercent;
    made.lang = Loc::currentCode();
    return made;
}

Composition::Result ComposerState::composition() const
{
    return Composition::compose(m_store, choices());
}

InvoiceDraft ComposerState::liveDraft(const Composition::Result& composition) const
{
    return Composition::draft(m_store, choices(), composition);
}

Earnings::VatResult ComposerState::vat(const Composition::Result& composition) const
{
    return Composition::vat(m_store, choices(), composition.lines());
}

InvoiceMetadata ComposerState::pdfMetadata(const Composition::Result& composition) const
{
    const auto present = [](const QString& text) {
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    const Earnings::VatResult figures = vat(composition);
    InvoiceMetadata metadata;
    metadata.number = m_fields.invoiceNumber;
    metadata.issued = Clock::now();
    if (m_fields.dueEnabled)
        metadata.due = m_fields.due;
    metadata.clientName = present(m_fields.clientName);
    metadata.clientEmail = present(m_fields.clientEmail);
    metadata.clientAddress = present(m_fields.clientAddress);
    metadata.notes = present(m_fields.notes);
    metadata.vatRate = figures.rate;
    metadata.vatAmount = figures.vatAmount;
    metadata.vatGroups = figures.groups;
    if (m_store.profile())
        metadata.senderName = m_store.profile()->display_name;
    return metadata;
}

const InvoiceTemplate* ComposerState::selectedTemplate() const
{
    return Composition::selectedTemplate(m_store, choices());
}

const Project* ComposerState::selectedProject() const
{
    if (!m_fields.selectedProjectId)
        return nullptr;
    for (const Project& project : m_store.account().projects()) {
        if (project.id == *m_fields.selectedProjectId)
            return &project;
    }
    return nullptr;
}

bool ComposerState::billingStateReady() const
{
    return Composition::billingStateReady(m_store);
}

std::optional<QString> ComposerState::billingStateError() const
{
    return Composition::billingStateError(m_store);
}

ComposerSnapshot ComposerState::snapshot() const
{
    ComposerSnapshot made;
    made.composition = composition();
    if (const Project* project = selectedProject())
        made.selectedProject = *project;
    made.selectedTemplateId = m_fields.selectedTemplateId;
    made.selectedClientId = m_fields.selectedClientId;
    made.invoiceNumber = m_fields.invoiceNumber;
    made.numberProposed =
        !m_fields.proposedNumber.isEmpty() && m_fields.invoiceNumber == m_fields.proposedNumber;
    made.dueEnabled = m_fields.dueEnabled;
    made.due = m_fields.due;
    made.currency = Composition::currency(m_store);
    made.clientName = m_fields.clientName;
    made.clientEmail = m_fields.clientEmail;
    made.clientAddress = m_fields.clientAddress;
    made.notes = m_fields.notes;
    made.vat = vat(made.composition);
    made.draft = liveDraft(made.composition);
    const InvoiceTemplate* chosen = selectedTemplate();
    made.style = chosen ? chosen->style : std::nullopt;
    if (m_fields.vatOverride)
        made.vatOverridePercent = m_fields.vatPercent;
    made.vatDefaultPercent = Composition::templateVatPercent(chosen);
    made.brand = styleBrand(made.style);
    made.layout = InvoiceLayouts::resolved(made.style);
    made.customHTML = made.style ? made.style->custom_template_html : std::nullopt;
    made.metadata = pdfMetadata(made.composition);
    return made;
}

QCoro::Task<void> ComposerState::startUp()
{
    if (const std::optional<ViewState::InvoiceContext> context = m_store.view().pendingInvoiceContext()) {
        m_fields.selectedProjectId = context->projectIds.isEmpty()
                                         ? m_fields.selectedProjectId
                                         : std::optional(context->projectIds.first());
        if (context->from)
            m_fields.from = *context->from;
        if (context->to)
            m_fields.to = *context->to;
        if (context->taskIds)
            m_fields.selectedTaskIds = QSet<QString>(context->taskIds->begin(), context->taskIds->end());
        else
            m_fields.requestedProjectIds =
                QSet<QString>(context->projectIds.begin(), context->projectIds.end());
        m_store.view().setPendingInvoiceContext(std::nullopt);
    }
    if (!m_fields.selectedProjectId) {
        if (m_store.view().selectedProjectId())
            m_fields.selectedProjectId = m_store.view().selectedProjectId();
        else if (!m_store.account().projects().isEmpty())
            m_fields.selectedProjectId = m_store.account().projects().first().id;
    }
    emit changed();

    const Alive alive(this, &m_auth, &m_store);
    co_await proposeNumber();
    if (!alive)
        co_return;
    followActiveTemplate();
    co_await regenerate();
}

void ComposerState::chooseTemplate(const std::optional<QString>& templateId)
{
    edit([&](ComposerFields& f) {
        f.selectedTemplateId = templateId;
        f.templateChosen = true;
    });
}

void ComposerState::followActiveTemplate()
{
    if (m_fields.templateChosen)
        return;
    const std::optional<InvoiceTemplate> active = m_store.invoices().activeInvoiceTemplate();
    const std::optional<QString> activeId = active ? std::optional(active->id) : std::nullopt;
    if (activeId != m_fields.selectedTemplateId)
        edit([&](ComposerFields& f) { f.selectedTemplateId = activeId; });
}

QCoro::Task<void> ComposerState::proposeNumber()
{
    if (!m_fields.invoiceNumber.isEmpty())
        co_return;
    const Alive alive(this, &m_auth, &m_store);
    const std::optional<QString> next = co_await m_store.invoices().peekInvoiceNumber(m_auth);
    // A number typed while the backend answered stays.
    if (!alive || !next || !m_fields.invoiceNumber.isEmpty())
        co_return;
    edit([&](ComposerFields& f) {
        f.invoiceNumber = *next;
        f.proposedNumber = *next;
    });
}

QCoro::Task<void> ComposerState::regenerate()
{
    edit([](ComposerFields& f) { f.working = true; });
    const Alive alive(this, &m_auth, &m_store);
    co_await m_store.sync().refreshAll(m_auth);
    if (!alive)
        co_return;
    co_await m_store.billing().reloadBilledEntrySet(m_auth);
    if (!alive)
        co_return;
    if (m_fields.selectedTaskIds.isEmpty()) {
        // Work of other projects in the period is offered, not ticked: one
        // invoice would otherwise bill them too, perhaps for another client.
        // The offered tasks are the task rows of the groups, priced or not:
        // read without pricing them all.
        const QSet<QString> requested = std::exchange(m_fields.requestedProjectIds, {});
        for (const Earnings::ComposerTask& offered : Composition::candidates(m_store, choices())) {
            if (requested.isEmpty() || requested.contains(offered.task.project_id))
                m_fields.selectedTaskIds.insert(offered.task.id);
        }
    }
    edit([](ComposerFields& f) { f.working = false; });
}

void ComposerState::startRegenerate()
{
    regenerate();
}

void ComposerState::setPeriodDaysBack(int days)
{
    const ComposerPeriod::Period period = ComposerPeriod::daysBack(Clock::now(), days);
    edit([&](ComposerFields& f) {
        f.from = period.from;
        f.to = period.to;
    });
    startRegenerate();
}

void ComposerState::setPeriodMonth(int offset)
{
    const std::optional<ComposerPeriod::Period> period = ComposerPeriod::month(Clock::now(), offset);
    if (!period)
        return;
    edit([&](ComposerFields& f) {
        f.from = period->from;
        f.to = period->to;
    });
    startRegenerate();
}

void ComposerState::setPeriodQuarter()
{
    const ComposerPeriod::Period period = ComposerPeriod::quarter(Clock::now());
    edit([&](ComposerFields& f) {
        f.from = period.from;
        f.to = period.to;
    });
    startRegenerate();
}

void ComposerState::toggleTask(const QString& taskId)
{
    edit([&](ComposerFields& f) {
        if (!f.selectedTaskIds.remove(taskId))
            f.selectedTaskIds.insert(taskId);
    });
}

void ComposerState::toggleGroup(const QSet<QString>& groupTaskIds)
{
    edit([&](ComposerFields& f) {
        if (f.selectedTaskIds.contains(groupTaskIds))
            f.selectedTaskIds.subtract(groupTaskIds);
        else
            f.selectedTaskIds.unite(groupTaskIds);
    });
}

void ComposerState::selectAllOrNone(const QSet<QString>& shownTaskIds)
{
    const bool allSelected = !shownTaskIds.isEmpty() && m_fields.selectedTaskIds.contains(shownTaskIds);
    edit([&](ComposerFields& f) { f.selectedTaskIds = allSelected ? QSet<QString>() : shownTaskIds; });
}

void ComposerState::toggleCollapsed(const QString& projectId)
{
    edit([&](ComposerFields& f) {
        if (!f.collapsedProjectIds.remove(projectId))
            f.collapsedProjectIds.insert(projectId);
    });
}

void ComposerState::setRebill(const QString& unitKey, bool on)
{
    edit([&](ComposerFields& f) {
        if (on)
            f.rebillUnitKeys.insert(unitKey);
        else
            f.rebillUnitKeys.remove(unitKey);
    });
}

void ComposerState::setChargeTravel(const QString& projectId, bool on)
{
    edit([&](ComposerFields& f) {
        if (on)
            f.skipTravel.remove(projectId);
        else
            f.skipTravel.insert(projectId);
    });
}

void ComposerState::useClient(const Client& client)
{
    edit([&](ComposerFields& f) {
        f.selectedClientId = client.id;
        f.clientName = client.name;
        f.clientEmail = client.email.value_or(QString());
        f.clientAddress = client.address.value_or(QString());
        f.autoSaveClient = false;
    });
}

void ComposerState::clearClient()
{
    edit([](ComposerFields& f) { f.selectedClientId.reset(); });
}

void ComposerState::setVatOverride(bool on)
{
    const std::optional<double> rate = Composition::templateVatPercent(selectedTemplate());
    edit([&](ComposerFields& f) {
        if (on)
            f.vatPercent = rate.value_or(21.0);
        else
            f.vatInvalid = false;
        f.vatOverride = on;
    });
}

QCoro::Task<std::optional<QString>> ComposerState::ensureClientId()
{
    if (m_fields.selectedClientId) {
        const std::optional<QString> picked = m_fields.selectedClientId;
        co_return picked;
    }
    const QString name = trimmedText(m_fields.clientName);
    if (!m_fields.autoSaveClient || name.isEmpty())
        co_return std::nullopt;
    if (!m_auth.userId())
        co_return std::nullopt;
    ClientInsert insert;
    insert.user_id = *m_auth.userId();
    insert.name = name;
    const QString email = trimmedText(m_fields.clientEmail);
    const QString address = trimmedText(m_fields.clientAddress);
    if (!email.isEmpty())
        insert.email = email;
    if (!address.isEmpty())
        insert.address = address;
    const Alive alive(this, &m_auth, &m_store);
    const std::optional<Client> created = co_await m_store.clients().createClient(insert, m_auth);
    if (!alive || !created)
        co_return std::nullopt;
    edit([&](ComposerFields& f) { f.selectedClientId = created->id; });
    co_return created->id;
}

bool ComposerState::vatBlocked() const
{
    return m_fields.vatOverride && m_fields.vatInvalid;
}

bool ComposerState::numberTaken() const
{
    const std::optional<QString> userId = m_auth.userId();
    const bool proposed =
        !m_fields.proposedNumber.isEmpty() && m_fields.invoiceNumber == m_fields.proposedNumber;
    return userId && !proposed &&
           InvoiceNumbers::takenIn(m_store.account().invoices(), *userId, m_fields.invoiceNumber);
}

std::optional<QString> ComposerState::numberTakenMessage() const
{
    if (!numberTaken())
        return std::nullopt;
    return InvoiceNumbers::takenMessage(m_fields.invoiceNumber);
}

bool ComposerState::savingDisabled() const
{
    return m_fields.saving || !billingStateReady() || vatBlocked() || numberTaken();
}

QCoro::Task<void> ComposerState::save(InvoiceStatus status)
{
    if (!billingStateReady() || m_fields.saving || !m_saveHandler || composition().lines().isEmpty() ||
        numberTaken())
        co_return;
    edit([](ComposerFields& f) {
        f.saving = true;
        f.saveError.reset();
        f.printNotice.reset();
        f.saveNotice.reset();
    });
    const Alive alive(this, &m_auth, &m_store);
    co_await ensureClientId();
    if (!alive)
        co_return;
    const ComposerSaveOutcome outcome = co_await m_saveHandler(snapshot(), status);
    if (!alive)
        co_return;
    if (!outcome.invoice) {
        edit([&](ComposerFields& f) {
            f.saving = false;
            f.saveError = outcome.error.value_or(m_store.lastError().value_or(QString()));
        });
        co_return;
    }
    const QString toast =
        TextFill::braces(composerText(QStringLiteral("macSavedInvoice"), Loc::currentCode()),
                         {{QStringLiteral("number"), outcome.invoice->number}});
    edit([&](ComposerFields& f) {
        f.saving = false;
        f.savedToast = toast;
        f.saveNotice = outcome.notice;
        f.invoiceNumber.clear();
        f.proposedNumber.clear();
        f.selectedTaskIds.clear();
        f.rebillUnitKeys.clear();
        f.skipTravel.clear();
    });
    // The composer is emptied for the next invoice: its notice also stays in the main window's banner.
    if (outcome.notice)
        m_store.setLastError(outcome.notice);
    QTimer::singleShot(toastMilliseconds, this, [this, toast] {
        if (m_fields.savedToast == toast)
            edit([](ComposerFields& f) { f.savedToast.reset(); });
    });
    co_await regenerate();
    if (!alive)
        co_return;
    co_await proposeNumber();
}

void ComposerState::setPrintNotice(std::optional<QString> notice)
{
    edit([&](ComposerFields& f) { f.printNotice = std::move(notice); });
}

#include "moc_ComposerState.cpp"
