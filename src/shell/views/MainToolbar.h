#pragma once

#include <QWidget>

class AppStore;
class MainWindowActions;
class QToolButton;

// The bar across the top of the signed-in main window. At the leading edge
// the live-sync indicator (the brand mark and a dot, green while the
// realtime feed is up) opens the live-sync menu; at the trailing edge come
// the command palette and search buttons, the New menu, the record-meeting button, the floating-timer
// button, the appearance button, the refresh button and the person menu with the account switcher and Sign
// out. The menus are filled from the stores each time they open.
class MainToolbar : public QWidget
{
    Q_OBJECT

public:
    MainToolbar(AppStore& store, MainWindowActions& actions, QWidget* parent = nullptr);

    QToolButton* liveSyncButton() const { return m_liveSync; }
    QToolButton* commandButton() const { return m_command; }
    QToolButton* searchButton() const { return m_search; }
    QToolButton* newButton() const { return m_new; }
    QToolButton* recordMeetingButton() const { return m_recordMeeting; }
    QToolButton* floatingTimerButton() const { return m_floatingTimer; }
    QToolButton* appearanceButton() const { return m_appearance; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* overflowButton() const { return m_overflow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followSync();

    AppStore& m_store;
    QToolButton* m_liveSync;
    QToolButton* m_command;
    QToolButton* m_search;
    QToolButton* m_new;
    QToolButton* m_recordMeeting;
    QToolButton* m_floatingTimer;
    QToolButton* m_appearance;
    QToolButton* m_refresh;
    QToolButton* m_overflow;
};
