#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

class QTcpSocket;

// A map search of the Nominatim kind on a loopback port, answering as
// OpenStreetMap's does ("format=jsonv2" with address details, extra tags and
// name details): "/search?q=..." finds the places whose "display_name" holds
// every word of the query (blanks and case aside), up to "limit";
// "/lookup?osm_ids=N42" the place of that object. It can also fail with a
// status, never answer, or answer without end. It records each request.
class FakeMapSearch : public QObject
{
public:
    enum class Behaviour {
        answers, // the places asked for
        fails,   // `failure` with a text body
        notJson, // 200 with a page that is no JSON
        silent,  // takes the request and never answers
        endless, // 200 with a chunked body that goes on (EndlessAnswer)
    };

    struct Request
    {
        QByteArray path; // without the query
        QUrlQuery query;
        QByteArray userAgent;
        qint64 atMs = 0; // since the fake started
    };

    QList<QJsonObject> places;
    Behaviour behaviour = Behaviour::answers;
    int failure = 503;
    QList<Request> requests;
    // Body bytes written by endless answers.
    std::shared_ptr<qint64> endlessBytes = std::make_shared<qint64>(0);

    FakeMapSearch();

    QString url() const;

    // A place as the service writes it: its name (empty for a plain
    // address), coordinates as texts, the address in its parts, the object's
    // type and id.
    static QJsonObject place(const QString& name, const QString& displayName, const QString& osmType,
                             qint64 osmId, double lat, double lng, const QJsonObject& address = {},
                             const QJsonObject& extraTags = {});

private:
    void read(QTcpSocket* socket);
    QByteArray answerFor(const QByteArray& path, const QUrlQuery& query) const;

    QElapsedTimer m_clock;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Last: its connections, which end with it, still find the buffers.
    QTcpServer m_server;
};
