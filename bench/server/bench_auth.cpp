// Time of a sign-up with e-mail confirmation, for a new address and for one
// that a confirmed account holds: the two should take about the same time,
// so that the time tells nobody which addresses have accounts.
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

class SignUpServer
{
public:
    bool start()
    {
        if (!m_server.start()) {
            return false;
        }
        // The provider's test page makes a confirmed account without a mail.
        QUrlQuery form{{QStringLiteral("provider"), QStringLiteral("google")},
                       {QStringLiteral("redirect_to"), QStringLiteral("vornelo://auth-callback")},
                       {QStringLiteral("code_challenge"), QString(43, QLatin1Char('c'))},
                       {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
                       {QStringLiteral("email"), takenAddress()}};
        return post("/auth/v1/authorize", form.toString(QUrl::FullyEncoded).toLatin1(),
                    "application/x-www-form-urlencoded") == 303;
    }

    static QString takenAddress() { return QStringLiteral("taken@example.com"); }

    int signUp(const QString& email)
    {
        const QJsonObject body{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), QStringLiteral("bench-password-1")}};
        return post("/auth/v1/signup", QJsonDocument(body).toJson(QJsonDocument::Compact),
                    "application/json");
    }

private:
    int post(const QByteArray& path, const QByteArray& body, const QByteArray& contentType)
    {
        QNetworkRequest request(QUrl::fromEncoded(m_server.url().toEncoded() + path));
        request.setRawHeader("apikey", m_server.anonKey().toLatin1());
        request.setRawHeader("Content-Type", contentType);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    TestServer m_server{{QStringLiteral("--confirm-email"), QStringLiteral("--test-sign-in"),
                         QStringLiteral("--password-attempts-per-minute"), QStringLiteral("100000000")}};
    QNetworkAccessManager m_network;
};

std::unique_ptr<SignUpServer> signUpServer;

void BM_SignUpWithConfirmation(benchmark::State& state)
{
    const bool taken = state.range(0) == 1;
    static int next = 0; // across the runs of the benchmark: every address is new
    for (auto _ : state) {
        const QString email =
            taken ? SignUpServer::takenAddress() : QStringLiteral("new.%1@example.com").arg(++next);
        if (const int status = signUpServer->signUp(email); status != 200) {
            state.SkipWithError(
                QStringLiteral("the sign-up was answered %1").arg(status).toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_SignUpWithConfirmation)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("taken")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    signUpServer = std::make_unique<SignUpServer>();
    if (!signUpServer->start()) {
        std::fprintf(stderr, "bench_server_auth: the server could not be started\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    signUpServer.reset();
    return 0;
}
