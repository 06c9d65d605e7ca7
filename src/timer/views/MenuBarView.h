#pragma once

#include <QWidget>

class AppStore;
class AuthStore;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TimerStore;
class TripLiveLine;

// The tray's window: whether live sync is up, the running timer with Stop,
// the time and money of today and of the week, and the actions Open main
// window, Show floating widget, Refresh now and Sign out. Signed out it
// shows only a hint. Its figures are computed from the store on each change.
class MenuBarView : public QWidget
{
    Q_OBJECT

public:
    MenuBarView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    // The four tiles' values in reading order: today, earned today, this week, earned week.
    QStringList figureTexts() const;
    // "Live" or "Poll".
    QString syncText() const;
    // The line of the trip under way, or none.
    TripLiveLine* tripLine() const { return m_tripLine; }

signals:
    void openMainWindowRequested();
    void showFloatingWidgetRequested();

private:
    void refresh();
    void refreshElapsed();
    void refreshFigures();
    void refreshTrip();
    void refreshNow();

    AppStore& m_store;
    AuthStore& m_auth;
    TimerStore& m_timer;
    qint64 m_storedSeconds = 0;

    QWidget* m_syncDot;
    QLabel* m_syncLabel;
    QStackedWidget* m_states;
    QStackedWidget* m_card;
    QLabel* m_runningProject;
    QLabel* m_runningTitle;
    QLabel* m_elapsed;
    QList<QLabel*> m_figures;
    // Fires at the next local midnight, when today's and the week's figures roll over.
    QTimer* m_dayTurn;
    QVBoxLayout* m_tripBox;
    TripLiveLine* m_tripLine = nullptr;
};
