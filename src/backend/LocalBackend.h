#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QUrl>

// The backend that this application runs for itself, as the part that keeps
// it running tells: whether there is one, whether it runs, is being started
// again after it ended, or could not be started again (and why, in words for
// the user). Nothing is sent to it unless it runs: a request waits here
// for it to run again, or fails with the reason when it cannot.
class LocalBackend : public QObject
{
    Q_OBJECT

public:
    enum class State {
        // The backend is not one this application runs.
        absent,
        running,
        // It ended and is being started again.
        restarting,
        // It ended and could not be started again.
        stopped,
    };

    static LocalBackend& shared();

    State state() const { return m_state; }
    // Why it could not start again, for the user; empty unless stopped.
    QString problem() const { return m_problem; }
    // How often it was started, the first start included.
    quint64 starts() const { return m_starts; }

    // Where it serves: requests to that host and port wait for it.
    void setAddress(const QUrl& address);
    // Whether `url` goes to this application's backend.
    bool serves(const QUrl& url) const;
    // Whether a request to `url` must not be sent now: it goes to this
    // application's backend, which does not run.
    bool holdsBack(const QUrl& url) const { return m_state != State::running && serves(url); }

    // It gave its address (again).
    void setRunning();
    void setRestarting();
    void setStopped(const QString& problem);
    // Back to a backend that is not this application's.
    void reset();

    // After the local backend refused a request sent while it had been
    // started `startsWhenSent` times: waits until it runs again after a
    // restart (true: send the request again) or until it cannot
    // (false), by `deadline` at the latest.
    static QCoro::Task<bool> awaitRestart(quint64 startsWhenSent, QDeadlineTimer deadline);

signals:
    void stateChanged();

private:
    State m_state = State::absent;
    QUrl m_address;
    QString m_problem;
    quint64 m_starts = 0;
};
