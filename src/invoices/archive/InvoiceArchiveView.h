#pragma once

#include "records/Invoice.h"

#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class InvoiceArchiveModel;
class InvoiceRowActions;
class QAbstractButton;
class QButtonGroup;
class QListView;
class QStackedWidget;

// The archive of saved invoices: filter chips with the count of each status,
// a refresh button, and the store's invoices in its own order, each with its
// menus, download button and PDF regeneration; an empty state when no
// invoice matches. It reads the store's list and keeps no copy of its own.
class InvoiceArchiveView : public QWidget
{
    Q_OBJECT

public:
    InvoiceArchiveView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    InvoiceArchiveModel& model() const { return *m_model; }
    InvoiceRowActions& actions() const { return *m_actions; }
    QListView* list() const { return m_list; }
    // The invoice list or the empty state.
    bool showsEmptyState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Hidden (behind the composer), the list holds no rows: Qt reports a row
    // of a hidden list to assistive technology as showing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAbstractButton* addChip(const QString& key, std::optional<InvoiceStatus> status);
    void updateChips();
    void showRows();
    void openActionMenu(int row, const QPoint& globalPosition);
    void openContextMenu(int row, const QPoint& globalPosition);

    AppStore& m_store;
    AuthStore& m_auth;
    InvoiceArchiveModel* m_model;
    InvoiceRowActions* m_actions;
    QButtonGroup* m_chips;
    QListView* m_list;
    QStackedWidget* m_content;
};
