#pragma once

#include "records/Invoice.h"
#include "records/Project.h"
#include "ui/Card.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class AuthStore;
class QMenu;
class QMessageBox;
class QVBoxLayout;

// An invoice's status as a small capsule label.
class InvoiceStatusPill : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceStatusPill(InvoiceStatus status, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InvoiceStatus m_status;
    QString m_label;
};

// One invoice: number and status, its project and client, its total in its
// own currency and its issue date as stored. A right click, the menu key or
// Return asks for its menu.
class InvoiceRow : public QWidget
{
    Q_OBJECT

public:
    InvoiceRow(const Invoice& invoice, const QString& subtitle, QWidget* parent = nullptr);

    const Invoice& invoice() const { return m_invoice; }

signals:
    void menuRequested(const Invoice& invoice, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Invoice m_invoice;
};

// The newest invoices with their menus: change the status, open the invoice
// window on the saved invoices, or void an invoice after a confirmation.
class RecentInvoicesCard : public Card
{
    Q_OBJECT

public:
    // `onOpenArchive` opens the invoice window on the saved invoices; without
    // it nothing here opens the invoice window.
    RecentInvoicesCard(AppStore& store, AuthStore& auth, std::function<void()> onOpenArchive,
                       QWidget* parent = nullptr);

    void setInvoices(const QList<Invoice>& invoices, const QList<Project>& projects);
    // The invoice whose voiding waits for confirmation.
    const std::optional<Invoice>& voidCandidate() const { return m_voidCandidate; }

private:
    void showMenu(const Invoice& invoice, const QPoint& globalPosition);
    void confirmVoid(const Invoice& invoice);

    AppStore& m_store;
    AuthStore& m_auth;
    std::function<void()> m_onOpenArchive;
    QVBoxLayout* m_rows;
    QList<std::pair<Invoice, QString>> m_shown; // with their subtitles
    std::optional<Invoice> m_voidCandidate;
};
