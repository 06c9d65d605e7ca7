/*
 * Runs a web page job as a coroutine, writes its result to standard output as one frame and
 * returns the exit code. A screenshot that fails writes no frame, while a sign-in ended by
 * OAuthSignInError still does.
 */
#include "app/WebPageModes.h"

#include "accounts/browser/WebAuthDialog.h"
#include "design/browser/HomepageScreenshot.h"
#include "platform/webprogram/WebProgram.h"

#include <QUrl>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void writeFrame(const QByteArray& payload)
{
    const QByteArray framed = WebProgram::frame(payload);
    std::fwrite(framed.constData(), 1, std::size_t(framed.size()), stdout);
    std::fflush(stdout);
}

} // namespace

namespace WebPageModes {

// Taken by value, so the coroutine owns the address across its suspension.
QCoro::Task<int> homepageScreenshot(QString address)
{
    const std::optional<QByteArray> png =
        co_await HomepageScreenshot::screenshotWebpage(QUrl(address, QUrl::StrictMode));
    if (!png)
        co_return 1;
    writeFrame(*png);
    co_return 0;
}

QByteArray signInAnswer(const QString& word, const QString& address)
{
    return (address.isEmpty() ? word : word + u' ' + address).toUtf8();
}

QCoro::Task<int> webSignIn(QString authorizeAddress, QString callbackScheme)
{
    const QUrl authorize(authorizeAddress, QUrl::StrictMode);
    QByteArray answer;
    try {
        WebAuthDialog dialog;
        const QUrl callback = co_await dialog.run(authorize, callbackScheme);
        // Full encoding leaves no spaces in the address, so the answer's first space ends the
        // word.
        answer = signInAnswer(u"callback"_s, callback.toString(QUrl::FullyEncoded));
    } catch (const OAuthSignInError& error) {
        // Each kind other than cancelled is answered as "cannot-start".
        answer = signInAnswer(error.kind() == OAuthSignInError::Kind::cancelled ? u"cancelled"_s
                                                                                : u"cannot-start"_s);
    }
    writeFrame(answer);
    co_return 0;
}

} // namespace WebPageModes
