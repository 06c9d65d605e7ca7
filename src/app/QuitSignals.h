#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, the system's shutdown, a closed
// terminal) come to the event loop as `quitRequested`, instead of ending the
// process where it stands, so that the application ends as its Quit command
// ends it: the windows close, a recording and a scan of session logs end as
// at a quit, the application's own server is stopped after the writes it is
// doing (an upgrade of its data file included), and the settings are saved.
// The handler only writes a byte to a socket that the event loop watches.
// One object at a time; the defaults come back when it is destroyed.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

signals:
    void quitRequested();

private:
    void takeSignals();

    QSocketNotifier* m_notifier = nullptr;
};
