#include "design/views/TemplateManagementList.h"

#include "store/AppStore.h"

#include <QLabel>

TemplateListModel::TemplateListModel(AccountData& account, QObject* parent)
    : QAbstractListModel(parent), m_account(account)
{}

int TemplateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_account.invoiceTemplates().size());
}

QVariant TemplateListModel::data(const QModelIndex&, int) const
{
    return {};
}

InvoiceTemplate TemplateListModel::templateAt(int row) const
{
    return m_account.invoiceTemplates().value(row);
}

void TemplateRowDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

QSize TemplateRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(0, rowHeight + rowSpacing);
}

bool TemplateRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool TemplateRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

TemplateManagementList::TemplateManagementList(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_notice(new QLabel(this))
    , m_view(new QListView(this))
    , m_model(new TemplateListModel(store.account(), this))
{}

void TemplateManagementList::deleteTemplate(const InvoiceTemplate&) {}

bool TemplateManagementList::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}
