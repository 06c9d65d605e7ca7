#pragma once

#include "accounts/OAuthSignIn.h"

#include <QByteArray>

#include <chrono>

// The browser sign-in in the web program (`--web-sign-in`): its window
// opens the authorize address in a process of its own, and the redirect
// comes back over that process's standard output, nowhere else.
class WebSignInProcess : public BrowserAuthSession
{
public:
    // How long the window may stay open before the sign-in counts as cancelled.
    static constexpr std::chrono::minutes timeout{30};
    static constexpr qint64 maxAnswerBytes = 64 * 1024;

    QCoro::Task<QUrl> run(QUrl authorizeUrl, QString callbackScheme) override;

    // The redirect address of the web program's answer, which must be of
    // `callbackScheme`; throws OAuthSignInError cancelled or cannotStart
    // for the other answers, and cannotStart for none.
    static QUrl callbackOf(const std::optional<QByteArray>& answer, const QString& callbackScheme);
};
