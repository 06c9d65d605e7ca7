#pragma once

#include <QWidget>

// The floating window's status mark: a green dot in a ring while a timer
// runs, a faint half-transparent dot otherwise. It does not animate.
class StatusOrb : public QWidget
{
    Q_OBJECT

public:
    explicit StatusOrb(QWidget* parent = nullptr);

    bool running() const { return m_running; }
    void setRunning(bool running);

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_running = false;
};
