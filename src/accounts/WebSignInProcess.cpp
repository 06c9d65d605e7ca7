/*
 * Runs the web program for a browser sign-in and turns its one answer into the redirect address or
 * an OAuthSignInError.
 */
#include "accounts/WebSignInProcess.h"

#include "platform/webprogram/WebProgram.h"

using namespace Qt::StringLiterals;

QCoro::Task<QUrl> WebSignInProcess::run(QUrl authorizeUrl, QString callbackScheme)
{
    const QStringList arguments{u"--web-sign-in"_s, authorizeUrl.toString(QUrl::FullyEncoded),
                                callbackScheme};
    const WebProgram::Limits limits{maxAnswerBytes, timeout};
    const std::optional<QByteArray> answer = co_await WebProgram::run(arguments, limits);
    co_return callbackOf(answer, callbackScheme);
}

QUrl WebSignInProcess::callbackOf(const std::optional<QByteArray>& answer, const QString& callbackScheme)
{
    if (answer && *answer == "cancelled")
        throw OAuthSignInError(OAuthSignInError::Kind::cancelled);
    if (!answer || !answer->startsWith("callback "))
        throw OAuthSignInError(OAuthSignInError::Kind::cannotStart);
    // The 9 skips the prefix "callback " with its space, so the two must change together.
    const QUrl callback(QString::fromUtf8(answer->mid(9)), QUrl::StrictMode);
    // Compared without regard to case because QUrl lowercases the scheme it parses, while
    // callbackScheme comes as the caller wrote it.
    if (!callback.isValid() || callback.scheme().compare(callbackScheme, Qt::CaseInsensitive) != 0)
        throw OAuthSignInError(OAuthSignInError::Kind::cannotStart);
    return callback;
}
