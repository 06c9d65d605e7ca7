#pragma once

#include "sessions/SessionLog.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

// The session rows of a folder card: a model over the sessions, a delegate
// that paints each row (icon, title, time range, prompts and task count,
// active time, the menu symbol) and a list sized to its rows. Clicking a
// row, or Return and the menu key on it, asks for its menu.
class SessionRowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { sessionRole = Qt::UserRole + 1, detailRole, activeRole };

    explicit SessionRowModel(QList<ParsedSession> sessions, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const ParsedSession& session(int row) const { return m_sessions.at(row); }

    // The row's title: the first prompt, else "Session" and the id's first 8 characters.
    static QString title(const ParsedSession& session);
    // "09:05 – 10:40 · 4 prompts · 2 tasks" (the task count from two bursts on).
    static QString detail(const ParsedSession& session);

private:
    QList<ParsedSession> m_sessions;
};

class SessionRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int rowHeight = 52;
};

class SessionRowList : public QListView
{
    Q_OBJECT

public:
    SessionRowList(QList<ParsedSession> sessions, QWidget* parent = nullptr);
    SessionRowModel* rows() const { return m_model; }
    QSize sizeHint() const override;

signals:
    void menuRequested(const ParsedSession& session, const QPoint& globalAt);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestMenu(const QModelIndex& index);

    SessionRowModel* m_model;
};
