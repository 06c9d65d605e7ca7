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

#include <cstdio>
#include <sodium.h>

namespace {

std::optional<ServerOptions> parseOptions(const QCoreApplication& app)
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
    parser.addOptions(
        {data, port, siteUrl, confirmEmail, companyData, aiUpstream, aiKey, tokenSeconds, maxRows});
    parser.process(app);

    ServerOptions options;
    options.dataFile = parser.value(data);
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    bool secondsOk = false;
    options.accessTokenSeconds = parser.value(tokenSeconds).toInt(&secondsOk);
    bool maxRowsOk = false;
    options.maxRows = parser.value(maxRows).toLongLong(&maxRowsOk);
    if (options.dataFile.isEmpty() || !portOk || portNumber > 65535 || !secondsOk ||
        options.accessTokenSeconds < 1 || !maxRowsOk || options.maxRows < 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    options.port = quint16(portNumber);
    options.siteUrl = QUrl(parser.value(siteUrl));
    options.confirmEmail = parser.isSet(confirmEmail);
    options.companyDataFile = parser.value(companyData);
    options.aiUpstream = QUrl(parser.value(aiUpstream));
    options.aiKey = parser.value(aiKey);
    return options;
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
    const std::optional<ServerOptions> options = parseOptions(app);
    if (!options) {
        return 2;
    }
    try {
        Database db(options->dataFile);
        ServerContext context(*options, db);
        createAuthSchema(db);
        RestSchema::create(db);
        HttpServer server;
        RestApi rest(context);
        rest.registerRoutes(server);
        AuthService auth(context);
        auth.registerRoutes(server);
        StorageApi storage(context);
        storage.registerRoutes(server);
        FunctionsApi functions(context);
        functions.registerRoutes(server);
        RealtimeFeed realtime(context);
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
