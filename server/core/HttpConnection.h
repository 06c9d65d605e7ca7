#pragma once

#include "HttpServer.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

class QTcpSocket;

// One client connection: reads its HTTP/1.1 requests one after another,
// hands each to the server and writes the answer before reading the next,
// so answers leave in the order of their requests. Deletes itself with the
// socket, or when the first request is a connection taken over elsewhere
// (the socket then belongs to the one who took it, its request unread).
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    using Dispatch = std::function<void(const HttpRequest&, ReplyCallback)>;
    // Whether the request head of a new connection was taken over.
    using TakeOver = std::function<bool(QTcpSocket* socket, const QByteArray& head)>;

    HttpConnection(QTcpSocket* socket, Dispatch dispatch, TakeOver takeOver);

private:
    struct Head
    {
        qsizetype size = 0; // up to and with the blank line
        qint64 bodyLength = 0;
        HttpRequest request;
        bool keepAlive = true;
        bool expectsContinue = false;
    };

    void readIncoming();
    void handleBuffered();
    std::optional<Head> parseHead(qsizetype headEnd);
    void answer(const HttpResponse& response, bool withBody);
    void refuse(int status, const QString& message);

    QTcpSocket* m_socket;
    Dispatch m_dispatch;
    TakeOver m_takeOver;
    QByteArray m_buffer;
    std::optional<Head> m_head; // parsed, waiting for the rest of its body
    bool m_firstRequest = true;
    bool m_busy = false;             // a request is with its handler
    bool m_dispatching = false;      // inside the handler's call
    bool m_closeAfterAnswer = false; // the client asked to close, or the request was refused
    bool m_closing = false;
    bool m_continueSent = false;
};
