#pragma once

#include "meetings/MeetingRecorder.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

// The recorder's speaker lines as a list model: one row per line, in the
// recorder's (time) order.
class TranscriptModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { nameRole = Qt::UserRole + 1, isYouRole, timeRole };

    explicit TranscriptModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setLines(QList<MeetingRecorder::Line> lines);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<MeetingRecorder::Line> m_lines;
};

// One transcript line: the speaker's badge (primary for the user, success
// for the caller) in a 68-point slot, the wrapped text and its time below.
class TranscriptDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The transcript's list: at most 240 points high, kept scrolled to its last line.
class TranscriptList : public QListView
{
    Q_OBJECT

public:
    explicit TranscriptList(QWidget* parent = nullptr);

    TranscriptModel& lines() { return m_model; }
    QSize sizeHint() const override;

private:
    TranscriptModel m_model;
};
