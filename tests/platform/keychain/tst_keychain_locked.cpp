// A locked keyring whose unlock the user declines. The test runs itself again
// in a keyring of its own (scripts/with-test-session), since it locks the
// keyring for good. The unlock prompt goes to a prompter on the session
// bus (the desktop's dialog); here one that counts the prompts and declines each.
#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QtTest>

#include <libsecret/secret.h>

using namespace Qt::StringLiterals;

namespace {

const QString keychainLockedItem = u"vornelo-test-locked"_s;

// Stands in for the desktop's unlock dialog: each prompt it is asked to show is declined.
class KeychainLockedPrompter : public QDBusVirtualObject
{
public:
    int prompts = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == u"BeginPrompting")
            ++prompts;
        connection.send(message.createErrorReply(u"org.gnome.keyring.Prompter.Declined"_s, u"declined"_s));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// Locks the keyring's default collection; false when that failed.
bool keychainLockedLockDefault()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        qWarning("no Secret Service: %s", error->message);
        g_error_free(error);
        return false;
    }
    gchar* path = secret_service_read_alias_dbus_path_sync(service, "default", nullptr, &error);
    const gchar* paths[] = {path, nullptr};
    gchar** locked = nullptr;
    const gint count =
        path ? secret_service_lock_dbus_paths_sync(service, paths, nullptr, &locked, &error) : 0;
    g_strfreev(locked);
    g_free(path);
    g_object_unref(service);
    if (error) {
        qWarning("lock failed: %s", error->message);
        g_error_free(error);
    }
    return count > 0;
}

} // namespace

class TestKeychainLocked : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(u"org.gnome.keyring.SystemPrompter"_s));
        QVERIFY(bus.registerVirtualObject(u"/org/gnome/keyring/Prompter"_s, &m_prompter));
        QVERIFY2(QCoro::waitFor(Keychain::set(keychainLockedItem, u"kept"_s)),
                 "no Secret Service: run under scripts/with-test-session");
        QVERIFY(keychainLockedLockDefault());
    }

    // The first call that needs the keyring asks to unlock it; the user says
    // no. That holds for the run: later reads, writes and deletes ask nothing
    // and fail, none of them taken for done.
    void declinedUnlockHoldsForTheRun()
    {
        QVERIFY(!QCoro::waitFor(Keychain::set(keychainLockedItem, u"changed"_s)));
        QCOMPARE(m_prompter.prompts, 1);

        for (int round = 0; round < 3; ++round) {
            QCOMPARE(QCoro::waitFor(Keychain::get(keychainLockedItem)), std::nullopt);
            QVERIFY(!QCoro::waitFor(Keychain::set(keychainLockedItem, u"changed"_s)));
            QVERIFY(!QCoro::waitFor(Keychain::remove(keychainLockedItem)));
        }
        QCOMPARE(m_prompter.prompts, 1);
    }

private:
    KeychainLockedPrompter m_prompter;
};

namespace {

constexpr const char* keychainLockedInside = "VORNELO_KEYCHAIN_LOCKED_INSIDE";

int keychainLockedMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(keychainLockedInside)) {
        TestKeychainLocked test;
        return QTest::qExec(&test, argc, argv);
    }
    QStringList arguments{QCoreApplication::applicationFilePath(), u"TestKeychainLocked"_s};
    arguments += QCoreApplication::arguments().mid(1);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(keychainLockedInside), u"1"_s);
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/scripts/with-test-session"_s, arguments);
    if (!inside.waitForFinished(-1) || inside.exitStatus() != QProcess::NormalExit) {
        qWarning("the test in a keyring of its own did not run: %s", qPrintable(inside.errorString()));
        return 1;
    }
    return inside.exitCode();
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(TestKeychainLocked, keychainLockedMain)
#include "tst_keychain_locked.moc"
