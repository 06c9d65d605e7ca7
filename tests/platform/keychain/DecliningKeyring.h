#pragma once

// A locked keyring whose unlock the user declines, for tests that run in a
// keyring of their own (scripts/with-test-session), since they lock it for
// good. The unlock prompt goes to a prompter on the session bus (the
// desktop's dialog); here one that counts the prompts and declines each.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QProcess>

namespace DecliningKeyring {

// Stands in for the desktop's unlock dialog: each prompt it is asked to show is declined.
class Prompter : public QDBusVirtualObject
{
public:
    int prompts = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("BeginPrompting"))
            ++prompts;
        connection.send(message.createErrorReply(QStringLiteral("org.gnome.keyring.Prompter.Declined"),
                                                 QStringLiteral("declined")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// Puts `prompter` where the keyring looks for the desktop's dialog.
inline bool installPrompter(Prompter& prompter)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")) &&
           bus.registerVirtualObject(QStringLiteral("/org/gnome/keyring/Prompter"), &prompter);
}

// Locks the keyring's default collection; false when that failed.
inline bool lockDefault()
{
    QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusReply<QDBusObjectPath> collection =
        secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    if (!collection.isValid() || collection.value().path() == QLatin1String("/"))
        return false;
    const QDBusMessage reply =
        secrets.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst()).isEmpty();
}

// Whether this is the run inside a keyring of its own.
inline bool inKeyringOfItsOwn()
{
    return qEnvironmentVariableIsSet("VORNELO_DECLINING_KEYRING_INSIDE");
}

// Runs this program's test class `testClass` again inside a keyring of its
// own, with the arguments it was given, and answers its exit code.
inline int runInKeyringOfItsOwn(const QString& testClass)
{
    QStringList arguments{QCoreApplication::applicationFilePath(), testClass};
    arguments += QCoreApplication::arguments().mid(1);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORNELO_DECLINING_KEYRING_INSIDE"), QStringLiteral("1"));
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(qEnvironmentVariable("VORNELO_SOURCE_DIR") + QStringLiteral("/scripts/with-test-session"),
                 arguments);
    if (!inside.waitForFinished(-1) || inside.exitStatus() != QProcess::NormalExit) {
        qWarning("the test in a keyring of its own did not run: %s", qPrintable(inside.errorString()));
        return 1;
    }
    return inside.exitCode();
}

} // namespace DecliningKeyring
