#pragma once

#include "records/TimeEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

class AppStore;

// The time entries of one task as the store holds them (newest end first as
// loaded), for the inspector's list of entries.
class TimeEntryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        EntryRole = Qt::UserRole + 1, // TimeEntry
    };

    explicit TimeEntryListModel(AppStore& store, QObject* parent = nullptr);

    void setTaskId(std::optional<QString> taskId);
    const QList<TimeEntry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void refresh();

    AppStore& m_store;
    std::optional<QString> m_taskId;
    QList<TimeEntry> m_entries;
};
