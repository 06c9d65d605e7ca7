#pragma once

#include "records/Project.h"
#include "store/InvoiceBodies.h"
#include "store/InvoiceSaveRequest.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class AppStore;
class AuthStore;

// Turns a composed invoice into stored records: the PDF rendered under the
// invoice's number, one "invoices" row with its lines, its links to the billed
// time entries and trips, and the PDF in file storage at the path the row
// records. A step that fails after the invoice row was written deletes that
// row again, which takes its lines and links with it. One saver belongs to one
// composer and runs one save at a time.
class InvoiceSaver : public QObject
{
    Q_OBJECT

public:
    explicit InvoiceSaver(AppStore& store, QObject* parent = nullptr);

    // True from the start of a save until it has ended; raised before the
    // PDF is rendered, so a second click saves nothing.
    bool saving() const { return m_saving; }

    // Saves the invoice. Nothing happens (an empty outcome) while the billed
    // bookkeeping is not ready, while a save runs or without lines. Failures
    // are also in the store's banner.
    QCoro::Task<InvoiceSaveOutcome> save(InvoiceSaveRequest request, InvoicePdfRender render,
                                         AuthStore& auth);

    // The ids of the time entries the tasks bill, in task order, each once.
    static QStringList billedEntryIds(const QList<Earnings::ComposerTask>& tasks);
    // The project that carries most of the money (ties to the first seen);
    // none without units or when no project has that id.
    static std::optional<Project> primaryProject(const Earnings::BuildResult& built,
                                                 const QList<Project>& projects);
    // The rows of the request's lines, numbered from 0 in their order, each
    // with the VAT percent it was taxed at and, for a line of one of the
    // request's billing units, its pool and whether it bills the unit's
    // one-off parts.
    static QList<SavedInvoiceLineInsert> lineRows(const QString& invoiceId,
                                                  const InvoiceSaveRequest& request);

signals:
    void savingChanged();

private:
    // Raises `saving` while it lives; holds the saver weakly.
    class SavingFlag
    {
    public:
        explicit SavingFlag(InvoiceSaver* saver);
        ~SavingFlag();
        SavingFlag(const SavingFlag&) = delete;
        SavingFlag& operator=(const SavingFlag&) = delete;

    private:
        QPointer<InvoiceSaver> m_saver;
    };

    void setSaving(bool saving);

    AppStore& m_store;
    bool m_saving = false;
};
