#pragma once

#include <QWidget>

class BusySpinner;
class QLabel;

// The strip under the timer bar that says what became of the application's
// own data service when it ended: that it is starting again (with a turning
// arc), or that it could not, and why. Hidden, taking no space, while the
// service runs or when the backend is not the application's own.
class LocalServiceNotice : public QWidget
{
    Q_OBJECT

public:
    explicit LocalServiceNotice(QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void restyle();

    BusySpinner* m_spinner;
    QLabel* m_mark;
    QLabel* m_text;
};
