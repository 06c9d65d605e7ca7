#pragma once

#include <QObject>

// What writes of a task's total wait on while a timer stop of the task runs:
// `ended` comes when the stop is over. Shared by the stop and the writers
// that wait, so it lives until the last of them has heard the signal.
class StopGate : public QObject
{
    Q_OBJECT

public:
    bool hasEnded() const { return m_ended; }
    void end()
    {
        m_ended = true;
        emit ended();
    }

signals:
    void ended();

private:
    bool m_ended = false;
};
