#pragma once

#include "earnings/EarningsFigures.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

// Every project of the period, each followed by its task rows while it is
// open. Rows are lines of one list; a project line toggles on activation.
class BreakdownModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, ExpandedRole, ColorRole, StatusRole, MoneyLineRole };
    enum class Kind { project, task, divider };

    explicit BreakdownModel(QObject* parent = nullptr);

    void setRows(const QList<EarningsFigures::ProjectEarn>& rows, const QString& currency);
    // Opens a closed project line or closes an open one; other lines do nothing.
    void toggle(const QModelIndex& index);
    const QSet<QString>& expanded() const { return m_expanded; }
    void collapseAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Line
    {
        Kind kind;
        const EarningsFigures::ProjectEarn* project;
        const EarningsFigures::TaskEarn* task;
    };
    void rebuild();

    QList<EarningsFigures::ProjectEarn> m_rows;
    QString m_currency;
    QSet<QString> m_expanded;
    QList<Line> m_lines;
};

// The label of a task line: fixed price, fully billed, partly billed or open.
QString taskStatusTag(const EarningsFigures::TaskEarn& task);

class BreakdownDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list itself: as tall as its lines, since the screen scrolls.
class BreakdownList : public QListView
{
    Q_OBJECT

public:
    explicit BreakdownList(QWidget* parent = nullptr);
    BreakdownModel& breakdown() { return m_model; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A project line shows the pointing hand: it opens and closes.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void toggle(const QModelIndex& index);
    void fitHeight();

    BreakdownModel m_model;
    BreakdownDelegate m_delegate;
};
