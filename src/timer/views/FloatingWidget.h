#pragma once

#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class ElidedLabel;
class QLabel;
class QStackedWidget;
class RoundIconButton;
class StatusOrb;
class TimerStore;

// The card of the floating "Running timer" window: whether a timer runs, on
// which task and project, its tracked time ticking every second, and the
// buttons previous, play/stop, next, new task, search, switcher and hide.
// Every timer move goes through the store; only the elapsed label repaints
// on the tick.
class FloatingWidget : public QWidget
{
    Q_OBJECT

public:
    FloatingWidget(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    // The project the play and step fallbacks, the switcher and the composer work in.
    const std::optional<QString>& pickerProjectId() const { return m_pickerProjectId; }
    void setPickerProjectId(std::optional<QString> projectId);

    void togglePlay();
    void stepTask(int direction);
    // Asks the window around the card to close.
    void hideWidget();

    // The card itself inside the room kept for its shadow.
    static QRect cardRect();

signals:
    void hideRequested();
    // The "New task" button: the composer should open on `projectId`.
    void composerRequested(std::optional<QString> projectId);
    // The search and switcher buttons: the switcher should open, with its search field focused or not.
    void switcherRequested(bool focusSearch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followRunningTask();
    void refreshElapsed();
    void openComposer();
    void openSwitcher(bool focusSearch);
    std::optional<QString> runningOrSelectedProject() const;

    AppStore& m_store;
    AuthStore& m_auth;
    TimerStore& m_timer;
    std::optional<QString> m_pickerProjectId;
    qint64 m_storedSeconds = 0;

    StatusOrb* m_orb;
    QStackedWidget* m_content;
    ElidedLabel* m_title;
    ElidedLabel* m_project;
    QLabel* m_elapsed;
    RoundIconButton* m_play;
};
