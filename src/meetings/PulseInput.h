#pragma once

#include "meetings/CaptureInput.h"

#include <atomic>
#include <memory>

// Captures from the session's PulseAudio server (or PipeWire's PulseAudio
// service), asked of the server itself: the default microphone, or what the
// computer plays, from the monitor of the default output (Qt's list of
// inputs leaves monitors out there). Each input has a connection of its own,
// so a server that ended and started again serves the next recording. The
// client library reads on a thread of its own; the buffers reach `captured`
// on the main thread in the recogniser's layout. When the server goes away
// or the source is removed, the input says `lost` and captures no more.
class PulseInput : public CaptureInput
{
    Q_OBJECT

public:
    enum class Source {
        microphone,
        computerSound,
    };

    // An input connected to the session's sound server; none when no server
    // answers within a few seconds. A server is never started for it.
    static std::unique_ptr<PulseInput> connected(Source source);
    ~PulseInput() override;

    // Finds the source (the default microphone, the default output's monitor)
    // and records from it, waiting a few seconds at most for the server's answers.
    bool start(QString& error) override;
    void stop() override;

private:
    struct Server;

    PulseInput(Source source, std::unique_ptr<Server> server);
    // On the client library's thread: queues `pcm` for the main thread,
    // dropping it while more than a few seconds wait there unread.
    void hand(QByteArray pcm);
    // On the client library's thread: the connection or the stream failed.
    void handLoss();

    Source m_source;
    std::unique_ptr<Server> m_server;
    std::atomic<qsizetype> m_waitingBytes = 0;
    bool m_running = false;
};
