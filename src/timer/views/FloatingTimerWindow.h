#pragma once

#include "timer/views/TaskSwitcherPicker.h"
#include "timer/views/WidgetComposer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class FloatingWidget;
class QPropertyAnimation;
class TimerStore;

// The small frameless "Running timer" window that stays above the others, on
// every desktop, and holds the floating card, which alone takes the mouse: the
// see-through room around it lets clicks through. It is dragged by its
// background once the mouse moves with the button down (the window system
// moves it where it offers that); 0.6 s after the last move
// it glides into the nearest corner of its screen's free area, the card 18
// points from both edges, and that place is remembered for the next start.
// Shown the first time without a remembered place, it takes a corner of the
// screen, or a place beside the main window, where it covers none of the main
// window's controls. Wherever it opens, its card lies wholly on the screen's
// free area. The hide button closes it; showWindow() brings it back.
// Idle it runs no timer.
class FloatingTimerWindow : public QWidget
{
    Q_OBJECT

public:
    FloatingTimerWindow(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    FloatingWidget& card() { return *m_card; }
    // The window whose controls the first placement keeps clear of.
    void keepClearOf(QWidget* window) { m_keepClearOf = window; }
    // Shows the window (a closed one comes back) and raises it; placed the
    // first time.
    void showWindow();
    // Moves the window into the nearest corner of its screen now.
    void snapToCorner();
    bool isSettling() const { return m_settle.isActive(); }
    // The open switcher popup's picker, if any.
    TaskSwitcherPicker* switcher() const { return m_switcher; }
    // The open composer popup's composer, if any.
    WidgetComposer* composer() const { return m_composer; }

    // The preference that holds the window's last corner.
    static QString positionKey();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeMouseOnlyOnTheCard();
    void placeAtStart();
    void keepCardOnScreen();
    // The top-left point of this window whose card lies `inset` in the corner of `available` nearest to `at`.
    QPoint cornerFor(const QRect& at, const QRect& available) const;
    void rememberPosition();
    void openSwitcher(bool focusSearch);
    void openComposer(std::optional<QString> projectId);
    // Shows `content` in a popup under the card (above it at the bottom of the
    // screen), closed by a click outside it.
    QWidget* openPopup(QWidget* content);

    AppStore& m_store;
    AuthStore& m_auth;
    QPointer<TaskSwitcherPicker> m_switcher;
    QPointer<WidgetComposer> m_composer;

    FloatingWidget* m_card;
    QTimer m_settle;
    QPointer<QPropertyAnimation> m_glide;
    // Where the left button went down on the background, until a drag starts.
    std::optional<QPoint> m_pressedAt;
    // Where the mouse holds the window while the program moves it.
    std::optional<QPoint> m_dragOffset;
    QPointer<QWidget> m_keepClearOf;
    bool m_placed = false;
    // The input shape is set again when the window next shows.
    bool m_shapeWhenShown = false;
};
