#pragma once

#include <QWidget>

class AppStore;
class AuthStore;
class QAbstractButton;
class QLabel;
class TimerStore;

// The strip over the main window's content while a task runs: the task and
// its project, its tracked time ticking, and Stop, Stop and mark done, and
// Open. Without a running task it is hidden and takes no space.
class StickyTimerBar : public QWidget
{
    Q_OBJECT

public:
    StickyTimerBar(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    // True from a press of "Stop and mark done" until the status write returns.
    bool isFinishing() const { return m_finishing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followRunningTask();
    void refreshElapsed();
    void retranslate();
    void stop();
    void stopAndComplete();
    void openTask();
    void setFinishing(bool finishing);
    void enableStops();

    AppStore& m_store;
    AuthStore& m_auth;
    TimerStore& m_timer;
    bool m_finishing = false;
    qint64 m_storedSeconds = 0;

    QLabel* m_title;
    QLabel* m_project;
    QLabel* m_elapsed;
    QAbstractButton* m_stop;
    QAbstractButton* m_complete;
    QAbstractButton* m_open;
};
