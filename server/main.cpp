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

// A whole number of at least `least` that an int holds, or none.
std::optional<int> wholeInt(const QString& text, qint64 least)
{
    const std::optional<qint64> number = wholeNumber(text, least);
    return number && *number <= INT_MAX ? std::optional(int(*number)) : std::nullopt;
}

// An option whose value has a default; the description says it at its end.
QCommandLineOption withDefault(const QString& name, const QString& description, const QString& valueName,
                               qint64 defaultValue)
{
    const QString value = QString::number(defaultValue);
    return QCommandLineOption(name, description + QStringLiteral(" (default %1).").arg(value), valueName,
                              value);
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
    const QCommandLineOption tokenSeconds =
        withDefault(QStringLiteral("access-token-seconds"), QStringLiteral("Lifetime of access tokens"),
                    QStringLiteral("N"), 3600);
    const QCommandLineOption maxRows = withDefault(
        QStringLiteral("max-rows"),
        QStringLiteral("Most rows one read of the row interface answers, as the hosted one caps them"),
        QStringLiteral("N"), 1000);
    const QCommandLineOption readConnections =
        withDefault(QStringLiteral("read-connections"),
                    QStringLiteral("Connections that read rows on threads of their own beside the one that "
                                   "writes; 0 reads on that one"),
                    QStringLiteral("N"), 0);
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
    const QCommandLineOption maxConnections =
        withDefault(QStringLiteral("max-connections"),
                    QStringLiteral("Open connections, realtime sockets included; more get 503"),
                    QStringLiteral("N"), 512);
    const QCommandLineOption maxUnsent = withDefault(
        QStringLiteral("max-unsent-bytes"),
        QStringLiteral(
            "No further request of a connection is read while more of its answers than this wait to be sent"),
        QStringLiteral("N"), 1048576);
    const QCommandLineOption maxMessage =
        withDefault(QStringLiteral("max-message-bytes"),
                    QStringLiteral("Largest realtime frame or message; a larger one closes the socket"),
                    QStringLiteral("N"), 1048576);
    const QCommandLineOption maxChannels =
        withDefault(QStringLiteral("max-channels"), QStringLiteral("Channels per realtime socket"),
                    QStringLiteral("N"), 100);
    const QCommandLineOption maxFilters =
        withDefault(QStringLiteral("max-filters-per-channel"),
                    QStringLiteral("Change subscriptions of one realtime channel"), QStringLiteral("N"), 100);
    const QCommandLineOption maxJoins =
        withDefault(QStringLiteral("max-joins-per-minute"),
                    QStringLiteral("Joins of one realtime socket a minute"), QStringLiteral("N"), 200);
    const QCommandLineOption maxQueued =
        withDefault(QStringLiteral("max-queued-bytes"),
                    QStringLiteral("A realtime socket that leaves more unsent than this is closed"),
                    QStringLiteral("N"), 16777216);
    const QCommandLineOption maxHeldBodies = withDefault(
        QStringLiteral("max-held-body-bytes"),
        QStringLiteral(
            "Request bodies held at once, all connections together; beyond it a request is answered 503"),
        QStringLiteral("N"), 268435456);
    const QCommandLineOption passwordAttempts =
        withDefault(QStringLiteral("password-attempts-per-minute"),
                    QStringLiteral("Password sign-ins and sign-ups per client address and minute"),
                    QStringLiteral("N"), 300);
    const QCommandLineOption failedPasswords =
        withDefault(QStringLiteral("failed-passwords-per-hour"),
                    QStringLiteral("Failed passwords of one account an hour, from any address; beyond them "
                                   "no password of the account is checked until the oldest is an hour old"),
                    QStringLiteral("N"), 50);
    parser.addOptions(
        {data,           port,          siteUrl,          confirmEmail,    companyData,    aiUpstream,
         aiKey,          tokenSeconds,  maxRows,          testSignIn,      requestTimeout, idleTimeout,
         maxConnections, maxUnsent,     maxMessage,       maxChannels,     maxFilters,     maxJoins,
         maxQueued,      maxHeldBodies, passwordAttempts, failedPasswords, readConnections});
    parser.process(app);

    const std::optional<qint64> portNumber = wholeNumber(parser.value(port), 0);
    const std::optional<int> seconds = wholeInt(parser.value(tokenSeconds), 1);
    const std::optional<qint64> rowCap = wholeNumber(parser.value(maxRows), 1);
    const std::optional<qint64> readers = wholeNumber(parser.value(readConnections), 0);
    const std::optional<std::chrono::milliseconds> requestTime = duration(parser.value(requestTimeout));
    const std::optional<std::chrono::milliseconds> idleTime = duration(parser.value(idleTimeout));
    const std::optional<int> connections = wholeInt(parser.value(maxConnections), 1);
    const std::optional<qint64> unsent = wholeNumber(parser.value(maxUnsent), 1);
    const std::optional<qint64> message = wholeNumber(parser.value(maxMessage), 1);
    const std::optional<int> channels = wholeInt(parser.value(maxChannels), 1);
    const std::optional<int> attempts = wholeInt(parser.value(passwordAttempts), 1);
    const std::optional<int> failures = wholeInt(parser.value(failedPasswords), 1);
    const std::optional<int> filters = wholeInt(parser.value(maxFilters), 1);
    const std::optional<int> joins = wholeInt(parser.value(maxJoins), 1);
    const std::optional<qint64> queued = wholeNumber(parser.value(maxQueued), 1);
    const std::optional<qint64> heldBodies = wholeNumber(parser.value(maxHeldBodies), 1);
    const bool valid = portNumber && *portNumber <= 65535 && seconds && rowCap && requestTime && idleTime &&
                       connections && unsent && message && channels && attempts && filters && joins &&
                       queued && heldBodies && failures && readers && *readers <= 64;
    if (parser.value(data).isEmpty() || !valid) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    Settings settings;
    ServerOptions& options = settings.server;
    options.dataFile = parser.value(data);
    options.port = quint16(*portNumber);
    options.accessTokenSeconds = *seconds;
    options.maxRows = *rowCap;
    options.readConnections = int(*readers);
    options.siteUrl = QUrl(parser.value(siteUrl));
    options.confirmEmail = parser.isSet(confirmEmail);
    options.companyDataFile = parser.value(companyData);
    options.aiUpstream = QUrl(parser.value(aiUpstream));
    options.aiKey = parser.value(aiKey);
    options.testSignIn = parser.isSet(testSignIn);
    options.passwordAttemptsPerMinute = *attempts;
    options.failedPasswordsPerHour = *failures;
    settings.http.requestTimeout = *requestTime;
    settings.http.idleTimeout = *idleTime;
    settings.http.maxConnections = *connections;
    settings.http.maxUnsentBytes = *unsent;
    settings.realtime.idleTimeout = *idleTime;
    settings.realtime.maxMessageBytes = *message;
    settings.realtime.maxChannels = *channels;
    settings.realtime.maxSubscriptionsPerChannel = *filters;
    settings.realtime.maxJoinsPerMinute = *joins;
    settings.realtime.maxQueuedBytes = *queued;
    settings.http.maxHeldBodyBytes = *heldBodies;
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's own event loop rather than GLib's: GLib wakes itself through an
    // extra file each time a socket starts or stops waiting to write, which
    // cost every answer three system calls more.
    qputenv("QT_NO_GLIB", "1");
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
