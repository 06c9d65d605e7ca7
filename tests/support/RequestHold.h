#pragma once

#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <vector>

// A relay on a loopback port between the backend client and vornelo-server
// that holds one user's requests to a path, as a slow backend would: such a
// request, and whatever follows it on its connection, waits in the relay
// until that user's requests are released; every other request passes at
// once. A request is the user's when its bearer token names them ("sub").
//
// Point the process's backend at url() before anything reads the
// configuration (SUPABASE_URL).
class RequestHold
{
public:
    RequestHold();
    ~RequestHold();
    RequestHold(const RequestHold&) = delete;
    RequestHold& operator=(const RequestHold&) = delete;

    // Listens on a free loopback port for connections to `upstream`.
    bool start(const QUrl& upstream);
    QUrl url() const;

    // Holds the requests of `userId` whose path starts with `pathPrefix` from now on.
    void hold(const QString& userId, const QString& pathPrefix);
    // Sends such requests on, and holds their answers instead: the server
    // has done what they ask once an answer waits here.
    void holdAnswers(const QString& userId, const QString& pathPrefix);
    // Sends the held requests of `userId` on, and holds none of theirs any more.
    void release(const QString& userId);
    // Answers the held requests of `userId` with a server error instead, and
    // holds none of theirs any more.
    void refuse(const QString& userId);
    // How many requests or answers of `userId` wait in the relay.
    int heldFor(const QString& userId) const;

private:
    struct Link;
    struct Rule
    {
        QString userId;
        QString pathPrefix;
        bool answers = false;
    };

    void accept();
    void pass(Link& link, QByteArray bytes);
    const Rule* ruleFor(const QByteArray& head) const;
    void sendAnswer(Link& link, QByteArray bytes);

    QTcpServer m_server;
    QUrl m_upstream;
    QList<Rule> m_rules;
    std::vector<std::unique_ptr<Link>> m_links;
};
