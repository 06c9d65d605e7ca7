/*
 * Answers company searches from a map service: a search becomes one GET address, and the places it
 * returns become the application's fields. answer() chooses path and parameters; places() looks
 * the address up in m_kept, joins a request under way, or takes a turn and starts fetch() after
 * the wait; settle() hands the outcome to the callbacks waiting. The full address is the key
 * throughout, and its entry must be in m_kept before fetch() settles it. Failures of the service
 * travel as an Outcome, while a missing service or a too distant turn is thrown out of answer().
 */
#include "MapSearch.h"

#include "CompanySearchRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMapSearch, "vornelo.server.functions.mapsearch")

namespace {

const QByteArray mapSearchUserAgent = "Vornelo-company-search/1.0 (+https://vornelo.app)";
// Read from the service a piece at a time, so that an answer past the limit
// is refused before it is held.
constexpr qint64 mapSearchReadPiece = 64 * 1024;

// A text member trimmed, empty when it is no text.
QString mapText(const QJsonValue& value)
{
    return value.isString() ? value.toString().trimmed() : QString();
}

// The first non-empty text of the members.
QString firstMapText(std::initializer_list<QJsonValue> values)
{
    // A blank member counts as missing, so a "city" of spaces falls through to "town".
    for (const QJsonValue& value : values) {
        if (QString text = mapText(value); !text.isEmpty())
            return text;
    }
    return {};
}

// A coordinate the service writes as a decimal text (or a number).
std::optional<double> mapCoordinate(const QJsonValue& value)
{
    // What is neither number nor text reads as an empty text and fails to parse; "nan" and "inf"
    // do parse, which is why isfinite() follows.
    bool ok = value.isDouble();
    const double number = ok ? value.toDouble() : value.toString().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
}

// "node" 123 gives "N123", the form the lookup takes.
QString mapObjectId(const QJsonObject& item)
{
    const QString type = mapText(item.value(u"osm_type"_s));
    const QJsonValue id = item.value(u"osm_id"_s);
    if (type.isEmpty() || !(id.isDouble() || id.isString()))
        return {};
    QString number = id.toString();
    if (id.isDouble()) {
        const double value = id.toDouble();
        // JSON numbers are doubles. Below 9e15 a whole one is exact and fits a qint64, so it is
        // written as plain digits without an exponent.
        number = value == std::floor(value) && std::abs(value) < 9e15
                     ? QString::number(qint64(value))
                     : QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    return type.left(1).toUpper() + number;
}

// One of the service's places as the application reads it.
QJsonObject mapPlace(const QJsonObject& item)
{
    const QJsonObject address = item.value(u"address"_s).toObject();
    const QJsonObject tags = item.value(u"extratags"_s).toObject();
    const QJsonObject names = item.value(u"namedetails"_s).toObject();
    QJsonObject place{{u"address"_s, mapText(item.value(u"display_name"_s))}};
    // Members without text are left out of the place, whereas "address" above is there even when
    // empty.
    const auto put = [&place](const QString& key, const QString& text) {
        if (!text.isEmpty())
            place.insert(key, text);
    };
    const QString kvk = firstMapText({tags.value(u"ref:kvk"_s), tags.value(u"kvk"_s)});
    put(u"name"_s, firstMapText({names.value(u"name"_s), item.value(u"name"_s)}));
    put(u"kvk"_s, kvk);
    put(u"kvkSource"_s, kvk.isEmpty() ? QString() : u"osm"_s);
    put(u"street"_s, mapText(address.value(u"road"_s)));
    put(u"number"_s, mapText(address.value(u"house_number"_s)));
    put(u"postcode"_s, mapText(address.value(u"postcode"_s)));
    put(u"city"_s, firstMapText({address.value(u"city"_s), address.value(u"town"_s),
                                 address.value(u"village"_s), address.value(u"municipality"_s)}));
    put(u"osm"_s, mapObjectId(item));
    put(u"website"_s, firstMapText({tags.value(u"website"_s), tags.value(u"contact:website"_s)}));
    put(u"phone"_s, firstMapText({tags.value(u"phone"_s), tags.value(u"contact:phone"_s)}));
    put(u"email"_s, firstMapText({tags.value(u"email"_s), tags.value(u"contact:email"_s)}));
    // Each coordinate is judged by itself, so a place may carry one without the other.
    if (const std::optional<double> lat = mapCoordinate(item.value(u"lat"_s)))
        place.insert(u"lat"_s, *lat);
    if (const std::optional<double> lng = mapCoordinate(item.value(u"lon"_s)))
        place.insert(u"lng"_s, *lng);
    return place;
}

QJsonArray mapPlaces(const QList<QJsonObject>& items)
{
    QJsonArray places;
    for (const QJsonObject& item : items)
        places.append(mapPlace(item));
    return places;
}

// A postcode or house number without its blanks, in capitals.
QString compactAddressPart(const QJsonValue& value)
{
    // answer() compares exactly, so the service's "1234 ab" must first become "1234AB".
    return value.isString() ? value.toString().remove(u' ').toUpper() : QString();
}

FunctionFailure unreachable()
{
    return FunctionFailure(502, u"upstream"_s, u"The company search cannot reach its data source"_s);
}

HttpResponse searchAnswer(const QJsonArray& places)
{
    return HttpResponse::json(200, QJsonObject{{u"source"_s, u"osm"_s}, {u"results"_s, places}});
}

} // namespace

MapSearch::MapSearch(Settings settings) : m_settings(std::move(settings)), m_nextTurn(Clock::now()) {}

void MapSearch::answer(const CompanySearchRequest& request, const ReplyCallback& reply)
{
    if (m_settings.service.isEmpty()) {
        throw FunctionFailure(503, u"not_configured"_s,
                              u"The company search has no map search on this server"_s);
    }
    Query area;
    if (!m_settings.countries.isEmpty()) {
        area.append({u"countrycodes"_s, m_settings.countries});
    }
    const QString limit = QString::number(request.limit);
    // The answer is built just when there is no failure, so the lambdas passed in may read the
    // items. The reply is copied, because the outcome can arrive after answer() has returned and
    // its reference is gone.
    const auto failedOr = [reply](const Outcome& outcome, const std::function<HttpResponse()>& answer) {
        reply(outcome.failure ? outcome.failure->response() : answer());
    };
    switch (request.kind) {
    case CompanySearchRequest::Kind::company:
    case CompanySearchRequest::Kind::address:
        places(u"search"_s, Query{{u"q"_s, request.query}, {u"limit"_s, limit}} + area,
               [failedOr](const Outcome& outcome) {
                   failedOr(outcome, [&outcome] { return searchAnswer(mapPlaces(outcome.items)); });
               });
        return;
    case CompanySearchRequest::Kind::atAddress: {
        // Number and addition are compared as one text: 12 with addition A matches the service's
        // "12 a", compacted to "12A".
        const QString house = request.number + request.addition;
        places(u"search"_s, Query{{u"q"_s, request.postcode + u' ' + house}, {u"limit"_s, limit}} + area,
               [failedOr, postcode = request.postcode, house](const Outcome& outcome) {
                   failedOr(outcome, [&] {
                       QList<QJsonObject> here;
                       // The service applied the limit before this filter, so fewer places than
                       // the limit may be left, or none.
                       for (const QJsonObject& item : outcome.items) {
                           const QJsonObject address = item.value(u"address"_s).toObject();
                           if (compactAddressPart(address.value(u"postcode"_s)) == postcode &&
                               compactAddressPart(address.value(u"house_number"_s)) == house)
                               here.append(item);
                       }
                       return searchAnswer(mapPlaces(here));
                   });
               });
        return;
    }
    case CompanySearchRequest::Kind::details:
        // The first object passed on is answered at once, without a turn or a request to the
        // service.
        for (const QJsonValue& given : request.nominatim) {
            if (given.isObject()) {
                reply(HttpResponse::json(200, QJsonObject{{u"result"_s, mapPlace(given.toObject())}}));
                return;
            }
        }
        places(u"lookup"_s, Query{{u"osm_ids"_s, request.osm}}, [failedOr](const Outcome& outcome) {
            failedOr(outcome, [&outcome] {
                // An object the service does not find gives a null result with status 200, not a
                // refusal.
                const QJsonValue result =
                    outcome.items.isEmpty() ? QJsonValue() : QJsonValue(mapPlace(outcome.items.first()));
                return HttpResponse::json(200, QJsonObject{{u"result"_s, result}});
            });
        });
        return;
    }
}

void MapSearch::places(const QString& path, const Query& query, Done done)
{
    Query parameters{{u"format"_s, u"jsonv2"_s},
                     {u"addressdetails"_s, u"1"_s},
                     {u"extratags"_s, u"1"_s},
                     {u"namedetails"_s, u"1"_s}};
    parameters += query;
    // The address is the key of m_kept, so the order of the parameters must not depend on how the
    // query was put together.
    std::stable_sort(parameters.begin(), parameters.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    QStringList pairs;
    for (const auto& [name, value] : std::as_const(parameters)) {
        // Values are escaped here, so that an & or = in a search text cannot split its pair.
        pairs.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    QUrl base = m_settings.service;
    // resolved() replaces what follows the last slash: from a base path /maps, "search" would give
    // /search instead of /maps/search.
    if (!base.path().endsWith(u'/')) {
        base.setPath(base.path() + u'/');
    }
    QUrl url = base.resolved(QUrl(path));
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    const QString key = url.toString(QUrl::FullyEncoded);

    const Clock::time_point now = Clock::now();
    if (const std::shared_ptr<Kept> kept = m_kept.value(key)) {
        // An entry without an outcome is waiting for its turn or under way; joining it costs no
        // further turn.
        if (!kept->outcome) {
            kept->waiting.append(std::move(done));
            return;
        }
        if (kept->until > now) {
            // A kept answer reaches its callback before places() returns.
            done(*kept->outcome);
            return;
        }
        m_kept.remove(key);
    }
    // takeTurn() may throw, so it comes before the entry is stored: an entry with no fetch() to
    // settle it would leave later equal searches waiting for ever.
    const std::chrono::milliseconds delay = takeTurn();
    makeRoom();
    auto asked = std::make_shared<Kept>();
    asked->waiting.append(std::move(done));
    m_kept.insert(key, asked);
    // With m_network as context, the timer is dropped when that is destroyed and does not run on a
    // MapSearch that is gone.
    QTimer::singleShot(delay, &m_network, [this, key, url] { fetch(key, url); });
}

std::chrono::milliseconds MapSearch::takeTurn()
{
    const Clock::time_point now = Clock::now();
    // With an interval of 1000 ms, requests at the same moment wait 0, 1000, 2000 ms and so on.
    // With a maxWait of 5000 the sixth still waits its 5000, and the seventh, at 6000, is refused
    // with a retry time of 6 seconds.
    const Clock::time_point at = std::max(now, m_nextTurn);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - now);
    if (wait > m_settings.maxWait) {
        throw FunctionFailure::retryLater(503, u"upstream_busy"_s,
                                          u"The company search is busy; try again in a few seconds"_s,
                                          std::chrono::ceil<std::chrono::seconds>(wait).count());
    }
    // Moved after the check, so a refused search uses up no turn. After a pause the next turn
    // counts from now, so unused turns do not add up to a burst.
    m_nextTurn = at + m_settings.interval;
    return wait;
}

void MapSearch::fetch(const QString& key, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", mapSearchUserAgent);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", "nl");
    QNetworkReply* reply = m_network.get(request);
    reply->setReadBufferSize(mapSearchReadPiece);
    auto body = std::make_shared<QByteArray>();
    auto refusal = std::make_shared<QString>();
    // Owned by the reply and started once, so it bounds the whole answer: bytes that trickle in do
    // not extend it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, refusal, this] {
        *refusal = u"no whole answer within %1 ms"_s.arg(m_settings.timeout.count());
        // The reason is set before abort(), since that leads to the finished handler, which reads
        // it.
        reply->abort();
    });
    deadline->start(m_settings.timeout);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, refusal] {
        body->append(reply->readAll());
        if (body->size() > maxAnswerBytes && refusal->isEmpty()) {
            *refusal = u"an answer larger than %1 bytes"_s.arg(maxAnswerBytes);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, key, body, refusal] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The last bytes may not have been announced by readyRead; after a refusal the rest is not
        // wanted.
        if (refusal->isEmpty()) {
            body->append(reply->readAll());
        }
        Outcome outcome;
        const QJsonDocument document = QJsonDocument::fromJson(*body);
        // Broken JSON gives a null document, so isArray() catches a cut-off answer as well as an
        // object in place of the list. With status 200 such an answer is logged as "status 200".
        if (!refusal->isEmpty() || reply->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
            !document.isArray()) {
            qCWarning(lcMapSearch).noquote() << "the map search failed:"
                                             << (!refusal->isEmpty() ? *refusal
                                                 : status == 0       ? reply->errorString()
                                                                     : u"status %1"_s.arg(status));
            outcome.failure = unreachable();
        } else {
            for (const QJsonValue& item : document.array()) {
                if (item.isObject())
                    outcome.items.append(item.toObject());
            }
        }
        settle(key, outcome);
    });
}

void MapSearch::settle(const QString& key, const Outcome& outcome)
{
    const std::shared_ptr<Kept> kept = m_kept.value(key);
    if (!kept) {
        return;
    }
    // The list is emptied and the entry updated before any callback runs, so a callback that
    // searches again finds m_kept already in its new state.
    const QList<Done> waiting = std::exchange(kept->waiting, {});
    if (outcome.failure) {
        m_kept.remove(key); // asked again next time
    } else {
        kept->outcome = outcome;
        kept->until = Clock::now() + keptFor;
    }
    for (const Done& done : waiting) {
        done(outcome);
    }
}

void MapSearch::makeRoom()
{
    const Clock::time_point now = Clock::now();
    // Entries under way stay whatever their time, because settle() must still find their waiting
    // callbacks.
    for (auto entry = m_kept.begin(); entry != m_kept.end();) {
        entry = (*entry)->outcome && (*entry)->until <= now ? m_kept.erase(entry) : std::next(entry);
    }
    // Stops one below the bound, leaving room for the entry places() adds next.
    while (m_kept.size() >= mostKeptAnswers) {
        auto oldest = m_kept.end();
        // All answers are kept equally long from their arrival, so the earliest end marks the
        // oldest.
        for (auto entry = m_kept.begin(); entry != m_kept.end(); ++entry) {
            if ((*entry)->outcome && (oldest == m_kept.end() || (*entry)->until < (*oldest)->until))
                oldest = entry;
        }
        if (oldest == m_kept.end()) {
            return; // all of them are under way
        }
        m_kept.erase(oldest);
    }
}
