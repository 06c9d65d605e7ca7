#pragma once

#include "projects/PlaceResult.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

// The results of a company search as a list: the name (or the address of a
// place without one) as the title and the address below it.
class PlaceResultModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { subtitleRole = Qt::UserRole + 1, hasNameRole };

    using QAbstractListModel::QAbstractListModel;

    void setResults(const QList<PlaceResult>& results);
    const QList<PlaceResult>& results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<PlaceResult> m_results;
};

// Paints a result as a card: a building (or a pin without a name), the
// title, the address, and a chevron.
class PlaceResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int rowSpacing = 8;
};
