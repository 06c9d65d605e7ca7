#pragma once

#include "records/Trip.h"

#include <QAbstractListModel>
#include <QTimeZone>

class AppStore;

// The rows of the trips page: for each day, newest first, a header with the
// day and its distance, then that day's trips. Rebuilt from the store's
// trips, projects and clients whenever one of them changes.
class TripListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        isHeaderRole = Qt::UserRole + 1,
        tripIdRole,
        routeTextRole, // "From > To"
        metaTextRole,  // times, project and client, private mark
        rightTextRole, // distance, or the in-progress mark (or the day's distance on a header)
        inProgressRole,
        modeRole,
    };

    TripListModel(AppStore& store, QObject* parent = nullptr);

    // None lists every trip; a project id only that project's.
    void setProjectId(const std::optional<QString>& projectId);
    const QList<Trip>& shown() const { return m_shown; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void rebuild();

private:
    struct Row
    {
        bool header = false;
        QString id;
        QString routeText;
        QString metaText;
        QString rightText;
        bool inProgress = false;
        QString mode;
    };

    AppStore& m_store;
    std::optional<QString> m_projectId;
    QList<Trip> m_shown;
    QList<Row> m_rows;
};
