#pragma once

#include "records/InvoiceTemplate.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class AccountData;
class AppStore;
class AuthStore;
class QLabel;

// The stored invoice templates in the store's order, one row each.
class TemplateListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        displayNameRole = Qt::UserRole + 1,
        routeLabelRole,
        accentRole, // the template's accent as a QColor; invalid when it has none
        aiMadeRole,
    };

    explicit TemplateListModel(AccountData& account, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    InvoiceTemplate templateAt(int row) const;

    // The style's company when the style has one (even an empty one), else the name.
    static QString displayName(const InvoiceTemplate& invoiceTemplate);
    // "PDF UPLOAD" or "WEBSITE SCAN".
    static QString routeLabel(const InvoiceTemplate& invoiceTemplate);
    // The style's accent when it is "#" and six hex digits (blanks around
    // ignored); invalid otherwise.
    static QColor accent(const InvoiceTemplate& invoiceTemplate);
    // A template the AI designed as a whole HTML invoice: its custom HTML is
    // longer than 200 characters.
    static bool isAIMade(const InvoiceTemplate& invoiceTemplate);

private:
    AccountData& m_account;
};

// Paints a template row: the accent dot, the name over the route, and at the
// right the AI badge and the delete action.
class TemplateRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a row's delete action and AI badge sit.
    static QRectF deleteRect(const QRectF& row);
    static QRectF badgeRect(const QRectF& row);

    static constexpr int rowHeight = 60;
    static constexpr int rowSpacing = 8;

signals:
    void deleteClicked(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The templates at the limit: a notice that the maximum is reached and the
// list from which templates are deleted to make room. Every template can be
// deleted, the AI-made ones after a confirmation. Delete or Backspace deletes
// the selected row.
class TemplateManagementList : public QWidget
{
    Q_OBJECT

public:
    // Answers whether an AI-made template may go; by default a question box.
    using Confirm = std::function<bool(const InvoiceTemplate&)>;

    TemplateManagementList(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    QLabel* notice() const { return m_notice; }
    QListView* listView() const { return m_view; }
    TemplateListModel* model() const { return m_model; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Deletes through the store; the row goes when the store drops it.
    void deleteTemplate(const InvoiceTemplate& invoiceTemplate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppStore& m_store;
    AuthStore& m_auth;
    Confirm m_confirm;
    QLabel* m_notice;
    QListView* m_view;
    TemplateListModel* m_model;
};
