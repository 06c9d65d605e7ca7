/*
 * Keeps a filtered copy of the store's invoices and answers the list from it. A change of invoices
 * or projects in the store, or a new filter, runs rebuild, which resets the model and then signals
 * that rows and counts may differ. Running downloads and renders are kept apart as sets of invoice
 * ids, so they outlast a rebuild and announce a change of their own row only.
 */
#include "invoices/archive/InvoiceArchiveModel.h"

#include "invoices/archive/ArchiveWords.h"
#include "store/AppStore.h"
#include "text/Formats.h"

using namespace Qt::StringLiterals;

InvoiceArchiveModel::InvoiceArchiveModel(AppStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(store)
{
    connect(&store.account(), &AccountData::invoicesChanged, this, &InvoiceArchiveModel::rebuild);
    // Project names are looked up when a row is read, so after a rename the views must read the
    // rows again.
    connect(&store.account(), &AccountData::projectsChanged, this, &InvoiceArchiveModel::rebuild);
    rebuild();
}

int InvoiceArchiveModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString InvoiceArchiveModel::subtitle(const Invoice& invoice) const
{
    QStringList parts;
    if (invoice.project_id) {
        for (const Project& project : m_store.account().projects()) {
            if (project.id == *invoice.project_id) {
                parts.append(project.name);
                break;
            }
        }
    }
    if (invoice.client_name)
        parts.append(*invoice.client_name);
    return parts.join(u" · "_s);
}

bool InvoiceArchiveModel::isUnfinished(const Invoice& invoice)
{
    // A path that is set but empty counts as none.
    return !invoice.pdf_path || invoice.pdf_path->isEmpty();
}

QString InvoiceArchiveModel::badgeName(const Invoice& invoice)
{
    return isUnfinished(invoice) ? ArchiveWords::text(u"statusUnfinished"_s)
                                 : ArchiveWords::statusName(invoice.status);
}

QVariant InvoiceArchiveModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Invoice& invoice = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NumberRole:
        return invoice.number;
    case Qt::AccessibleTextRole: {
        QStringList parts{invoice.number, badgeName(invoice), subtitle(invoice),
                          formatMoney(invoice.total, invoice.currency), invoice.issued_at};
        // Drops empty parts, so a row without a subtitle does not get two commas in a row.
        parts.removeAll(QString());
        return parts.join(u", "_s);
    }
    case StatusRole:
        return int(invoice.status);
    case SubtitleRole:
        return subtitle(invoice);
    case TotalRole:
        return formatMoney(invoice.total, invoice.currency);
    case IssuedRole:
        return invoice.issued_at;
    case HasPdfRole:
        return invoice.pdf_path.has_value();
    case RegeneratingRole:
        return m_regenerating.contains(invoice.id);
    case DownloadingRole:
        return m_downloading.contains(invoice.id);
    case UnfinishedRole:
        return isUnfinished(invoice);
    case BadgeRole:
        return badgeName(invoice);
    default:
        return {};
    }
}

void InvoiceArchiveModel::setFilter(std::optional<InvoiceStatus> filter)
{
    m_filter = filter;
    rebuild();
}

int InvoiceArchiveModel::count(std::optional<InvoiceStatus> status) const
{
    // Counts in the store, not in m_rows: with 3 drafts and 5 paid, the paid filter shows 5 rows
    // while the count of drafts is still 3.
    const QList<Invoice>& all = m_store.account().invoices();
    if (!status)
        return int(all.size());
    return int(std::count_if(all.begin(), all.end(), [&](const Invoice& i) { return i.status == *status; }));
}

void InvoiceArchiveModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    for (const Invoice& invoice : m_store.account().invoices()) {
        if (!m_filter || invoice.status == *m_filter)
            m_rows.append(invoice);
    }
    endResetModel();
    // Must come after the reset has ended, as the view reads rowCount in answer to it.
    emit invoicesChanged();
}

void InvoiceArchiveModel::refreshRow(const QString& invoiceId)
{
    // An invoice that the filter hides has no row, so nothing is announced; its mark stays in the
    // set and shows when the row comes back.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == invoiceId)
            emit dataChanged(index(row), index(row));
    }
}

// A set does not count: after two calls with on, a single call with off ends the mark.
void InvoiceArchiveModel::setRegenerating(const QString& invoiceId, bool on)
{
    if (on)
        m_regenerating.insert(invoiceId);
    else
        m_regenerating.remove(invoiceId);
    refreshRow(invoiceId);
}

void InvoiceArchiveModel::setDownloading(const QString& invoiceId, bool on)
{
    if (on)
        m_downloading.insert(invoiceId);
    else
        m_downloading.remove(invoiceId);
    refreshRow(invoiceId);
}

#include "moc_InvoiceArchiveModel.cpp"
