#pragma once

#include "trips/views/ManualTripRows.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class BusySpinner;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class PillButton;

// One place of the hand-entry sheet: type an address and pick one of those
// the address search finds, or pick one of the user's clients whose place is
// known. A text searches once it is left unchanged for 450 ms and holds at
// least three characters; an answer for an older text is dropped. Any
// failure of the search is an empty list.
class AddressPicker : public QWidget
{
    Q_OBJECT

public:
    AddressPicker(AppStore& store, AuthStore& auth, const QString& caption, QWidget* parent = nullptr);

    const std::optional<TripPlace>& value() const { return m_value; }
    void setValue(const std::optional<TripPlace>& place);

    QLineEdit* field() const { return m_field; }
    QPushButton* chosenBox() const { return m_chosen; }
    QList<QPushButton*> resultButtons() const { return m_resultButtons; }
    QList<PillButton*> chips() const { return m_chipButtons; }
    bool isSearching() const { return m_searching; }

    static constexpr int debounceMs = 450;
    static constexpr int maxChips = 8;

signals:
    void valueChanged(const std::optional<TripPlace>& place);

private:
    void queryChanged();
    QCoro::Task<void> search(QString query, int generation);
    void showResults(const QList<TripPlace>& results);
    void refresh();

    AppStore& m_store;
    AuthStore& m_auth;
    QString m_caption;
    std::optional<TripPlace> m_value;
    QPushButton* m_chosen;
    QWidget* m_searchRow;
    QLineEdit* m_field;
    BusySpinner* m_spinner;
    QWidget* m_results;
    QVBoxLayout* m_resultColumn;
    QList<QPushButton*> m_resultButtons;
    QWidget* m_chips;
    QList<PillButton*> m_chipButtons;
    QTimer* m_debounce;
    int m_generation = 0;
    bool m_searching = false;
};
