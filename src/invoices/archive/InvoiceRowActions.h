#pragma once

#include "records/Invoice.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <utility>

class AppStore;
class AuthStore;
class InvoiceArchiveModel;
class QMenu;
class QNetworkAccessManager;
class QWidget;

// Everything that can be done to an archived invoice: change its status,
// void or delete it after a confirmation, download its stored PDF, and make
// its PDF again. Each invoice runs at most one status change, one download and
// one regeneration at a time; dialogs open as children of `host`.
class InvoiceRowActions : public QObject
{
    Q_OBJECT

public:
    InvoiceRowActions(AppStore& store, AuthStore& auth, InvoiceArchiveModel& model, QWidget* host);
    ~InvoiceRowActions() override;

    // The menu behind the row's "…" button, and the one of a right click.
    QMenu* actionMenu(const Invoice& invoice);
    QMenu* contextMenu(const Invoice& invoice);

    QCoro::Task<void> setStatus(Invoice invoice, InvoiceStatus status);
    void confirmVoid(const Invoice& invoice);
    void confirmDelete(const Invoice& invoice);

    // Fetches the stored PDF through a signed link and offers to save it; a
    // file that is not a PDF offers to make the PDF again instead.
    QCoro::Task<void> download(Invoice invoice);
    // Makes the PDF again, after a confirmation when it replaces the stored
    // PDF of an invoice that went out.
    void requestRegenerate(const Invoice& invoice);
    // Renders the invoice from its stored lines and template, writes the PDF
    // into the Downloads folder and replaces the stored PDF with it. An
    // unfinished invoice is not made again: only its save could finish it,
    // and a message says so (it stays offered for deletion).
    QCoro::Task<void> regenerate(Invoice invoice);

    bool isRegenerating(const QString& invoiceId) const { return m_regenerating.contains(invoiceId); }
    bool isDownloading(const QString& invoiceId) const { return m_downloading.contains(invoiceId); }

private:
    void offerToSave(const Invoice& invoice, const QByteArray& pdf);
    void offerToRegenerate(const Invoice& invoice);
    void explainUnfinished();
    void reportRegenerated(const QString& path, bool written, bool replaced, bool plainPage);
    void setRegenerating(const QString& invoiceId, bool on);
    void setDownloading(const QString& invoiceId, bool on);

    AppStore& m_store;
    AuthStore& m_auth;
    InvoiceArchiveModel& m_model;
    QWidget* m_host;
    QNetworkAccessManager* m_network;
    // The status each invoice is being changed to, and the change asked for meanwhile.
    QHash<QString, InvoiceStatus> m_changingStatus;
    QHash<QString, std::pair<Invoice, InvoiceStatus>> m_nextStatus;
    QSet<QString> m_downloading;
    QSet<QString> m_regenerating;
};
