#pragma once

#include "meetings/CaptureInput.h"

#include <atomic>
#include <memory>

// Captures what the computer plays from the monitor of the default output,
// asked of the PulseAudio server itself (or of PipeWire's PulseAudio
// service): Qt's list of inputs leaves monitors out there. The client
// library reads on a thread of its own; the buffers reach `captured` on the
// main thread in the recogniser's layout.
class PulseMonitorInput : public CaptureInput
{
    Q_OBJECT

public:
    // An input connected to the session's sound server; none when no server
    // answers within a few seconds. A server is never started for it.
    static std::unique_ptr<PulseMonitorInput> connected();
    ~PulseMonitorInput() override;

    // Finds the default output's monitor and records from it, waiting a few
    // seconds at most for the server's answers.
    bool start(QString& error) override;
    void stop() override;

private:
    struct Server;

    explicit PulseMonitorInput(std::unique_ptr<Server> server);
    // On the client library's thread: queues `pcm` for the main thread,
    // dropping it while more than a few seconds wait there unread.
    void hand(QByteArray pcm);

    std::unique_ptr<Server> m_server;
    std::atomic<qsizetype> m_waitingBytes = 0;
    bool m_running = false;
};
