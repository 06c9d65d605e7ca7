#pragma once

#include "records/Invoice.h"

#include <QAbstractListModel>
#include <QSet>

#include <optional>

class AppStore;

// The store's invoices as the archive lists them: in the store's order,
// narrowed to one status when a filter is chosen, with each row's project and
// client line and whether its PDF is being fetched or made again.
class InvoiceArchiveModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        StatusRole, // InvoiceStatus as int
        SubtitleRole,
        TotalRole,
        IssuedRole,
        HasPdfRole,
        RegeneratingRole,
        DownloadingRole,
        UnfinishedRole,
        BadgeRole,
    };

    explicit InvoiceArchiveModel(AppStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::optional<InvoiceStatus>& filter() const { return m_filter; }
    void setFilter(std::optional<InvoiceStatus> filter);
    // The store's invoices of the status (all of them for none), whatever the filter.
    int count(std::optional<InvoiceStatus> status) const;
    const Invoice& invoiceAt(int row) const { return m_rows.at(row); }

    // A save that failed and could not remove its invoice again leaves it
    // without a stored PDF, its hours still counted as billed: the archive
    // marks it so that it can be deleted.
    static bool isUnfinished(const Invoice& invoice);
    // The status badge's word: the status, or "Unfinished".
    static QString badgeName(const Invoice& invoice);

    // The project's name and the client's, each when present, joined by " · ".
    QString subtitle(const Invoice& invoice) const;

    void setRegenerating(const QString& invoiceId, bool on);
    void setDownloading(const QString& invoiceId, bool on);

signals:
    // The store's list changed: the counts may differ.
    void invoicesChanged();

private:
    void rebuild();
    void refreshRow(const QString& invoiceId);

    AppStore& m_store;
    std::optional<InvoiceStatus> m_filter;
    QList<Invoice> m_rows;
    QSet<QString> m_regenerating;
    QSet<QString> m_downloading;
};
