#pragma once

#include "trips/RoadRouter.h"
#include "trips/views/ManualTripRows.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <optional>

class AddressPicker;
class AppStore;
class AuthStore;
class BusySpinner;
class DateStepper;
class QELToggle;
class QLabel;
class QLineEdit;
class QPushButton;
class TripKindPicker;
class TripMapView;
class TripModePicker;
class TripWorkPicker;

// The sheet in which the user enters a trip by hand: two places (found,
// a client's, or typed by hand), the distance (filled from the road route, or
// from the straight line until a route is known, unless typed; typed always
// for a place typed by hand), the date, there and back, the travel mode,
// the kind and charging, the purpose and the project or task. Saving stores
// the trip (and for a round trip its way back, in the same request) and
// closes the sheet; a failed save shows the store's error and keeps it open.
class NewTripSheet : public QDialog
{
    Q_OBJECT

public:
    NewTripSheet(AppStore& store, AuthStore& auth, std::optional<QString> projectId,
                 std::optional<QString> taskId, QWidget* parent = nullptr);

    AddressPicker* fromPicker() const { return m_from; }
    AddressPicker* toPicker() const { return m_to; }
    QLineEdit* kmField() const { return m_km; }
    QLabel* hint() const { return m_hint; }
    DateStepper* dateField() const { return m_date; }
    QELToggle* roundTripSwitch() const { return m_roundTrip; }
    TripModePicker* modePicker() const { return m_mode; }
    TripKindPicker* kindPicker() const { return m_kind; }
    QELToggle* chargeSwitch() const { return m_charged; }
    QWidget* chargeRow() const { return m_chargedRow; }
    QLineEdit* purposeField() const { return m_purpose; }
    TripWorkPicker* workPicker() const { return m_work; }
    TripMapView* map() const { return m_map; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLine() const { return m_error; }
    QMessageBox* alert() const { return m_alert; }
    const std::optional<RoadRouter::Route>& road() const { return m_road; }
    TripMode mode() const { return m_modeValue; }

    // The distance the sheet offers: the road's, else 1.3 times the straight
    // line; none while a place or its position is missing.
    std::optional<qint64> estimate() const;
    // Both places chosen, one or both typed by hand: the user types the distance.
    bool placesWithoutPosition() const;
    std::pair<std::optional<QString>, std::optional<QString>> chosen() const;

    void save();

private:
    QCoro::Task<void> runSave();
    QCoro::Task<void> askRoute(QString key);
    void placesChanged();
    void estimateChanged();
    void refresh();
    void dayChanged(const QDateTime& day);

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<QString> m_projectId;
    std::optional<QString> m_taskId;
    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> m_workChoice;
    TripMode m_modeValue = TripMode::car;
    QString m_kindValue = QStringLiteral("business");
    bool m_kmEdited = false;
    std::optional<RoadRouter::Route> m_road;
    QString m_routeKey;
    std::optional<qint64> m_lastEstimate;
    bool m_saving = false;

    AddressPicker* m_from;
    AddressPicker* m_to;
    TripMapView* m_map;
    QLineEdit* m_km;
    QLabel* m_hint;
    DateStepper* m_date;
    QELToggle* m_roundTrip;
    TripModePicker* m_mode;
    TripKindPicker* m_kind;
    QWidget* m_chargedRow;
    QELToggle* m_charged;
    QLineEdit* m_purpose;
    TripWorkPicker* m_work;
    QLabel* m_error;
    QPushButton* m_save;
    BusySpinner* m_spinner;
    QPointer<QMessageBox> m_alert;
};
