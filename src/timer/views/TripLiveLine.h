#pragma once

#include "records/Trip.h"

#include <QDateTime>
#include <QWidget>

class AppStore;
class QLabel;
class QTimer;

// One line for a trip under way: a car, "Trip in progress" and the distance
// so far with the minutes since the start. Its figures move on a clock of
// their own every 30 seconds while the line is shown, not with the timer.
// On a coloured ground (`onAccent`) it is white, else the primary text colour;
// it draws no ground itself.
class TripLiveLine : public QWidget
{
    Q_OBJECT

public:
    TripLiveLine(const Trip& trip, bool onAccent, QWidget* parent = nullptr);

    // A newer copy of the trip; the figures keep the latest tick's time.
    void setTrip(const Trip& trip);
    const Trip& trip() const { return m_trip; }

    QString titleText() const;
    QString statsText() const;

    static constexpr int tickMilliseconds = 30'000;

signals:
    // The 30-second clock fired.
    void ticked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    void refresh();
    void recolour();

    Trip m_trip;
    bool m_onAccent;
    QDateTime m_now;
    QLabel* m_symbol;
    QLabel* m_title;
    QLabel* m_stats;
    QTimer* m_clock;
};

// The strip under the sticky timer bar that holds the trip line on an
// orange ground while the store has a trip under way; hidden and taking no
// space otherwise.
class TripLiveBar : public QWidget
{
    Q_OBJECT

public:
    explicit TripLiveBar(AppStore& store, QWidget* parent = nullptr);

    // The line shown, or none.
    TripLiveLine* line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppStore& m_store;
    TripLiveLine* m_line = nullptr;
};
