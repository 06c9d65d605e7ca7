/*
 * Starts the server: reads the options, takes the data file's lock, secures and upgrades the file,
 * builds the services on one database, then listens and runs the event loop. parseOptions() turns
 * the command line into Settings, from which the context, the HTTP server and the realtime feed
 * take their limits. The steps build on one another, so their order matters, and a failed start
 * ends before the address is printed. refuse() reports trouble with the data file or the port as a
 * line of JSON, upgradeLines() does so for progress, and main() returns the exit status.
 */
#include "StopSignals.h"
#include "auth/AuthService.h"
#include "core/DataFileLock.h"
#include "core/Database.h"
#include "core/HttpServer.h"
#include "core/PrivateDataFiles.h"
#include "core/ServerContext.h"
#include "functions/FunctionsApi.h"
#include "realtime/RealtimeFeed.h"
#include "rest/DataFileSchema.h"
#include "rest/RestApi.h"
#include "rest/RestSchema.h"
#include "rest/RowQuota.h"
#include "rest/RowStampMark.h"
#include "storage/StorageApi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cstdio>
#include <optional>
#include <sodium.h>
#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// What the command line decides, split by who takes it: main() gives `server` to ServerContext,
// `http` to HttpServer and `realtime` to RealtimeFeed. Members that no option sets keep the
// defaults of their own types.
struct Settings
{
    ServerOptions server;
    HttpLimits http;
    RealtimeLimits realtime;
};

// A whole number of at least `least`, or none.
std::optional<qint64> wholeNumber(const QString& text, qint64 least)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // toLongLong() also fails on a number too large for qint64 and on text after the digits, so
    // "1e3", "1.5" and "10s" all give none rather than a part of what was typed.
    return ok && number >= least ? std::optional(number) : std::nullopt;
}

// An option whose value has a default; the description says it at its end.
QCommandLineOption withDefault(const QString& name, const QString& description, const QString& valueName,
                               qint64 defaultValue)
{
    // One text serves both the description and the default, so the help cannot name another
    // default than the one in force.
    const QString value = QString::number(defaultValue);
    return QCommandLineOption(name, description + QStringLiteral(" (default %1).").arg(value), valueName,
                              value);
}

// Seconds, fractions allowed, above zero.
std::optional<std::chrono::milliseconds> duration(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Written as !(seconds > 0) so that "nan", which compares false with everything, is refused as
    // well; the upper bound of one day refuses "inf" and keeps the product below within qint64.
    if (!ok || !(seconds > 0) || seconds > 86400) {
        return std::nullopt;
    }
    // Adding a half before the cast rounds to the nearest millisecond: 1.2346 seconds gives 1235.1
    // and so 1235 ms, where the cast alone would give 1234.
    return std::chrono::milliseconds(qint64(seconds * 1000 + 0.5));
}

// OpenStreetMap's public search, which allows one request a second.
const QString publicMapSearch = QStringLiteral("https://nominatim.openstreetmap.org");

// An http or https address with a host; an empty text is an empty address;
// anything else none.
std::optional<QUrl> webAddressOrNone(const QString& text)
{
    // Empty and wrong are kept apart: an empty address is a choice, meaning no map search, while
    // nullopt makes parseOptions() turn the command line down.
    if (text.isEmpty())
        return QUrl();
    // Strict parsing makes an address with forbidden characters invalid instead of mending it.
    // QUrl writes the scheme in small letters, so "HTTPS" passes the comparison too.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

// A limit given as a whole number: its option, the values it takes and where it goes.
struct Limit
{
    QString name;
    QString description;
    // Goes through the same parsing and range check as a given value, so it must lie between
    // `least` and `most`; otherwise the server would refuse to start whenever the option is left
    // out.
    qint64 fallback;
    qint64 least;
    // Inclusive, like `least`. Where the value ends up in an int, this must be at most INT_MAX.
    qint64 most;
    // A plain function pointer, so the lambdas in the table can capture nothing and reach the
    // settings through their argument. It is called with values already found to be within range.
    void (*apply)(Settings&, qint64);
};

// One row makes one option: parseOptions() registers, checks and applies the rows in a loop, so a
// new limit needs no other code there. The numbers of a row are its default, its least and its
// most, in that order: access tokens last 3600 seconds unless told otherwise, and from 1 to
// INT_MAX are accepted. Rows that cast to int have a most of INT_MAX or 64, so the cast cuts
// nothing off.
const Limit limits[] = {
    {QStringLiteral("access-token-seconds"), QStringLiteral("Lifetime of access tokens"), 3600, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.server.accessTokenSeconds = int(value); }},
    {QStringLiteral("max-rows"),
     QStringLiteral("Most rows one read of the row interface answers, as the hosted one caps them"), 1000, 1,
     LLONG_MAX, [](Settings& to, qint64 value) { to.server.maxRows = value; }},
    {QStringLiteral("max-answer-bytes"),
     QStringLiteral("Largest answer of one read of the row interface; a larger one is refused"), 67108864,
     1024, LLONG_MAX, [](Settings& to, qint64 value) { to.server.maxAnswerBytes = value; }},
    {QStringLiteral("max-change-bytes"),
     QStringLiteral("A changed row larger than this, as JSON, reaches the realtime feed with only its values "
                    "of up to 64 bytes"),
     1048576, 1, LLONG_MAX, [](Settings& to, qint64 value) { to.server.maxChangeBytes = value; }},
    {QStringLiteral("max-connections"),
     QStringLiteral("Open connections, realtime sockets included; more get 503"), 512, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.http.maxConnections = int(value); }},
    {QStringLiteral("max-connections-per-address"),
     QStringLiteral("Open connections of one client address, realtime sockets included; more get 503"), 256,
     1, INT_MAX, [](Settings& to, qint64 value) { to.http.maxConnectionsPerPeer = int(value); }},
    {QStringLiteral("max-unsent-bytes"),
     QStringLiteral(
         "No further request of a connection is read while more of its answers than this wait to be sent"),
     1048576, 1, LLONG_MAX, [](Settings& to, qint64 value) { to.http.maxUnsentBytes = value; }},
    {QStringLiteral("max-message-bytes"),
     QStringLiteral("Largest realtime frame or message; a larger one closes the socket"), 1048576, 1,
     LLONG_MAX, [](Settings& to, qint64 value) { to.realtime.maxMessageBytes = value; }},
    {QStringLiteral("max-sockets-per-address"), QStringLiteral("Realtime sockets of one client address"), 64,
     1, INT_MAX, [](Settings& to, qint64 value) { to.realtime.maxSocketsPerPeer = int(value); }},
    {QStringLiteral("max-channels"), QStringLiteral("Channels per realtime socket"), 100, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.realtime.maxChannels = int(value); }},
    {QStringLiteral("max-filters-per-channel"),
     QStringLiteral("Change subscriptions of one realtime channel"), 100, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.realtime.maxSubscriptionsPerChannel = int(value); }},
    {QStringLiteral("max-filter-value-bytes"),
     QStringLiteral("Longest value of a realtime change filter; a join with a longer one is refused"), 256, 1,
     INT_MAX, [](Settings& to, qint64 value) { to.realtime.maxFilterValueBytes = int(value); }},
    {QStringLiteral("max-channel-bytes-per-socket"),
     QStringLiteral("Bytes the channels of one realtime socket may hold (topics, join refs and change "
                    "subscriptions, as JSON text); joins beyond are refused"),
     131072, 1, LLONG_MAX, [](Settings& to, qint64 value) { to.realtime.maxChannelBytesPerSocket = value; }},
    {QStringLiteral("max-channel-bytes-per-user"),
     QStringLiteral("The same for one user's channels on all realtime sockets together"), 1048576, 1,
     LLONG_MAX, [](Settings& to, qint64 value) { to.realtime.maxChannelBytesPerUser = value; }},
    {QStringLiteral("max-joins-per-minute"), QStringLiteral("Joins of one realtime socket a minute"), 200, 1,
     INT_MAX, [](Settings& to, qint64 value) { to.realtime.maxJoinsPerMinute = int(value); }},
    {QStringLiteral("max-queued-bytes"),
     QStringLiteral("A realtime socket that leaves more unsent than this is closed"), 16777216, 1, LLONG_MAX,
     [](Settings& to, qint64 value) { to.realtime.maxQueuedBytes = value; }},
    {QStringLiteral("max-control-frames-per-second"),
     QStringLiteral("Pings and Pongs one realtime socket may send a second; more close it"), 100, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.realtime.maxControlFramesPerSecond = int(value); }},
    {QStringLiteral("max-held-body-bytes"),
     QStringLiteral("Bytes of request bodies held at once, all connections together, counted as "
                    "they arrive; beyond it a request is answered 503"),
     268435456, 1, LLONG_MAX, [](Settings& to, qint64 value) { to.http.maxHeldBodyBytes = value; }},
    {QStringLiteral("max-held-body-bytes-per-address"),
     QStringLiteral("The same for the connections of one client address"), 100663296, 1, LLONG_MAX,
     [](Settings& to, qint64 value) { to.http.maxHeldBodyBytesPerPeer = value; }},
    {QStringLiteral("max-unread-answer-bytes"),
     QStringLiteral("Bytes of answers left unread by their clients, all connections together; a large "
                    "answer beyond it is answered 503 (a write's instead of making the write)"),
     536870912, 1, LLONG_MAX, [](Settings& to, qint64 value) { to.http.maxUnreadAnswerBytes = value; }},
    {QStringLiteral("max-unread-answer-bytes-per-address"),
     QStringLiteral("The same for the connections of one client address"), 67108864, 1, LLONG_MAX,
     [](Settings& to, qint64 value) { to.http.maxUnreadAnswerBytesPerPeer = value; }},
    {QStringLiteral("max-keyless-connections"),
     QStringLiteral("Open connections that sent a request without the server's key (links opened in a "
                    "browser, and anyone else), all addresses together; beyond them one of theirs gives "
                    "way or the newcomer gets 503. The limits of connections, bodies and unread answers "
                    "above count only the connections that presented the key"),
     64, 1, INT_MAX, [](Settings& to, qint64 value) { to.http.maxKeylessConnections = int(value); }},
    {QStringLiteral("max-keyless-body-bytes"),
     QStringLiteral("Bytes of request bodies held at once for connections without the key"), 1048576, 1,
     LLONG_MAX, [](Settings& to, qint64 value) { to.http.maxKeylessBodyBytes = value; }},
    {QStringLiteral("max-keyless-unread-answer-bytes"),
     QStringLiteral("Bytes of answers left unread by connections without the key"), 33554432, 1, LLONG_MAX,
     [](Settings& to, qint64 value) { to.http.maxKeylessUnreadAnswerBytes = value; }},
    {QStringLiteral("keyless-requests-per-second"),
     QStringLiteral("Requests without the key served a second, all connections together (as many again "
                    "at once after a pause); the others wait their turn"),
     200, 1, INT_MAX, [](Settings& to, qint64 value) { to.http.keylessRequestsPerSecond = int(value); }},
    {QStringLiteral("storage-bytes-per-user"), QStringLiteral("Bytes one account may keep in storage"),
     268435456, 0, LLONG_MAX, [](Settings& to, qint64 value) { to.server.storageBytesPerUser = value; }},
    {QStringLiteral("storage-objects-per-user"), QStringLiteral("Objects one account may keep in storage"),
     2000, 0, LLONG_MAX, [](Settings& to, qint64 value) { to.server.storageObjectsPerUser = value; }},
    {QStringLiteral("used-refresh-token-seconds"),
     QStringLiteral("How long a used refresh token is kept to recognise its reuse, which ends its session"),
     86400, 1, INT_MAX, [](Settings& to, qint64 value) { to.server.usedRefreshTokenSeconds = value; }},
    {QStringLiteral("used-refresh-tokens-per-session"),
     QStringLiteral("Used refresh tokens one session keeps; beyond them its refreshes are answered 429 "
                    "until the oldest is forgotten"),
     1000, 1, INT_MAX, [](Settings& to, qint64 value) { to.server.usedRefreshTokensPerSession = value; }},
    {QStringLiteral("refresh-token-reuse-seconds"),
     QStringLiteral("How long after its use a refresh token presented again answers with the token that "
                    "replaced it (the answer to the first use may have been lost), instead of ending its "
                    "session; 0 never"),
     10, 0, INT_MAX, [](Settings& to, qint64 value) { to.server.refreshTokenReuseSeconds = value; }},
    {QStringLiteral("open-invitations-per-inviter"),
     QStringLiteral("Team invitations one account may have waiting for an answer"), 50, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.server.openInvitationsPerInviter = value; }},
    {QStringLiteral("declines-that-stop-an-inviter"),
     QStringLiteral("Invitations of one inviter that an account declines (deletes unanswered) before that "
                    "inviter cannot invite it again"),
     2, 1, INT_MAX, [](Settings& to, qint64 value) { to.server.declinesThatStopAnInviter = value; }},
    {QStringLiteral("ai-requests-per-day"),
     QStringLiteral("Calls of the AI function one account may make in a day (UTC); more are answered 429 "
                    "\"quota\" until the next day"),
     200, 0, LLONG_MAX, [](Settings& to, qint64 value) { to.server.aiRequestsPerUserPerDay = value; }},
    {QStringLiteral("ai-tokens-per-day"),
     QStringLiteral("Output tokens (the sum of max_tokens) one account may ask of the AI function in a day"),
     1000000, 0, LLONG_MAX, [](Settings& to, qint64 value) { to.server.aiTokensPerUserPerDay = value; }},
    {QStringLiteral("row-bytes-per-user"),
     QStringLiteral("Bytes of rows one account may keep (its values and 64 a row); a write beyond them is "
                    "answered 413 with code 54000"),
     268435456, 65536, LLONG_MAX, [](Settings& to, qint64 value) { to.server.rowBytesPerUser = value; }},
    {QStringLiteral("password-attempts-per-minute"),
     QStringLiteral("Password sign-ins and sign-ups per client address and minute"), 300, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.server.passwordAttemptsPerMinute = int(value); }},
    {QStringLiteral("password-attempts-per-account-per-minute"),
     QStringLiteral("Password sign-ins of one account a minute, from any client address"), 20, 1, INT_MAX,
     [](Settings& to, qint64 value) { to.server.passwordAttemptsPerAccountPerMinute = int(value); }},
    {QStringLiteral("failed-passwords-per-hour"),
     QStringLiteral("Failed passwords of one account an hour, from any address; beyond them "
                    "no password of the account is checked until the oldest is an hour old"),
     50, 1, INT_MAX, [](Settings& to, qint64 value) { to.server.failedPasswordsPerHour = int(value); }},
    {QStringLiteral("max-user-metadata-bytes"),
     QStringLiteral("Largest user_metadata of an account as compact JSON; every access token carries it"),
     8192, 2, INT_MAX, [](Settings& to, qint64 value) { to.server.maxUserMetadataBytes = value; }},
    {QStringLiteral("map-search-interval-ms"),
     QStringLiteral("Milliseconds between two requests of the company search to the map search, as the "
                    "public one asks of the whole service"),
     1000, 0, INT_MAX,
     [](Settings& to, qint64 value) { to.server.mapSearchInterval = std::chrono::milliseconds(value); }},
    {QStringLiteral("map-search-max-wait-ms"),
     QStringLiteral("A company search whose turn at the map search is further off than this is answered "
                    "503 \"upstream_busy\" at once"),
     5000, 0, INT_MAX,
     [](Settings& to, qint64 value) { to.server.mapSearchMaxWait = std::chrono::milliseconds(value); }},
    {QStringLiteral("read-connections"),
     QStringLiteral("Connections that read rows on threads of their own beside the one that "
                    "writes, so that a slow read holds up no write; 0 reads on that one"),
     4, 0, 64, [](Settings& to, qint64 value) { to.server.readConnections = int(value); }},
    {QStringLiteral("read-connections-per-user"),
     QStringLiteral("The most of those connections that one user's reads, and the finding of the rows "
                    "of their updates and deletes, hold at once while others wait (all but one while "
                    "no one else does); more wait behind their own"),
     2, 1, 64, [](Settings& to, qint64 value) { to.server.readConnectionsPerUser = int(value); }},
};

// Works in three steps: declare the options, read and check the values, then copy them into
// Settings. The copying dereferences the optionals and so must stay behind the check that they all
// hold a value. A wrong value prints the help and gives none, which main() turns into exit status
// 2.
std::optional<Settings> parseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for Vornelo's hosted backend."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("SQLite data file."),
                                  QStringLiteral("FILE"));
    // With 0 the port is known once the server listens; the "url" line that main() prints then
    // tells it.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0: a free one)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    // Has no default on purpose of the check below: left out, its value is an empty text,
    // wholeNumber() gives none, and main() listens on the port instead.
    const QCommandLineOption listenDescriptor(
        QStringLiteral("listen-fd"),
        QStringLiteral(
            "Serve the listening socket on 127.0.0.1 that was handed over open as descriptor N, in "
            "place of --port. Whoever handed it over keeps it open, and so its port, while the "
            "server is started again."),
        QStringLiteral("N"));
    const QCommandLineOption siteUrl(
        QStringLiteral("site-url"), QStringLiteral("Site that e-mail links lead to."), QStringLiteral("URL"));
    const QCommandLineOption confirmEmail(QStringLiteral("confirm-email"),
                                          QStringLiteral("New accounts must confirm their e-mail."));
    const QCommandLineOption companyData(QStringLiteral("company-data"),
                                         QStringLiteral("JSON file answering the company search."),
                                         QStringLiteral("FILE"));
    // Leaving this out and giving it empty differ: left out, the public search is asked; given
    // empty, the company search has no map search at all.
    const QCommandLineOption mapSearch(
        QStringLiteral("map-search"),
        QStringLiteral("Map search of the Nominatim kind that the company search asks when no "
                       "--company-data is given; empty: none (default %1).")
            .arg(publicMapSearch),
        QStringLiteral("URL"), publicMapSearch);
    const QCommandLineOption mapSearchCountries(
        QStringLiteral("map-search-countries"),
        QStringLiteral("Countries the map search looks in, as codes (\"nl,be\"); empty: anywhere "
                       "(default nl)."),
        QStringLiteral("CODES"), QStringLiteral("nl"));
    // The times made with withDefault() are read by duration(), not as whole numbers like the
    // limits, so a value of 0.5 is taken as 500 ms.
    const QCommandLineOption mapSearchTimeout =
        withDefault(QStringLiteral("map-search-timeout-seconds"),
                    QStringLiteral("Time for the map search's whole answer, else the company search "
                                   "answers 502"),
                    QStringLiteral("S"), 8);
    const QCommandLineOption aiUpstream(QStringLiteral("ai-upstream"),
                                        QStringLiteral("Messages API the AI function forwards to."),
                                        QStringLiteral("URL"));
    const QCommandLineOption aiKey(QStringLiteral("ai-key"), QStringLiteral("Key for the AI upstream."),
                                   QStringLiteral("KEY"));
    const QCommandLineOption testSignIn(
        QStringLiteral("test-sign-in"),
        QStringLiteral("FOR TESTS ONLY: serve a Google and Apple sign-in page that signs anyone in as any "
                       "account without a password. Without it, browser sign-in with a provider fails, "
                       "as no provider is configured."));
    const QCommandLineOption requestTimeout =
        withDefault(QStringLiteral("request-timeout-seconds"),
                    QStringLiteral("Time for a request to arrive whole, else 408"), QStringLiteral("S"), 30);
    const QCommandLineOption idleTimeout =
        withDefault(QStringLiteral("idle-timeout-seconds"),
                    QStringLiteral("Connections and realtime sockets that stay idle this long, or leave "
                                   "answers unread this long, are closed"),
                    QStringLiteral("S"), 60);
    const QCommandLineOption joinGrace =
        withDefault(QStringLiteral("realtime-join-grace-seconds"),
                    QStringLiteral("A realtime socket that has joined no channel of a signed-in user for "
                                   "this long is closed"),
                    QStringLiteral("S"), 10);
    const QCommandLineOption statementTimeout = withDefault(
        QStringLiteral("statement-timeout-seconds"),
        QStringLiteral(
            "Most processor time the statements of one row interface request may take, else 57014"),
        QStringLiteral("S"), 8);
    const QCommandLineOption dataFileWait =
        withDefault(QStringLiteral("data-file-wait-seconds"),
                    QStringLiteral("How long to wait for another vornelo-server on the data file to end, "
                                   "else refuse to start"),
                    QStringLiteral("S"), 5);
    parser.addOptions({data, port, listenDescriptor, siteUrl, confirmEmail, companyData, mapSearch,
                       mapSearchCountries, mapSearchTimeout, aiUpstream, aiKey, testSignIn, requestTimeout,
                       idleTimeout, joinGrace, statementTimeout, dataFileWait});
    // Filled in the order of `limits`, since the check below pairs an option with its row by the
    // index alone.
    QList<QCommandLineOption> limitOptions;
    for (const Limit& limit : limits) {
        limitOptions.append(withDefault(limit.name, limit.description, QStringLiteral("N"), limit.fallback));
        parser.addOption(limitOptions.last());
    }
    // Ends the program by itself for --help, for an unknown option and for an option without its
    // value, so the code after it sees a command line that could be parsed.
    parser.process(app);

    Settings settings;
    bool valid = true;
    for (qsizetype i = 0; i < limitOptions.size(); ++i) {
        const std::optional<qint64> number = wholeNumber(parser.value(limitOptions[i]), limits[i].least);
        // A value out of range is not brought into it: --read-connections 65, with a most of 64,
        // makes the whole command line invalid. The loop goes on all the same, as `valid` is
        // looked at once, after every value has been read.
        if (number && *number <= limits[i].most)
            limits[i].apply(settings, *number);
        else
            valid = false;
    }
    const std::optional<qint64> portNumber = wholeNumber(parser.value(port), 0);
    const std::optional<qint64> descriptor = wholeNumber(parser.value(listenDescriptor), 0);
    // Left out, the descriptor is no obstacle. Given, it must be a number that fits an int, and
    // --port may not be given beside it, as both say where to listen. value_or(LLONG_MAX) makes
    // text that is no number fail the comparison. isSet() looks at what was typed, so the default
    // of --port does not count as given.
    const bool listenValid =
        !parser.isSet(listenDescriptor) || (descriptor.value_or(LLONG_MAX) <= INT_MAX && !parser.isSet(port));
    const std::optional<std::chrono::milliseconds> requestTime = duration(parser.value(requestTimeout));
    const std::optional<std::chrono::milliseconds> idleTime = duration(parser.value(idleTimeout));
    const std::optional<std::chrono::milliseconds> statementTime = duration(parser.value(statementTimeout));
    const std::optional<std::chrono::milliseconds> graceTime = duration(parser.value(joinGrace));
    const std::optional<std::chrono::milliseconds> dataFileWaitTime = duration(parser.value(dataFileWait));
    const std::optional<std::chrono::milliseconds> mapSearchTime = duration(parser.value(mapSearchTimeout));
    const std::optional<QUrl> mapSearchUrl = webAddressOrNone(parser.value(mapSearch));
    // Each optional is tested for a value, and portNumber before it is dereferenced, which the
    // order of the && ensures. The optionals hold no value for text that could not be read.
    valid = valid && portNumber && *portNumber <= 65535 && listenValid && requestTime && idleTime &&
            statementTime && graceTime && dataFileWaitTime && mapSearchTime && mapSearchUrl;
    // --data has no default, so this also makes it the one option that must be given.
    if (parser.value(data).isEmpty() || !valid) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    ServerOptions& options = settings.server;
    options.dataFile = parser.value(data);
    // The check above keeps the number at 65535 or less, so all of it fits.
    options.port = quint16(*portNumber);
    // Left empty otherwise, which is how main() tells the two ways of listening apart.
    if (descriptor)
        options.listenDescriptor = int(*descriptor);
    options.siteUrl = QUrl(parser.value(siteUrl));
    options.confirmEmail = parser.isSet(confirmEmail);
    options.companyDataFile = parser.value(companyData);
    options.mapSearch = *mapSearchUrl;
    // Blanks alone become empty, and an empty list makes MapSearch leave "countrycodes" out and
    // search everywhere.
    options.mapSearchCountries = parser.value(mapSearchCountries).trimmed();
    options.mapSearchTimeout = *mapSearchTime;
    options.aiUpstream = QUrl(parser.value(aiUpstream));
    options.aiKey = parser.value(aiKey);
    options.testSignIn = parser.isSet(testSignIn);
    settings.http.requestTimeout = *requestTime;
    settings.http.idleTimeout = *idleTime;
    // The one option sets the idle time of plain connections and of realtime sockets alike; the
    // two limits are separate members and must both be written.
    settings.realtime.idleTimeout = *idleTime;
    settings.realtime.joinGrace = *graceTime;
    options.statementTimeout = *statementTime;
    options.dataFileWait = *dataFileWaitTime;
    return settings;
}

// Standard output carries lines of JSON to whoever started the server: while
// it upgrades its data file (or gives back the free pages of one, told as an
// upgrade to its own version), {"upgrading":{"from":0,"to":6}} at once and then
// {"upgrade_progress":0.42} now and then; at last its address, or why it does
// not serve (refuse()).
void printLine(const QJsonObject& line)
{
    // The compact form has no line breaks, and those inside a text are escaped, so one object is
    // exactly one line for a reader that splits at line ends.
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    // Output into a pipe is held back until a buffer fills, so without this the reader would wait
    // for a line that has already been written, above all for the address, after which nothing
    // more is printed.
    std::fflush(stdout);
}

// Ends the start: the detail on standard error, and for whoever started the
// server {"refused":{"reason":"newer_data_file","detail":"…","path":"…"}},
// with the file or folder concerned when there is one. The reasons:
// "newer_data_file", "data_file_not_private", "data_file_damaged",
// "data_file_unwritable", "data_file_error" (any other failure of the data
// file), "port_unavailable" and "data_file_in_use" (another server serves the
// data file; the exit status is then dataFileInUseStatus).
int refuse(const QString& reason, const QString& detail, const QString& path = QString())
{
    std::fprintf(stderr, "vornelo-server: %s\n", qPrintable(detail));
    QJsonObject refusal{{QStringLiteral("reason"), reason}, {QStringLiteral("detail"), detail}};
    // The member is left out when there is no path, as for a port that cannot be used, rather than
    // sent empty.
    if (!path.isEmpty())
        refusal.insert(QStringLiteral("path"), path);
    printLine({{QStringLiteral("refused"), refusal}});
    // Returned so that main() can end with "return refuse(…)". For a data file in use it drops
    // this value and returns a status of its own.
    return 1;
}

// Why the data file failed, by SQLite's primary result code.
QString dataFileReason(int code)
{
    // SQLite's extended codes keep the primary code in their lowest byte: SQLITE_IOERR_READ is
    // 266, and 266 & 0xff is 10, which is SQLITE_IOERR. Without the mask the extended codes would
    // all fall to the default.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("data_file_damaged");
    // These codes have in common that the file could not be opened, read or written where it is,
    // or that there is no room for it, as opposed to contents that are broken.
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return QStringLiteral("data_file_unwritable");
    default:
        return QStringLiteral("data_file_error");
    }
}

// The exit status of a server that found its data file served by another.
constexpr int dataFileInUseStatus = 3;

// The callbacks capture nothing and may be kept as long as needed. main() passes them to
// DataFileSchema::open(), so their lines come before the one with the address.
DataFileSchema::UpgradeReports upgradeLines()
{
    DataFileSchema::UpgradeReports reports;
    // Both versions go into one nested object, so a reader tells the kinds of line apart by their
    // single outer member.
    reports.started = [](int from, int to) {
        printLine({{QStringLiteral("upgrading"),
                    QJsonObject{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}}}});
    };
    reports.progressed = [](double done) { printLine({{QStringLiteral("upgrade_progress"), done}}); };
    return reports;
}

// A large read's answer takes megabytes, first while it is built and again
// while it is sent. glibc gave that memory back to the system after each
// answer, and the next read faulted every page of it in again: some thousand
// faults per read of 10,000 rows, which cost more than the read itself. So
// blocks up to 32 MiB come from the heap, and freed memory up to as much stays
// with the process for the next answer.
void keepAnswerMemory()
{
#if defined(__GLIBC__)
    constexpr int kept = 32 * 1024 * 1024;
    // Setting these also ends glibc's own adjusting of the two thresholds while the program runs,
    // so they stay as given here. With other C libraries the function does nothing.
    mallopt(M_MMAP_THRESHOLD, kept);
    mallopt(M_TRIM_THRESHOLD, kept);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, so that the thresholds hold for what Qt and the services allocate later.
    keepAnswerMemory();
    // Qt's own event loop rather than GLib's: GLib wakes itself through an
    // extra file each time a socket starts or stops waiting to write, which
    // cost every answer three system calls more.
    qputenv("QT_NO_GLIB", "1");
    // Built after the variable is set, because it picks its event loop while it is built.
    // parseOptions() needs it too, as the parser reads the arguments from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornelo-server"));
    // Must succeed before anything else of libsodium is used. It gives 1 when the library was
    // already started, so just a negative result is a failure.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "vornelo-server: libsodium could not start\n");
        return 1;
    }
    const std::optional<Settings> settings = parseOptions(app);
    if (!settings) {
        // Status 2 sets a wrong command line apart from 1, a start that failed, and from
        // dataFileInUseStatus. No line of JSON is written in this case: the help on standard error
        // is all there is.
        return 2;
    }
    // Points into `settings`, which is const and lives until main() returns, so the references
    // handed on below stay good.
    const ServerOptions* options = &settings->server;
    const StopSignals stopSignals;
    // Before anything touches the data file: two servers on one file would
    // each hand out tokens and rows the other does not see.
    DataFileLock lock(options->dataFile);
    // The outcomes other than `taken` return from here, before the file is secured, opened or
    // upgraded. The lock stands outside the try block and so is let go last, after the services
    // and the database inside it are gone; a server waiting for it cannot meet this one still at
    // work.
    switch (lock.take(options->dataFileWait)) {
    case DataFileLock::Outcome::taken:
        break;
    case DataFileLock::Outcome::held: {
        // A result of 0 or less is taken as a process that is not known, and the message then does
        // without the number.
        const qint64 holder = lock.holder();
        const QString who = holder > 0 ? QStringLiteral("another vornelo-server (process %1)").arg(holder)
                                       : QStringLiteral("another vornelo-server");
        refuse(QStringLiteral("data_file_in_use"),
               QStringLiteral("%1 serves %2; end it to start this one").arg(who, options->dataFile),
               options->dataFile);
        // Differs from the 1 of the other refusals, so that whoever started the server can
        // recognise this case from the exit status without reading the output.
        return dataFileInUseStatus;
    }
    case DataFileLock::Outcome::failed:
        return refuse(QStringLiteral("data_file_unwritable"), lock.errorString(), options->dataFile);
    }
    // What is built in this block is destroyed in reverse order, whether by return or by
    // exception: the services first, then the HTTP server, the context and last the database they
    // refer to. Moving a declaration changes that order as well. By the time a handler below
    // reports a failure, the database has already been closed.
    try {
        const PrivateDataFiles::Secured secured = PrivateDataFiles::secure(options->dataFile);
        // Goes to standard error, since a reader of standard output expects JSON on every line.
        for (const QString& line : secured.said)
            std::fprintf(stderr, "vornelo-server: %s\n", qPrintable(line));
        // Turns a newer file away before db opens it and before any upgrade could write to it; the
        // handler for NewerFile below gives it a reason of its own.
        DataFileSchema::refuseNewer(options->dataFile);
        DataFileSchema::keepTemporaryFilesBeside(options->dataFile);
        Database db(options->dataFile);
        // Before the upgrade, which may be interrupted: at the next start the
        // file is private, and a secret read from it while it was not would stay.
        if (secured.filesWereOpen && ServerContext::forgetSecret(db))
            std::fprintf(stderr,
                         "vornelo-server: the secret that signs its tokens was renewed, as %s was open "
                         "to other users: every session signs in again\n",
                         qPrintable(options->dataFile));
        // Brings the file up to date before anything is built that works with its tables. An
        // upgrade may take long, which is why it reports as it goes and why the server does not
        // listen yet.
        DataFileSchema::open(db, upgradeLines());
        const RowStampMark stampMark(db);
        ServerContext context(*options, db);
        // Set on the database before the server listens, so that the first write is already held
        // to it. The invitation bounds that follow are set here for the same reason.
        RowQuota::setBytesPerUser(db, options->rowBytesPerUser);
        RestSchema::setInvitationBounds(
            db, {options->openInvitationsPerInviter, options->declinesThatStopAnInviter});
        HttpServer server(settings->http);
        // Holds the context by reference, which is sound because the context is built before the
        // server and destroyed after it.
        server.recognizeKeyWith([&context](const HttpRequest& head) { return context.presentsKey(head); });
        // The services are built and their routes added before the server listens, so no request
        // can come in for a path that has no handler yet. They are local objects that must last as
        // long as the event loop runs, since the routes call back into them.
        RestApi rest(context);
        rest.registerRoutes(server);
        AuthService auth(context);
        auth.registerRoutes(server);
        StorageApi storage(context);
        storage.registerRoutes(server);
        FunctionsApi functions(context);
        functions.registerRoutes(server);
        // Takes its own limits beside the context, and is built last, so it is the first to be
        // destroyed.
        RealtimeFeed realtime(context, settings->realtime);
        realtime.attachTo(server);

        // A descriptor goes before the port; parseOptions() let it through just when --port was
        // not given, so nothing the user asked for is passed over. Both ways of listening give 0
        // on failure.
        if (options->listenDescriptor) {
            if (server.listenOnDescriptor(*options->listenDescriptor) == 0)
                return refuse(QStringLiteral("port_unavailable"),
                              QStringLiteral("descriptor %1 is no listening socket on 127.0.0.1")
                                  .arg(*options->listenDescriptor));
        } else if (server.listenOnLoopback(options->port) == 0) {
            // Returns from within the block, so the database is closed in the usual way even
            // though the start has failed.
            return refuse(QStringLiteral("port_unavailable"),
                          QStringLiteral("cannot listen on port %1 of 127.0.0.1").arg(options->port));
        }
        // The address is known from here on, as the port may have been chosen while listening. The
        // context gets it before exec() begins to handle requests.
        context.setBaseUrl(server.baseUrl());

        // Written once the socket listens, so the reader may connect as soon as the line arrives;
        // a connection made before exec() runs waits in the socket's queue.
        printLine({{QStringLiteral("url"), server.baseUrl().toString()},
                   {QStringLiteral("anon_key"), QString::fromLatin1(context.anonKey())}});
        // Blocks until the application is told to quit, and its status becomes that of the
        // process. The block is left after that, which ends the services in order.
        return QCoreApplication::exec();
    } catch (const DataFileSchema::NewerFile& error) {
        return refuse(QStringLiteral("newer_data_file"), error.message(), options->dataFile);
    } catch (const DatabaseError& error) {
        // Takes a DatabaseError from any step of the block, and the code picks the reason:
        // SQLITE_FULL during the upgrade gives "data_file_unwritable", SQLITE_CORRUPT
        // "data_file_damaged". The message is led by the data file's name.
        return refuse(dataFileReason(error.code()),
                      QStringLiteral("%1: %2").arg(options->dataFile, error.message()), options->dataFile);
    } catch (const PrivateDataFiles::Failure& error) {
        // Passes on the path the failure itself names, where the handlers above name the data
        // file, because what could not be made private may be another file or a folder.
        return refuse(QStringLiteral("data_file_not_private"), QString::fromUtf8(error.what()), error.path());
    }
}
