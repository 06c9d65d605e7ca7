#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

// The animated intro in front of the sign-in screen or the main window: the
// logo tile pops in, the product name rises into place, the tagline fades
// in, then the whole picture grows slightly and fades out. `onDone` runs
// once per appearance, 1.82 s after it, even when the view is gone by then.
class SplashView : public QWidget
{
    Q_OBJECT

public:
    explicit SplashView(std::function<void()> onDone, QWidget* parent = nullptr);

    struct State
    {
        qreal logoScale = 0.62;
        qreal logoOpacity = 0;
        qreal wordY = 14;
        qreal wordOpacity = 0;
        qreal tagOpacity = 0;
        qreal settle = 1;
        qreal fade = 1;
    };
    const State& state() const { return m_state; }

    // The splash's ground: its three colours from the top-left corner to the
    // bottom-right one. Also under the data upgrade's window.
    static void paintGround(QPainter& painter, const QRect& area);

    static constexpr int doneMs = 1820;
    static constexpr int settleMs = 1360;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static State stateAt(int ms);
    void start();

    std::function<void()> m_onDone;
    State m_state;
    bool m_running = false;
    QImage m_tile; // the white tile with its shadow and the mark
};
