#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGTERM and SIGINT end the event loop instead of the process, so that the
// server closes its data file properly: the last row stamp is kept, and the
// close of the last connection writes the log back into the file and removes
// it. A signal that comes while the data file is being upgraded waits until
// the loop runs: the upgrade is finished first.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};
