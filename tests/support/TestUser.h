#pragma once

#include <QByteArray>
#include <QString>

// The password of every account that tests sign up, unless a test is about passwords.
inline QString testPassword()
{
    return QStringLiteral("correct horse battery");
}

// Someone with an account on the test server: its id and address, the access
// token of its session (empty when signing in failed) and the password it
// signed up with.
struct TestUser
{
    QString id;
    QString email;
    QString token;
    QString password = testPassword();

    // The access token as the bearer of an Authorization header.
    QByteArray bearer() const { return token.toLatin1(); }
};
