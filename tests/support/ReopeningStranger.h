#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

// Another user of the machine who keeps a number of connections open to a
// port on 127.0.0.1 from a loopback address of its own, sends each the same
// request (none when it is empty) and opens another the moment the server
// closes one, on a thread of its own with the system's sockets. It stops when
// destroyed, or, should a test leave it running, after `maxOpens` connections
// or once `maxTime` has passed, whichever comes first.
class ReopeningStranger
{
public:
    struct Plan
    {
        quint16 port = 0;
        QString from;
        int connections = 300;
        QByteArray request;
        int maxOpens = std::numeric_limits<int>::max();
        std::chrono::milliseconds maxTime = std::chrono::minutes(10);
    };

    explicit ReopeningStranger(Plan plan);
    ~ReopeningStranger();
    ReopeningStranger(const ReopeningStranger&) = delete;
    ReopeningStranger& operator=(const ReopeningStranger&) = delete;

    // Connections opened so far, the first ones included.
    int opens() const { return m_opens.load(); }

private:
    void run();

    Plan m_plan;
    std::atomic<int> m_opens{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
