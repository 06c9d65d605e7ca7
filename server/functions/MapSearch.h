#pragma once

#include "FunctionFailure.h"
#include "core/HttpServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct CompanySearchRequest;

// The "company-search" function over a map search of the Nominatim kind (by
// default OpenStreetMap's public one), searched as the hosted function
// searches it: places by name or address within the configured countries, a
// postcode and house number keeping only the places at exactly that address,
// and the details of one map object (from the lookup the caller passes on,
// else looked up). The public service allows one request a second from the
// whole service, so every search of this server waits its turn at one gate
// (`interval` apart; a turn further off than `maxWait` is answered 503
// "upstream_busy" at once, with Retry-After), and answers are kept for five
// minutes by their request, the same requests at once sharing one. An answer
// must arrive whole within `timeout` and hold at most maxAnswerBytes; one
// that does not, a failing service or one that cannot be reached is answered
// 502 "upstream".
class MapSearch
{
public:
    struct Settings
    {
        QUrl service;      // empty: the server has no map search (503 "not_configured")
        QString countries; // "countrycodes" of every search; empty: anywhere
        std::chrono::milliseconds interval{1000};
        std::chrono::milliseconds maxWait{5000};
        std::chrono::milliseconds timeout{8000};
    };

    static constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::minutes keptFor{5};
    static constexpr int mostKeptAnswers = 500;

    explicit MapSearch(Settings settings);

    // Answers through reply, later: {"source": "osm", "results": [place]},
    // or {"result": place or null} for details. Throws FunctionFailure 503
    // "not_configured" without a map search, and 503 "upstream_busy" when the
    // turn at the service is too far off.
    void answer(const CompanySearchRequest& request, const ReplyCallback& reply);

private:
    using Clock = std::chrono::steady_clock;
    using Query = QList<std::pair<QString, QString>>;

    // The service's places for one request, or why there are none.
    struct Outcome
    {
        QList<QJsonObject> items;
        std::optional<FunctionFailure> failure;
    };
    using Done = std::function<void(const Outcome&)>;

    // An answer kept, or asked for and shared by those waiting for it.
    struct Kept
    {
        Clock::time_point until;
        std::optional<Outcome> outcome;
        QList<Done> waiting;
    };

    // The places the service answers at `path` (below its address) for
    // `query`: kept, shared with the same request under way, or asked for
    // in the next turn.
    void places(const QString& path, const Query& query, Done done);
    // How long until the next turn at the service, taken; throws when too far off.
    std::chrono::milliseconds takeTurn();
    void fetch(const QString& key, const QUrl& url);
    void settle(const QString& key, const Outcome& outcome);
    // Forgets answers past their time, and the oldest when too many are kept.
    void makeRoom();

    Settings m_settings;
    Clock::time_point m_nextTurn;
    QHash<QString, std::shared_ptr<Kept>> m_kept;
    // Last, so that its replies go before what they settle.
    QNetworkAccessManager m_network;
};
