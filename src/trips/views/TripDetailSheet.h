#pragma once

#include "records/Trip.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <optional>

class AppStore;
class AuthStore;
class BusySpinner;
class QELToggle;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class TripKindPicker;
class TripMapView;
class TripModePicker;
class TripWorkPicker;

// The sheet of one trip: its route on a map, where it started and ended, its
// distance and duration, how it was travelled and whether it is charged, its
// purpose, client and project or task, and deleting it. It reads the trip
// from the store on every change and writes only through the store. Typed
// texts are saved together, as one patch of the changed fields, when a field
// is left, on Return and on closing; choices are saved at once. A trip on an
// invoice keeps its distance, kind, charging and work, and cannot be deleted.
class TripDetailSheet : public QDialog
{
    Q_OBJECT

public:
    TripDetailSheet(AppStore& store, AuthStore& auth, QString tripId, QWidget* parent = nullptr);
    ~TripDetailSheet() override;

    std::optional<Trip> trip() const;
    bool onInvoice() const;

    QLineEdit* startField() const { return m_start; }
    QLineEdit* endField() const { return m_end; }
    QLineEdit* kmField() const { return m_km; }
    QLineEdit* purposeField() const { return m_purpose; }
    QLabel* kmText() const { return m_kmText; }
    QLabel* errorLine() const { return m_error; }
    QLabel* invoiceBadge() const { return m_badge; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* clientButton() const { return m_client; }
    QPushButton* suggestionButton() const { return m_suggestion; }
    TripModePicker* modePicker() const { return m_mode; }
    TripKindPicker* kindPicker() const { return m_kind; }
    QELToggle* chargeSwitch() const { return m_charged; }
    TripWorkPicker* workPicker() const { return m_work; }
    TripMapView* map() const { return m_map; }
    QMessageBox* alert() const { return m_alert; }
    bool isSaving() const { return m_saving > 0; }

    // Saves the changed texts; false (and the distance alert) when a changed
    // distance cannot be read. Nothing of that save is sent then.
    QCoro::Task<bool> saveTexts();
    // The close button and Escape: saves the texts, then closes unless the distance was refused.
    void reject() override;
    // Asks, then deletes the trip.
    void confirmDelete();

private:
    QWidget* buildContent();
    void refresh();
    void fill(const Trip& trip);
    QString kmTextOf(const Trip& trip) const;
    void sendPatch(TripPatch patch);
    QCoro::Task<void> patch(TripPatch patch);
    QCoro::Task<void> load();
    QCoro::Task<void> closeAfterSaving();
    QCoro::Task<void> remove();
    bool fieldHasFocus() const;
    void setSaving(int delta);

    AppStore& m_store;
    AuthStore& m_auth;
    const QString m_tripId;
    QString m_shownKm;
    bool m_loading = true;
    int m_saving = 0;
    std::optional<QString> m_lastUpdatedAt;
    bool m_filledOnce = false;

    QLabel* m_title;
    BusySpinner* m_spinner;
    QPushButton* m_close;
    QStackedLayout* m_bodies;
    QWidget* m_absent;
    BusySpinner* m_absentSpinner;
    QLabel* m_absentText;
    TripMapView* m_map;
    QLabel* m_badge;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLabel* m_endInProgress;
    QLineEdit* m_km;
    QWidget* m_kmEdit;
    QLabel* m_kmText;
    QLabel* m_duration;
    TripModePicker* m_mode;
    TripKindPicker* m_kind;
    QWidget* m_chargedRow;
    QELToggle* m_charged;
    QLineEdit* m_purpose;
    QPushButton* m_suggestion;
    QPushButton* m_client;
    TripWorkPicker* m_work;
    QLabel* m_error;
    QPushButton* m_delete;
    QPointer<QMessageBox> m_alert;
};
