#include "store/InvoiceSaver.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "records/DayKey.h"
#include "records/MoneyRounding.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/InvoiceNumbers.h"
#include "store/RowDelete.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QString invoiceSaverInvoicesTable = u"invoices"_s;

std::optional<QString> presentText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> trimmedText(const QString& text)
{
    return presentText(text.trimmed());
}

bool billingReady(const BillingArea& billing)
{
    return billing.priorBillingReady() && billing.unbilledReady() && !billing.priorBillingError() &&
           !billing.unbilledError();
}

ClientInsert clientOf(const InvoiceSaveRequest& request)
{
    ClientInsert client;
    client.name = request.clientName.trimmed();
    client.email = trimmedText(request.clientEmail);
    client.address = trimmedText(request.clientAddress);
    return client;
}

InvoiceInsert invoiceRow(const InvoiceSaveRequest& request, const QString& userId, const QString& number,
                         const std::optional<Project>& project, const std::optional<QString>& clientId)
{
    InvoiceInsert row;
    row.user_id = userId;
    if (project) {
        row.team_id = project->team_id;
        row.project_id = project->id;
    }
    row.template_id = request.templateId;
    row.client_id = clientId;
    row.number = number;
    row.issued_at = DayKey::key(Clock::now(), QTimeZone::systemTimeZone());
    if (request.due)
        row.due_at = request.due->toString(u"yyyy-MM-dd"_s);
    if (request.periodFrom.isValid() && request.periodTo.isValid()) {
        row.period_from = DayKey::key(request.periodFrom, QTimeZone::systemTimeZone());
        row.period_to = DayKey::key(request.periodTo, QTimeZone::systemTimeZone());
    }
    row.currency = request.currency;
    double sum = 0;
    for (const Earnings::BuiltLine& line : request.lines)
        sum += line.amount;
    row.subtotal = round2(sum);
    row.vat_amount = round2(request.vat.vatAmount);
    row.total = round2(row.subtotal + row.vat_amount);
    row.status = request.status;
    row.client_name = presentText(request.clientName);
    row.client_email = presentText(request.clientEmail);
    row.client_address = presentText(request.clientAddress);
    row.notes = presentText(request.notes);
    row.cover_note = request.prose;
    return row;
}

QList<InvoiceEntryInsert> entryRows(const QString& invoiceId, const QStringList& entryIds)
{
    QList<InvoiceEntryInsert> rows;
    rows.reserve(entryIds.size());
    for (const QString& id : entryIds)
        rows.append({invoiceId, id});
    return rows;
}

} // namespace

InvoiceSaver::SavingFlag::SavingFlag(InvoiceSaver* saver) : m_saver(saver)
{
    saver->setSaving(true);
}

InvoiceSaver::SavingFlag::~SavingFlag()
{
    if (m_saver)
        m_saver->setSaving(false);
}

InvoiceSaver::InvoiceSaver(AppStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void InvoiceSaver::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QStringList InvoiceSaver::billedEntryIds(const QList<Earnings::ComposerTask>& tasks)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Earnings::ComposerTask& task : tasks) {
        for (const QString& id : task.entryIds) {
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    return ids;
}

std::optional<Project> InvoiceSaver::primaryProject(const Earnings::BuildResult& built,
                                                    const QList<Project>& projects)
{
    QStringList order;
    QHash<QString, double> sums;
    for (const Earnings::BuiltUnit& unit : built.units) {
        if (!sums.contains(unit.projectId))
            order.append(unit.projectId);
        sums[unit.projectId] += unit.total;
    }
    if (order.isEmpty())
        return std::nullopt;
    QString best = order.first();
    for (const QString& id : order) {
        if (sums.value(id) > sums.value(best))
            best = id;
    }
    for (const Project& project : projects) {
        if (project.id == best)
            return project;
    }
    return std::nullopt;
}

QList<SavedInvoiceLineInsert> InvoiceSaver::lineRows(const QString& invoiceId,
                                                     const InvoiceSaveRequest& request)
{
    const QList<Earnings::BuiltLine>& lines = request.lines;
    QHash<QString, const Earnings::BuiltUnit*> units;
    for (const Earnings::BuiltUnit& unit : request.built.units)
        units.insert(unit.key, &unit);
    QList<SavedInvoiceLineInsert> rows;
    rows.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Earnings::BuiltLine& line = lines.at(i);
        SavedInvoiceLineInsert row;
        row.line.invoice_id = invoiceId;
        row.line.task_id = line.taskId;
        row.line.title = line.title;
        row.line.description = line.description;
        row.line.quantity = line.quantity;
        row.line.unit = line.unit;
        row.line.unit_price = line.unitPrice;
        row.line.amount = line.amount;
        row.line.order_index = i;
        const QList<Earnings::VatLine> taxed{{line.amount, line.vatRate}};
        row.vat_rate =
            Earnings::computeVat(taxed, request.vatOverridePercent, request.vatDefaultPercent).rate;
        if (const Earnings::BuiltUnit* unit = units.value(line.unitKey, nullptr)) {
            if (unit->kind == Earnings::UnitKind::pool)
                row.pool_project_id = unit->projectId;
            row.one_offs = unit->oneOffs;
        }
        rows.append(row);
    }
    return rows;
}

QCoro::Task<InvoiceSaveOutcome> InvoiceSaver::save(InvoiceSaveRequest request, InvoicePdfRender render,
                                                   AuthStore& auth)
{
    if (m_saving || request.lines.isEmpty() || !billingReady(m_store.billing()))
        co_return {};
    // Lowers the flag however the save ends, also when the store or the
    // session went away meanwhile.
    const SavingFlag flag(this);
    const Alive alive(this, &m_store, &auth);
    // The composer stays open across an account switch: the save belongs to
    // the account it started under. Before its token is taken it ends when
    // another account is signed in; after, it finishes or rolls back with
    // that account's token and leaves the store, which shows the other
    // account by then, alone.
    const SameAccount account(auth);
    const auto stillHere = [&]() { return alive && account; };
    InvoiceSaveOutcome outcome;
    // Ends the save: the outcome's message is what the banner shows.
    const auto failed = [&]() {
        outcome.message = m_store.lastError();
        return outcome;
    };

    QString number = request.invoiceNumber;
    if (request.numberSuggested) {
        const std::optional<QString> allocated = co_await m_store.invoices().allocateInvoiceNumber(auth);
        if (!stillHere())
            co_return {};
        if (!allocated)
            co_return failed();
        number = *allocated;
    }

    // The composer refuses a number in use; another device may have used it
    // since. Checked before anything is rendered or written.
    const std::optional<QString> checkToken = co_await auth.validToken(30);
    if (!stillHere())
        co_return {};
    const std::optional<QString> owner = auth.userId();
    if (!checkToken || !owner)
        co_return failed();
    try {
        const bool taken =
            co_await InvoiceNumbers::takenOnBackend(*checkToken, *owner, number, m_store.pageSize());
        if (!stillHere())
            co_return {};
        if (taken) {
            m_store.setLastError(InvoiceNumbers::takenMessage(number));
            co_return failed();
        }
    } catch (...) {
        if (!stillHere())
            co_return {};
        m_store.setLastError(StoreTexts::failure(StoreTexts::saveInvoiceFailed()));
        co_return failed();
    }

    const QByteArray pdf = co_await render(number);
    if (!stillHere())
        co_return {};

    std::optional<QString> clientId = request.clientId;
    if (!clientId && request.saveAsClient && !request.clientName.trimmed().isEmpty()) {
        const ClientInsert client = clientOf(request);
        const std::optional<Client> created = co_await m_store.clients().createClient(client, auth);
        if (!stillHere())
            co_return {};
        if (created)
            clientId = created->id;
    }

    const QStringList entryIds = billedEntryIds(request.tasks);
    std::optional<Project> project = primaryProject(request.built, m_store.account().projects());
    if (!project && request.projectId) {
        for (const Project& candidate : m_store.account().projects()) {
            if (candidate.id == *request.projectId) {
                project = candidate;
                break;
            }
        }
    }
    if (!project && !m_store.account().projects().isEmpty())
        project = m_store.account().projects().first();

    const std::optional<QString> token = co_await auth.validToken(30);
    if (!stillHere())
        co_return {};
    const std::optional<QString> userId = auth.userId();
    if (!token || !userId)
        co_return failed();

    Supabase& backend = Supabase::shared();
    Invoice invoice;
    try {
        const InvoiceInsert row = invoiceRow(request, *userId, number, project, clientId);
        const QList<Invoice> rows = co_await backend.insert<Invoice>(invoiceSaverInvoicesTable, *token, row);
        if (!alive)
            co_return {};
        if (rows.isEmpty())
            co_return account ? failed() : InvoiceSaveOutcome{};
        invoice = rows.first();
    } catch (...) {
        if (!stillHere())
            co_return {};
        // The backend keeps one number per user: another device saved this
        // one while the PDF was made.
        m_store.setLastError(InvoiceNumbers::isTakenError(std::current_exception())
                                 ? InvoiceNumbers::takenMessage(number)
                                 : StoreTexts::failure(StoreTexts::saveInvoiceFailed()));
        co_return failed();
    }

    const QString path = InvoiceArea::standardPdfPath(*userId, invoice.id);
    InvoiceSaveStep step = InvoiceSaveStep::lines;
    std::exception_ptr error;
    try {
        const QList<SavedInvoiceLineInsert> lines = lineRows(invoice.id, request);
        co_await backend.insert<InvoiceLine>(u"invoice_lines"_s, *token, lines);
        if (!alive)
            co_return {};
        step = InvoiceSaveStep::entries;
        if (!entryIds.isEmpty()) {
            const QList<InvoiceEntryInsert> links = entryRows(invoice.id, entryIds);
            co_await backend.insert<InvoiceEntryLink>(u"invoice_entries"_s, *token, links);
            if (!alive)
                co_return {};
        }
        step = InvoiceSaveStep::trips;
        const QList<InvoiceTripInsert> trips =
            InvoiceSaving::invoiceTripRows(invoice.id, request.tripIds, request.status);
        if (!trips.isEmpty()) {
            co_await backend.insert<InvoiceTripLink>(u"invoice_trips"_s, *token, trips);
            if (!alive)
                co_return {};
        }
        step = InvoiceSaveStep::pdf;
        co_await backend.uploadObject(InvoiceArea::bucket(), path, pdf, u"application/pdf"_s, *token);
        if (!alive)
            co_return {};
        const InvoicePdfPathPatch patch{path};
        const QList<Invoice> patched = co_await backend.update<Invoice>(invoiceSaverInvoicesTable, *token,
                                                                        RowQueries::byId(invoice.id), patch);
        if (!alive)
            co_return {};
        if (patched.isEmpty())
            invoice.pdf_path = path;
        else
            invoice = patched.first();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive)
        co_return {};

    if (error) {
        // The backend removes the lines and links together with the row.
        QString message = InvoiceSaving::invoiceSaveMessage(error, step);
        try {
            const RowDelete::Outcome removed =
                co_await RowDelete::byId(invoiceSaverInvoicesTable, *token, invoice.id);
            if (!alive)
                co_return {};
            if (removed == RowDelete::Outcome::refused)
                message += u' ' + StoreTexts::saveRollbackRefused();
        } catch (...) {
            if (!alive)
                co_return {};
            message += u' ' + StoreTexts::saveRollbackFailed(std::current_exception());
        }
        if (!account)
            co_return {};
        m_store.setLastError(message);
        co_await m_store.billing().reloadBilledEntrySet(auth);
        if (!alive)
            co_return {};
        outcome.message = message;
        co_return outcome;
    }

    if (!account)
        co_return {};
    m_store.account().putInvoiceFirst(invoice);
    co_await m_store.billing().reloadBilledEntrySet(auth);
    if (!alive)
        co_return {};
    outcome.invoice = invoice;
    co_return outcome;
}

#include "moc_InvoiceSaver.cpp"
