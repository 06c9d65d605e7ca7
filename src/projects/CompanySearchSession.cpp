/*
 * Runs the company search sheet from typed text to added client. Typing restarts a timer whose
 * timeout starts a quick search, while a requested search starts at once; both go through run(),
 * where a sequence number lets only the newest run change the results. pick() fills the form from
 * the result and again from its details, and add() turns the form into a client. The three
 * coroutines check after waiting that the objects they use still exist, and changes of state are
 * announced with changed().
 */
#include "projects/CompanySearchSession.h"

#include "accounts/AuthStore.h"
#include "backend/SupabaseError.h"
#include "projects/CompanySearch.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "trips/CompanyQuery.h"
#include "trips/JSText.h"

#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace {

const QString registerSearch = u"https://www.kvk.nl/zoeken/?source=all&q="_s;

// Blank text becomes none, so an optional client field stays unset instead of holding an empty
// text.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = JS::trim(*text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransferError& transfer) {
        // A cancelled transfer is told apart because it is not a failure to show.
        return transfer.code() == QNetworkReply::OperationCanceledError;
    } catch (...) {
    }
    return false;
}

// What the sheet says of a failed search: why, when the search cannot be
// reached or is refused, else the failure of a quick or a requested search.
CompanySearchSession::Failure failureOf(const std::exception_ptr& error, bool explicitSearch)
{
    // Causes with a message of their own read the same for both kinds of search; only `failed`
    // leaves the switch and is split by how the search began.
    switch (CompanySearch::troubleOf(error)) {
    case CompanySearch::Trouble::notConfigured:
        return CompanySearchSession::Failure::directoryUnavailable;
    case CompanySearch::Trouble::unreachable:
        return CompanySearchSession::Failure::unreachable;
    case CompanySearch::Trouble::busy:
        return CompanySearchSession::Failure::busy;
    case CompanySearch::Trouble::failed:
        break;
    }
    return explicitSearch ? CompanySearchSession::Failure::search : CompanySearchSession::Failure::quick;
}

} // namespace

CompanySearchSession::CompanySearchSession(AppStore& store, AuthStore& auth, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth)
{
    // Single-shot, so one pause gives one search; each start() begins the wait anew.
    m_typing.setSingleShot(true);
    m_typing.setInterval(typingPause);
    connect(&m_typing, &QTimer::timeout, this, &CompanySearchSession::onTypingPaused);
}

bool CompanySearchSession::queryIsKvkNumber() const
{
    return CompanyQuery::isKvkNumber(m_query);
}

bool CompanySearchSession::canSearch() const
{
    // A requested search takes two characters, where the typing search waits for three.
    return JS::trim(m_query).size() >= 2 && !queryIsKvkNumber();
}

bool CompanySearchSession::showsNoResults() const
{
    return !queryIsKvkNumber() && !m_searching && !m_failed && JS::trim(m_query).size() >= 3 &&
           m_results.isEmpty();
}

void CompanySearchSession::setQuery(const QString& query)
{
    m_query = query;
    // Stopped before the checks, so a query cut to two characters or turned into a register number
    // leaves no earlier search pending.
    m_typing.stop();
    const QString q = JS::trim(query);
    // While a result is picked the query is only stored, so no search starts behind the form.
    if (!m_picked && q.size() >= 3) {
        if (queryIsKvkNumber()) {
            m_results.clear();
            m_failed.reset();
        } else {
            m_typing.start();
        }
    }
    emit changed();
}

void CompanySearchSession::cancelTyping()
{
    m_typing.stop();
}

void CompanySearchSession::onTypingPaused()
{
    // A result may have been picked during the wait, as pick() does not stop the timer.
    if (!m_picked)
        run(JS::trim(m_query), false);
}

void CompanySearchSession::searchNow()
{
    if (!canSearch())
        return;
    run(JS::trim(m_query), true);
}

QCoro::Task<void> CompanySearchSession::run(QString q, bool explicitSearch)
{
    // Numbers the runs. If quick run 1 answers after requested run 2 has started, 1 no longer
    // equals m_seq, so its answer is dropped and the sheet keeps searching until run 2 ends.
    const int mine = ++m_seq;
    m_searching = true;
    m_failed.reset();
    emit changed();

    const Alive alive(this, &m_auth);
    CompanySearch::Response outcome{u"osm"_s, {}};
    std::exception_ptr error;
    try {
        // Without a body nothing is sent, and the prepared empty "osm" outcome counts as a
        // successful answer.
        if (const std::optional<QJsonObject> body =
                CompanySearch::searchBody(q, resultLimit, explicitSearch)) {
            const QByteArray data = co_await CompanySearch::invoke(*body, m_auth);
            outcome = CompanySearch::decodeSearch(data);
        }
    } catch (...) {
        // Kept for later, because members may be touched only once the check below shows that this
        // object still exists.
        error = std::current_exception();
    }
    if (!alive)
        co_return;
    const bool newest = mine == m_seq;
    // A cancelled newest run enters neither branch: the earlier results stay and no failure shows.
    if (!error && newest) {
        m_results = outcome.results;
        m_source = outcome.source;
    } else if (error && !isCancellation(error) && newest) {
        m_failed = failureOf(error, explicitSearch);
        m_results.clear();
    }
    if (newest)
        m_searching = false;
    emit changed();
}

void CompanySearchSession::setName(const QString& name)
{
    m_name = name;
    emit changed();
}

void CompanySearchSession::setAddress(const QString& address)
{
    m_address = address;
    emit changed();
}

void CompanySearchSession::setKvk(const QString& kvk)
{
    m_kvk = kvk.size() > 8 ? kvk.left(8) : kvk;
    emit changed();
}

bool CompanySearchSession::canAdd() const
{
    return !JS::trim(m_name).isEmpty() && !m_saving;
}

QCoro::Task<void> CompanySearchSession::pick(PlaceResult result)
{
    m_loadingDetails = true;
    // Set before the wait, so the form shows the search result at once and the details fill it in
    // later.
    m_picked = result;
    m_name = result.name.value_or(QString());
    m_address = result.address;
    m_kvk = result.kvk.value_or(QString());
    emit changed();

    const Alive alive(this, &m_auth);
    const PlaceResult detailed = co_await CompanySearch::details(result, m_auth);
    if (!alive)
        co_return;
    // The user may have gone back or picked another place meanwhile; details of the earlier one
    // must not enter the form. Empty details leave the form's texts alone.
    if (m_picked && m_picked->id() == result.id()) {
        m_picked = detailed;
        if (detailed.name && !detailed.name->isEmpty())
            m_name = *detailed.name;
        if (!detailed.address.isEmpty())
            m_address = detailed.address;
        if (detailed.kvk && !detailed.kvk->isEmpty())
            m_kvk = *detailed.kvk;
    }
    m_loadingDetails = false;
    emit changed();
}

void CompanySearchSession::back()
{
    // Details still loading then find no pick and are dropped.
    m_picked.reset();
    emit changed();
}

QCoro::Task<void> CompanySearchSession::add()
{
    if (!m_picked)
        co_return;
    // Copied because m_picked can change while the coroutine waits.
    const PlaceResult place = *m_picked;
    const QString name = JS::trim(m_name);
    if (name.isEmpty())
        co_return;
    m_saving = true;
    emit changed();

    const Alive alive(this, &m_auth, &m_store);
    const QString address = JS::trim(m_address);
    std::optional<std::pair<double, double>> coordinates;
    if (place.lat && place.lng)
        coordinates = std::pair(*place.lat, *place.lng);
    // The place's coordinates belong to its own address. An edited address is looked up afresh,
    // and if that fails the client gets no coordinates rather than those of the old address.
    if (!address.isEmpty() && address != place.address) {
        coordinates.reset();
        try {
            const QJsonObject body = CompanySearch::addressBody(address, 1);
            const QByteArray data = co_await CompanySearch::invoke(body, m_auth);
            // Takes the first place with both coordinates; one with only a latitude is passed
            // over.
            for (const PlaceResult& found : CompanySearch::decodeSearch(data).results) {
                if (found.lat && found.lng) {
                    coordinates = std::pair(*found.lat, *found.lng);
                    break;
                }
            }
        } catch (...) {
            // Not shown: the client is added without a place on the map.
        }
        if (!alive)
            co_return;
    }

    ClientInsert insert;
    insert.name = name;
    insert.email = trimmedOrNone(place.email);
    insert.phone = trimmedOrNone(place.phone);
    insert.address = trimmedOrNone(address);
    // White space inside the number goes as well, so "12 345" is stored as "12345".
    insert.kvk = trimmedOrNone(JS::withoutWhiteSpace(m_kvk));
    insert.notes = trimmedOrNone(place.website);
    if (coordinates) {
        insert.lat = coordinates->first;
        insert.lng = coordinates->second;
        // Set only along with coordinates, so a label does not occur without a point on the map.
        insert.place_label = insert.address;
    }
    const std::optional<Client> client = co_await m_store.clients().createClient(insert, m_auth);
    if (!alive)
        co_return;
    m_saving = false;
    if (client) {
        m_errorText.reset();
        emit changed();
        // Sent last, as the sheet closes on it; no member is used afterwards.
        emit added(*client);
        co_return;
    }
    // The pick and the form's texts stay, so the user can try again.
    m_errorText = m_store.lastError();
    emit changed();
}

QUrl CompanySearchSession::registerPage(const QString& text)
{
    // The listed characters stay as they are, as in JavaScript's encodeURIComponent. "a & b"
    // becomes "a%20%26%20b", so the ampersand cannot start another query parameter.
    const QByteArray encoded = QUrl::toPercentEncoding(JS::trim(text), "!*'()");
    return QUrl(registerSearch + QString::fromLatin1(encoded), QUrl::StrictMode);
}

QString CompanySearchSession::registerLookupText() const
{
    if (!m_name.isEmpty())
        return m_name;
    return m_picked ? m_picked->address : QString();
}

#include "moc_CompanySearchSession.cpp"
