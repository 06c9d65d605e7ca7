#pragma once

#include "records/TimeEntry.h"
#include "store/BillingRows.h"
#include "store/Published.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppStore;
class AuthStore;

// The billing bookkeeping of the central store: the time entries already on
// an invoice, the tasks and pool projects billed before, and the entries not
// billed yet, each set with its own ready flag and error text; and the
// requests to open the invoice composer that propose a period from them.
// Each value emits its `<value>Changed()` signal after every assignment, also
// of an equal value; only this area assigns them.
class BillingArea : public QObject
{
    Q_OBJECT

public:
    explicit BillingArea(AppStore& store);

    // Time entries linked to an invoice, void invoices included.
    const QSet<QString>& billedEntryIds() const { return m_billedEntryIds(); }
    const PriorBilling& priorBilling() const { return m_priorBilling(); }
    // What invoices that are not void bill, read with the prior billing.
    const BilledMoney& billedMoney() const { return m_billedMoney(); }
    bool priorBillingReady() const { return m_priorBillingReady(); }
    const std::optional<QString>& priorBillingError() const { return m_priorBillingError(); }
    // Time entries not billed yet, as the backend's unbilled view gives them.
    const QList<TimeEntry>& unbilledEntries() const { return m_unbilledEntries(); }
    bool unbilledReady() const { return m_unbilledReady(); }
    const std::optional<QString>& unbilledError() const { return m_unbilledError(); }

    // Every value back to its start, as when nobody is signed in.
    void clearLocally();

    // Time entries a reload has read whole: every entry that ended at or
    // after `since` (a timestamp filter value); and, when read beside them,
    // the keys of those of them not billed yet.
    struct HeldEntries
    {
        QString since;
        std::shared_ptr<const QList<TimeEntry>> entries;
        std::shared_ptr<const QList<EntryKeyRow>> unbilledKeys = nullptr;
    };
    // The keys of the unbilled entries that ended at or after `since`, newest
    // first; stops as PagedRead::selectNewestFirst when `stop` is set.
    // Throws what the backend client throws.
    static QCoro::Task<QList<EntryKeyRow>> readUnbilledKeys(QString token, QString since, qint64 pageSize,
                                                            std::shared_ptr<const bool> stop = nullptr);

    // Replaces `billedEntryIds` and `priorBilling`, and reloads the unbilled
    // entries and the billed trips beside them.
    QCoro::Task<void> reloadBilledEntrySet(AuthStore& auth, std::optional<HeldEntries> held = std::nullopt);
    // With `held`, only the ids of the unbilled entries it covers are read
    // (unless it holds them already), and the entries taken from it (those it
    // lacks are read by id).
    QCoro::Task<void> loadUnbilledEntries(AuthStore& auth, std::optional<HeldEntries> held = std::nullopt);
    // Billed task and pool lines; read again without the pool column and the
    // one-off flags on an older backend. Throws what the backend client throws.
    static QCoro::Task<QList<BilledLineRow>> loadBilledLines(QString token, qint64 pageSize);

    // Asks the main window to open the invoice composer, proposing the
    // oldest unbilled time of the projects as the start of the period.
    void openInvoiceComposerForProjectIds(const QStringList& projectIds);
    // The same for some tasks: their projects, limited to those tasks.
    void openInvoiceComposerForTaskIds(const QStringList& taskIds);
    // The moment of the project's oldest unbilled time, or none.
    std::optional<QDateTime> smartInvoiceStartDate(const QString& projectId) const;

signals:
    void billedEntryIdsChanged();
    void priorBillingChanged();
    void billedMoneyChanged();
    void priorBillingReadyChanged();
    void priorBillingErrorChanged();
    void unbilledEntriesChanged();
    void unbilledReadyChanged();
    void unbilledErrorChanged();

private:
    friend class StoreSeed;

    template <typename T>
    using Value = Published<BillingArea, T>;

    QStringList projectIdsForTaskIds(const QStringList& taskIds) const;
    std::optional<QDateTime> earliestInvoiceStart(const QStringList& projectIds) const;

    AppStore& m_store;
    Value<QSet<QString>> m_billedEntryIds{this, &BillingArea::billedEntryIdsChanged};
    Value<PriorBilling> m_priorBilling{this, &BillingArea::priorBillingChanged};
    Value<BilledMoney> m_billedMoney{this, &BillingArea::billedMoneyChanged};
    Value<bool> m_priorBillingReady{this, &BillingArea::priorBillingReadyChanged, false};
    Value<std::optional<QString>> m_priorBillingError{this, &BillingArea::priorBillingErrorChanged};
    Value<QList<TimeEntry>> m_unbilledEntries{this, &BillingArea::unbilledEntriesChanged};
    Value<bool> m_unbilledReady{this, &BillingArea::unbilledReadyChanged, false};
    Value<std::optional<QString>> m_unbilledError{this, &BillingArea::unbilledErrorChanged};
};
