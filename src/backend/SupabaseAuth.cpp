// The authentication calls of Supabase ("auth/v1/").

#include "backend/Supabase.h"
#include "backend/SupabaseError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// One endpoint, "token", serves refresh(), signInPassword() and exchangeCodeForSession(); this
// item tells it which exchange is meant and so which fields to expect in the body.
QueryItems grant(const char* type)
{
    return {{QStringLiteral("grant_type"), QString::fromLatin1(type)}};
}

// The sign-up answer when it opened no session: an empty list of identities
// means the address is taken, anything else that a confirmation is due.
Supabase::SignUpOutcome outcomeWithoutSession(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Text that is not JSON gives a null document and ends here too, so an unreadable success
    // answer is taken as a confirmation that is due.
    if (!document.isObject())
        return Supabase::SignUpOutcome::needsConfirmation();
    const QJsonObject top = document.object();
    QJsonValue identities = top.value(QLatin1String("identities"));
    // The list stands at the top when the answer is the user record itself, or one level down when
    // the record is wrapped in "user".
    if (!identities.isArray()) {
        const QJsonValue user = top.value(QLatin1String("user"));
        identities = user.isObject() ? user.toObject().value(QLatin1String("identities")) : QJsonValue();
    }
    // isArray() has to come first: toArray() gives an empty list for a missing value too, which
    // would report a new address as taken. So {"identities":[]} means taken, while {} means a
    // confirmation is due.
    if (identities.isArray() && identities.toArray().isEmpty())
        return Supabase::SignUpOutcome::emailExists();
    return Supabase::SignUpOutcome::needsConfirmation();
}

// Searches the whole error body, so it finds the phrase in a code or in a message: "User already
// registered" matches the first one. The text is lowered before the search, so a phrase added here
// must be in lower case.
bool saysEmailExists(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("already registered")) ||
           lower.contains(QLatin1String("user_already_exists")) ||
           lower.contains(QLatin1String("already been registered"));
}

} // namespace

QCoro::Task<RefreshResponse> Supabase::refresh(QString refreshToken)
{
    const QNetworkRequest request = authRequest(QStringLiteral("token"), grant("refresh_token"));
    const QByteArray body =
        JsonBody::encode(QMap<QString, QString>{{QStringLiteral("refresh_token"), refreshToken}});
    // The standard session waits for the network when there is none, so a renewal begun offline is
    // held back rather than failed at once.
    const HttpAnswer answer = co_await m_session.exchange(request, "POST", body);
    co_return JsonBody::decode<RefreshResponse>(answer.checkedBody());
}

QCoro::Task<AuthTokens> Supabase::signInPassword(QString email, QString password)
{
    const QNetworkRequest request = authRequest(QStringLiteral("token"), grant("password"));
    const QByteArray body = JsonBody::encode(
        QMap<QString, QString>{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    // The interactive session is used because a person waits at the form: without a network this
    // fails at once.
    const HttpAnswer answer = co_await m_interactiveSession.exchange(request, "POST", body);
    co_return JsonBody::decode<AuthTokens>(answer.checkedBody());
}

QCoro::Task<AuthTokens> Supabase::exchangeCodeForSession(QString code, QString codeVerifier)
{
    const QNetworkRequest request = authRequest(QStringLiteral("token"), grant("pkce"));
    // The verifier must be the one whose challenge was sent when this sign-in began; the server
    // compares the two before it hands out tokens.
    const QByteArray body = JsonBody::encode(QMap<QString, QString>{
        {QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), codeVerifier}});
    const HttpAnswer answer = co_await m_session.exchange(request, "POST", body);
    co_return JsonBody::decode<AuthTokens>(answer.checkedBody());
}

QCoro::Task<Supabase::SignUpOutcome> Supabase::signUp(QString email, QString password,
                                                      std::optional<QString> displayName, QString redirectTo)
{
    const QNetworkRequest request =
        authRequest(QStringLiteral("signup"), {{QStringLiteral("redirect_to"), redirectTo}});
    // A missing name is sent as an explicit null, so the key is there either way; a name that is
    // given but empty goes out as an empty text.
    const QJsonObject data{
        {QStringLiteral("display_name"),
         displayName ? QJsonValue(*displayName) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("timezone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())},
    };
    const QByteArray body = JsonBody::encode(QJsonObject{
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("data"), data},
    });
    const HttpAnswer answer = co_await m_session.exchange(request, "POST", body);

    // The status is checked by hand instead of by checkedBody(), because an error answer may still
    // mean a normal outcome, the taken address, and must be read before anything is thrown.
    if (answer.status == 0)
        throw SupabaseError::httpStatus(0, QStringLiteral("no-response"));
    // For example, a 422 with "User already registered" returns emailExists, while a 500 with
    // other text throws with its status and body.
    if (answer.status < 200 || answer.status > 299) {
        const QString text = answer.text();
        if (saysEmailExists(text))
            co_return SignUpOutcome::emailExists();
        throw SupabaseError::httpStatus(answer.status, text);
    }
    // Both an answer that does not decode as tokens and one whose access token is empty go on to
    // outcomeWithoutSession(). Other exceptions pass through to the caller.
    try {
        AuthTokens tokens = JsonBody::decode<AuthTokens>(answer.body);
        if (!tokens.access_token.isEmpty())
            co_return SignUpOutcome::session(std::move(tokens));
    } catch (const Json::DecodeError&) {
        // An answer without a session; what it holds decides below.
    }
    co_return outcomeWithoutSession(answer.body);
}

Supabase::PreparedRequest Supabase::resendRequest(const QString& email) const
{
    // The page is built here from the configured address, whereas signUp() takes it from its
    // caller.
    const QNetworkRequest request =
        authRequest(QStringLiteral("resend"),
                    {{QStringLiteral("redirect_to"), m_address.sitePage(QStringLiteral("/auth/confirmed"))}});
    const QByteArray body = JsonBody::encode(QMap<QString, QString>{
        {QStringLiteral("type"), QStringLiteral("signup")}, {QStringLiteral("email"), email}});
    return PreparedRequest{request, "POST", body};
}

QCoro::Task<void> Supabase::resendSignupConfirmation(QString email)
{
    // Kept as a local so that the request, method and body live in the coroutine frame through the
    // wait.
    const PreparedRequest prepared = resendRequest(email);
    const HttpAnswer answer =
        co_await m_interactiveSession.exchange(prepared.request, prepared.method, prepared.body);
    // A normal return means that the server accepted the request, not that the e-mail has arrived.
    answer.checkedBody();
}

QCoro::Task<void> Supabase::recoverPassword(QString email)
{
    const QNetworkRequest request = authRequest(QStringLiteral("recover"), {});
    const QByteArray body = JsonBody::encode(QMap<QString, QString>{
        {QStringLiteral("email"), email},
        {QStringLiteral("redirect_to"), m_address.sitePage(QStringLiteral("/auth/reset"))}});
    const HttpAnswer answer = co_await m_session.exchange(request, "POST", body);
    answer.checkedBody();
}

Supabase::PreparedRequest Supabase::logoutRequest(const QString& accessToken) const
{
    // The scope "local" ends just the session of this token; the user's sessions on other devices
    // stay open.
    QNetworkRequest request =
        authRequest(QStringLiteral("logout"), {{QStringLiteral("scope"), QStringLiteral("local")}});
    // authRequest() sets only the project's key, and the server needs the token to know which
    // session to end.
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    return PreparedRequest{request, "POST", {}};
}

QCoro::Task<void> Supabase::signOut(QString accessToken)
{
    const PreparedRequest prepared = logoutRequest(accessToken);
    const HttpAnswer answer = co_await m_session.exchange(prepared.request, prepared.method, prepared.body);
    // A refusal, such as a 401 for an expired token, throws like any other failed call; whether
    // the user then counts as signed out is left to the caller.
    answer.checkedBody();
}
