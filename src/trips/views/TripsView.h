#pragma once

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class BusySpinner;
class NewTripSheet;
class QELDropdown;
class QLabel;
class QListView;
class QPushButton;
class TripDetailSheet;
class TripListModel;

// The trips page of the main window's content column: the signed-in user's
// trips by day, newest first, under a card with the business kilometres,
// limited to one project while the sidebar selection names one. From here
// the user opens a trip's detail sheet, adds a trip by hand, reloads, picks
// another project and exports the listed trips as a kilometre log.
class TripsView : public QWidget
{
    Q_OBJECT

public:
    TripsView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    TripListModel* model() const { return m_model; }
    QELDropdown* projectFilter() const { return m_filter; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* backButton() const { return m_back; }
    QLabel* title() const { return m_title; }
    QLabel* summaryKm() const { return m_summaryKm; }
    QLabel* summaryTotal() const { return m_summaryTotal; }
    QWidget* emptyState() const { return m_empty; }
    TripDetailSheet* detailSheet() const;
    NewTripSheet* newTripSheet() const;
    // The alert shown when the list holds no finished trip to export.
    QMessageBox* exportNoneAlert() const { return m_exportNone; }

    void openTrip(const QString& tripId);
    void openNewTrip();
    // Exports through `choose` in place of the save dialog (for tests).
    void exportTrips(const std::function<QString(const QString&)>& choose);

private:
    void refresh();
    void followSelection();
    QCoro::Task<void> reload();

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<QString> m_projectId;
    TripListModel* m_model;
    QListView* m_list;
    QPushButton* m_back;
    QLabel* m_title;
    QELDropdown* m_filter;
    QPushButton* m_reload;
    BusySpinner* m_reloading;
    QPushButton* m_export;
    QPushButton* m_add;
    QWidget* m_summary;
    QLabel* m_summaryKm;
    QLabel* m_summaryTotal;
    BusySpinner* m_loading;
    QWidget* m_empty;
    QLabel* m_emptyError;
    QPointer<TripDetailSheet> m_detail;
    QPointer<NewTripSheet> m_new;
    QPointer<QMessageBox> m_exportNone;
    int m_reloads = 0;
};
