/*
 * Runs an account deletion as a coroutine: get a token, send the request, turn the answer or the
 * exception into an outcome, and clean up locally on success. The running deletion is held in one
 * shared slot, so a second caller waits for its result instead of sending another request. The
 * token source, the transfer and the cleanup are passed in as functions; deleteAccount supplies
 * the ones bound to the AuthStore. The slot has no lock, so calls belong on one thread.
 */
#include "accounts/AccountDeletion.h"

#include "accounts/AIConsentRecord.h"
#include "accounts/AuthStore.h"
#include "backend/SupabaseError.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "waits/SignalWait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>

#include <memory>

namespace AccountDeletion {

namespace {

// The deletion that is running, as a result that later callers wait for.
class Flight : public QObject
{
    Q_OBJECT

public:
    // Empty while the deletion runs. It is set before the signal goes out, so a woken waiter can
    // read it.
    std::optional<Outcome> result;

    void finish(Outcome value)
    {
        result = value;
        emit finished();
    }

signals:
    void finished();
};

// The slot for the running deletion; an empty pointer means that none is running.
std::shared_ptr<Flight>& inFlight()
{
    static std::shared_ptr<Flight> flight;
    return flight;
}

QCoro::Task<Outcome> resultOf(std::shared_ptr<Flight> flight)
{
    // The wait is set up before the result is tested, and a flight that has already finished is
    // not waited for, since its signal will not come again. The shared pointer held by this
    // coroutine keeps the flight alive meanwhile.
    SignalWait finished(flight.get(), &Flight::finished);
    if (!flight->result)
        co_await finished.next();
    co_return *flight->result;
}

// Takes its arguments by value, so that the coroutine's frame keeps the closures alive across each
// co_await.
QCoro::Task<void> fly(std::shared_ptr<Flight> flight, BackendAddress backend,
                      std::function<QCoro::Task<std::optional<QString>>()> token,
                      std::function<bool()> isSignedIn, Send send, std::function<void()> onDeleted)
{
    Outcome result = Outcome::failed;
    const std::optional<QString> accessToken = co_await token();
    // Without a token nothing is sent. A user who is still signed in is taken to be offline;
    // otherwise a new sign-in is needed.
    if (!accessToken)
        result = isSignedIn() ? Outcome::offline : Outcome::signInAgain;
    else
        result = co_await perform(backend, *accessToken, send, onDeleted);
    // The slot is emptied before the waiters wake, so one that tries again at once starts a new
    // deletion instead of joining this finished one.
    if (inFlight() == flight)
        inFlight().reset();
    flight->finish(result);
}

} // namespace

QString message(Outcome outcome)
{
    // The starting value also serves the failed outcome, whose case leaves it unchanged.
    const char* key = "deleteAccountFailed";
    switch (outcome) {
    case Outcome::deleted:
        key = "accountDeletedBody";
        break;
    case Outcome::signInAgain:
        key = "deleteAccountSignInAgain";
        break;
    case Outcome::offline:
        key = "deleteAccountOffline";
        break;
    case Outcome::failed:
        break;
    }
    return consentText(QString::fromLatin1(key), Loc::currentCode());
}

Supabase::PreparedRequest request(const BackendAddress& backend, const QString& token)
{
    QNetworkRequest request(QUrl(backend.baseUrl + QStringLiteral("/functions/v1/delete-account")));
    request.setTransferTimeout(60000);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", backend.anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const QJsonObject body{{QStringLiteral("confirm"), QString::fromLatin1(confirmationWord)}};
    return {request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

QCoro::Task<HttpAnswer> live(Supabase::PreparedRequest request)
{
    // Made once on first use and kept for the life of the application.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    static const NetworkSession session(
        *manager, NetworkSession::Limits{std::chrono::seconds(90), std::chrono::seconds(120), false});
    co_return co_await session.exchange(request.request, request.method, request.body);
}

// A success status alone does not count as deleted: the body must be an object whose "ok" is the
// boolean true. Status 200 with {"ok": "true"} is a failure, as is an empty body.
Outcome outcome(int status, const QByteArray& data)
{
    if (status >= 200 && status <= 299) {
        const QJsonDocument document = QJsonDocument::fromJson(data);
        const QJsonValue ok = document.object().value(QStringLiteral("ok"));
        return document.isObject() && ok.isBool() && ok.toBool() ? Outcome::deleted : Outcome::failed;
    }
    return status == 401 ? Outcome::signInAgain : Outcome::failed;
}

// Rethrows the stored exception to sort it by type; only transfer errors that mean the backend was
// unreachable count as offline.
Outcome outcome(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransferError& transfer) {
        return TransferError::meansUnreachable(transfer.code()) ? Outcome::offline : Outcome::failed;
    } catch (...) {
        return Outcome::failed;
    }
}

QCoro::Task<Outcome> perform(BackendAddress backend, QString token, Send send,
                             std::function<void()> onDeleted)
{
    // An exception from the transfer becomes an outcome here, so callers need not catch it.
    Outcome result = Outcome::failed;
    try {
        const HttpAnswer answer = co_await send(request(backend, token));
        result = outcome(answer.status, answer.body);
    } catch (...) {
        result = outcome(std::current_exception());
    }
    // Local data goes only after a confirmed deletion; with the other outcomes the session and the
    // consent stay.
    if (result == Outcome::deleted)
        onDeleted();
    co_return result;
}

QCoro::Task<Outcome> run(BackendAddress backend, std::function<QCoro::Task<std::optional<QString>>()> token,
                         std::function<bool()> isSignedIn, Send send, std::function<void()> onDeleted)
{
    if (std::shared_ptr<Flight> running = inFlight())
        co_return co_await resultOf(running);
    const std::shared_ptr<Flight> flight = std::make_shared<Flight>();
    // Has to be filled before fly is called: fly starts running at once and may finish without
    // suspending, and filling the slot afterwards would leave a finished flight in it.
    inFlight() = flight;
    // The returned task is not awaited; the outcome reaches this caller and later ones through the
    // flight.
    fly(flight, std::move(backend), std::move(token), std::move(isSignedIn), std::move(send),
        std::move(onDeleted));
    co_return co_await resultOf(flight);
}

QCoro::Task<Outcome> deleteAccount(AuthStore& auth, Send send)
{
    // Read now, because the store may be gone or signed out by the time the answer arrives.
    const std::optional<QString> userId = auth.userId();
    // Turns null when the store is destroyed, which the closures below test before using it.
    QPointer<AuthStore> store(&auth);
    auto token = [store]() -> QCoro::Task<std::optional<QString>> {
        if (!store)
            co_return std::nullopt;
        co_return co_await store->validToken(120);
    };
    auto isSignedIn = [store] { return store && store->isSignedIn(); };
    auto onDeleted = [store, userId] {
        // Does not depend on the store, so the consent is forgotten even if the store has gone in
        // the meantime.
        if (userId)
            AIConsentRecord::forget(*userId);
        if (store)
            store->endSessionAfterAccountDeletion();
    };
    co_return co_await run(BackendAddress::fromConfig(), token, isSignedIn, std::move(send), onDeleted);
}

} // namespace AccountDeletion

#include "AccountDeletion.moc"
