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
// the address search finds, pick one of the user's clients whose place is
// known, or take the typed text as the place's name (a place without a
// position, whose distance the user types). A text searches once it is left
// unchanged for 450 ms and holds at least three characters; an answer for an
// older text is dropped. A search that fails says why (the search cannot be
// reached, is busy, is not there) until a later one answers.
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
    // Takes the typed text as the place; shown while a text is typed.
    QPushButton* typedPlaceButton() const { return m_typedPlace; }
    // Why the last search found nothing; hidden while it has nothing to say.
    QLabel* troubleLine() const { return m_trouble; }
    bool isSearching() const { return m_searching; }

    static constexpr int debounceMs = 450;
    static constexpr int maxChips = 8;

signals:
    void valueChanged(const std::optional<TripPlace>& place);

private:
    void queryChanged();
    QCoro::Task<void> search(QString query, int generation);
    void showResults(const QList<TripPlace>& results);
    void showTrouble(const QString& message);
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
    QPushButton* m_typedPlace;
    QLabel* m_trouble;
    QWidget* m_chips;
    QList<PillButton*> m_chipButtons;
    QTimer* m_debounce;
    int m_generation = 0;
    bool m_searching = false;
};
