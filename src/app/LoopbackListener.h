#pragma once

#include <QString>
#include <QtGlobal>

// A listening TCP socket on 127.0.0.1 that the application opens once and
// hands to each server it starts, the first and every one after a restart:
// while the application runs, no other program can listen on its port, also
// between the end of one server and the start of the next. The socket is
// closed on exec: no other program the application starts inherits it, and
// only the server's own start hands it on (handOnInChild()).
class LoopbackListener
{
public:
    // The system's largest queue of connections waiting to be accepted
    // (Qt's 50 dropped the opens beyond it in a burst, and each then waited a
    // second to be sent again).
    static constexpr int backlog = 4096;

    // Listens on `port` of 127.0.0.1, 0 for a free one; isOpen() tells
    // whether it does, errorString() why not.
    explicit LoopbackListener(quint16 port = 0);
    ~LoopbackListener();

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    // In a started program's process, between fork and exec: keeps
    // `descriptor` open across the exec. Safe to call there (it only
    // changes the descriptor's flags).
    static void handOnInChild(int descriptor);

private:
    int m_descriptor = -1;
    quint16 m_port = 0;
    QString m_error;
};
