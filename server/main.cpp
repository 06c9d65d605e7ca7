#include "auth/AuthSchema.h"
#include "auth/AuthService.h"
#include "core/Database.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"
#include "functions/FunctionsApi.h"
#include "realtime/RealtimeFeed.h"
#include "rest/RestApi.h"
#include "rest/RestSchema.h"
#include "storage/StorageApi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cstdio>
#include <optional>
#include <sodium.h>

namespace {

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
    return ok && number >= least ? std::optional(number) : std::nullopt;
}

// Seconds, fractions allowed, above zero.
std::optional<std::chrono::milliseconds> duration(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > 86400) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(qint64(seconds * 1000 + 0.5));
}

std::optional<Settings> parseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for Vornelo's hosted backend."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("SQLite data file."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0: a free one)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption siteUrl(
        QStringLiteral("site-url"), QStringLiteral("Site that e-mail links lead to."), QStringLiteral("URL"));
    const QCommandLineOption confirmEmail(QStringLiteral("confirm-email"),
                                          QStringLiteral("New accounts must confirm their e-mail."));
    const QCommandLineOption companyData(QStringLiteral("company-data"),
                                         QStringLiteral("JSON file answering the company search."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption aiUpstream(QStringLiteral("ai-upstream"),
                                        QStringLiteral("Messages API the AI function forwards to."),
                                        QStringLiteral("URL"));
    const QCommandLineOption aiKey(QStringLiteral("ai-key"), QStringLiteral("Key for the AI upstream."),
                                   QStringLiteral("KEY"));
    const QCommandLineOption tokenSeconds(QStringLiteral("access-token-seconds"),
                                          QStringLiteral("Lifetime of access tokens (default 3600)."),
                                          QStringLiteral("N"), QStringLiteral("3600"));
    const QCommandLineOption maxRows(
        QStringLiteral("max-rows"),
        QStringLiteral("Most rows one read of the row interface answers, as the hosted one caps them "
                       "(default 1000)."),
        QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption readConnections(
        QStringLiteral("read-connections"),
        QStringLiteral("Connections that read rows on threads of their own beside the one that writes; 0 "
                       "reads on that one (default 0)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption testSignIn(
        QStringLiteral("test-sign-in"),
        QStringLiteral("FOR TESTS ONLY: serve a Google and Apple sign-in page that signs anyone in as any "
                       "account without a password. Without it, browser sign-in with a provider fails, "
                       "as no provider is configured."));
    const QCommandLineOption requestTimeout(
        QStringLiteral("request-timeout-seconds"),
        QStringLiteral("Time for a request to arrive whole, else 408 (default 30)."), QStringLiteral("S"),
        QStringLiteral("30"));
    const QCommandLineOption idleTimeout(
        QStringLiteral("idle-timeout-seconds"),
        QStringLiteral("Connections and realtime sockets that stay idle this long, or leave answers "
                       "unread this long, are closed (default 60)."),
        QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Open connections, realtime sockets included; more get 503 (default 512)."),
        QStringLiteral("N"), QStringLiteral("512"));
    const QCommandLineOption maxUnsent(
        QStringLiteral("max-unsent-bytes"),
        QStringLiteral("No further request of a connection is read while more of its answers than this "
                       "wait to be sent (default 1048576)."),
        QStringLiteral("N"), QStringLiteral("1048576"));
    const QCommandLineOption maxMessage(
        QStringLiteral("max-message-bytes"),
        QStringLiteral(
            "Largest realtime frame or message; a larger one closes the socket (default 1048576)."),
        QStringLiteral("N"), QStringLiteral("1048576"));
    const QCommandLineOption maxChannels(QStringLiteral("max-channels"),
                                         QStringLiteral("Channels per realtime socket (default 100)."),
                                         QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption maxFilters(
        QStringLiteral("max-filters-per-channel"),
        QStringLiteral("Change subscriptions of one realtime channel (default 100)."), QStringLiteral("N"),
        QStringLiteral("100"));
    const QCommandLineOption maxJoins(QStringLiteral("max-joins-per-minute"),
                                      QStringLiteral("Joins of one realtime socket a minute (default 200)."),
                                      QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption maxQueued(
        QStringLiteral("max-queued-bytes"),
        QStringLiteral("A realtime socket that leaves more unsent than this is closed (default 16777216)."),
        QStringLiteral("N"), QStringLiteral("16777216"));
    const QCommandLineOption maxHeldBodies(
        QStringLiteral("max-held-body-bytes"),
        QStringLiteral("Request bodies held at once, all connections together; beyond it a request is "
                       "answered 503 (default 268435456)."),
        QStringLiteral("N"), QStringLiteral("268435456"));
    const QCommandLineOption passwordAttempts(
        QStringLiteral("password-attempts-per-minute"),
        QStringLiteral("Password sign-ins and sign-ups per client address and minute (default 300)."),
        QStringLiteral("N"), QStringLiteral("300"));
    const QCommandLineOption failedPasswords(
        QStringLiteral("failed-passwords-per-hour"),
        QStringLiteral("Failed passwords of one account an hour, from any address; beyond them no password "
                       "of the account is checked until the oldest is an hour old (default 50)."),
        QStringLiteral("N"), QStringLiteral("50"));
    parser.addOptions(
        {data,           port,          siteUrl,          confirmEmail,    companyData,    aiUpstream,
         aiKey,          tokenSeconds,  maxRows,          testSignIn,      requestTimeout, idleTimeout,
         maxConnections, maxUnsent,     maxMessage,       maxChannels,     maxFilters,     maxJoins,
         maxQueued,      maxHeldBodies, passwordAttempts, failedPasswords, readConnections});
    parser.process(app);

    const std::optional<qint64> portNumber = wholeNumber(parser.value(port), 0);
    const std::optional<qint64> seconds = wholeNumber(parser.value(tokenSeconds), 1);
    const std::optional<qint64> rowCap = wholeNumber(parser.value(maxRows), 1);
    const std::optional<qint64> readers = wholeNumber(parser.value(readConnections), 0);
    const std::optional<std::chrono::milliseconds> requestTime = duration(parser.value(requestTimeout));
    const std::optional<std::chrono::milliseconds> idleTime = duration(parser.value(idleTimeout));
    const std::optional<qint64> connections = wholeNumber(parser.value(maxConnections), 1);
    const std::optional<qint64> unsent = wholeNumber(parser.value(maxUnsent), 1);
    const std::optional<qint64> message = wholeNumber(parser.value(maxMessage), 1);
    const std::optional<qint64> channels = wholeNumber(parser.value(maxChannels), 1);
    const std::optional<qint64> attempts = wholeNumber(parser.value(passwordAttempts), 1);
    const std::optional<qint64> failures = wholeNumber(parser.value(failedPasswords), 1);
    const std::optional<qint64> filters = wholeNumber(parser.value(maxFilters), 1);
    const std::optional<qint64> joins = wholeNumber(parser.value(maxJoins), 1);
    const std::optional<qint64> queued = wholeNumber(parser.value(maxQueued), 1);
    const std::optional<qint64> heldBodies = wholeNumber(parser.value(maxHeldBodies), 1);
    const bool valid = portNumber && *portNumber <= 65535 && seconds && *seconds <= INT_MAX && rowCap &&
                       requestTime && idleTime && connections && *connections <= INT_MAX && unsent &&
                       message && channels && *channels <= INT_MAX && attempts && *attempts <= INT_MAX &&
                       filters && *filters <= INT_MAX && joins && *joins <= INT_MAX && queued && heldBodies &&
                       failures && *failures <= INT_MAX && readers && *readers <= 64;
    if (parser.value(data).isEmpty() || !valid) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    Settings settings;
    ServerOptions& options = settings.server;
    options.dataFile = parser.value(data);
    options.port = quint16(*portNumber);
    options.accessTokenSeconds = int(*seconds);
    options.maxRows = *rowCap;
    options.readConnections = int(*readers);
    options.siteUrl = QUrl(parser.value(siteUrl));
    options.confirmEmail = parser.isSet(confirmEmail);
    options.companyDataFile = parser.value(companyData);
    options.aiUpstream = QUrl(parser.value(aiUpstream));
    options.aiKey = parser.value(aiKey);
    options.testSignIn = parser.isSet(testSignIn);
    options.passwordAttemptsPerMinute = int(*attempts);
    options.failedPasswordsPerHour = int(*failures);
    settings.http.requestTimeout = *requestTime;
    settings.http.idleTimeout = *idleTime;
    settings.http.maxConnections = int(*connections);
    settings.http.maxUnsentBytes = *unsent;
    settings.realtime.idleTimeout = *idleTime;
    settings.realtime.maxMessageBytes = *message;
    settings.realtime.maxChannels = int(*channels);
    settings.realtime.maxSubscriptionsPerChannel = int(*filters);
    settings.realtime.maxJoinsPerMinute = int(*joins);
    settings.realtime.maxQueuedBytes = *queued;
    settings.http.maxHeldBodyBytes = *heldBodies;
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornelo-server"));
    if (sodium_init() < 0) {
        std::fprintf(stderr, "vornelo-server: libsodium could not start\n");
        return 1;
    }
    const std::optional<Settings> settings = parseOptions(app);
    if (!settings) {
        return 2;
    }
    const ServerOptions* options = &settings->server;
    try {
        Database db(options->dataFile);
        ServerContext context(*options, db);
        createAuthSchema(db);
        RestSchema::create(db);
        HttpServer server(settings->http);
        RestApi rest(context);
        rest.registerRoutes(server);
        AuthService auth(context);
        auth.registerRoutes(server);
        StorageApi storage(context);
        storage.registerRoutes(server);
        FunctionsApi functions(context);
        functions.registerRoutes(server);
        RealtimeFeed realtime(context, settings->realtime);
        realtime.attachTo(server);

        if (server.listenOnLoopback(options->port) == 0) {
            std::fprintf(stderr, "vornelo-server: cannot listen on port %u\n", unsigned(options->port));
            return 1;
        }
        context.setBaseUrl(server.baseUrl());

        const QJsonObject started{{QStringLiteral("url"), server.baseUrl().toString()},
                                  {QStringLiteral("anon_key"), QString::fromLatin1(context.anonKey())}};
        std::printf("%s\n", QJsonDocument(started).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "vornelo-server: %s\n", error.what());
        return 1;
    }
}
