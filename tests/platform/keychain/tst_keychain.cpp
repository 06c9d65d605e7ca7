#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <libsecret/secret.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// How the items are laid out in the Secret Service.
const SecretSchema storedLayout = [] {
    SecretSchema schema{};
    schema.name = "org.freedesktop.Secret.Generic";
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}();

int storedItemCount(const QString& name)
{
    GError* error = nullptr;
    GList* items = secret_password_search_sync(&storedLayout, SECRET_SEARCH_ALL, nullptr, &error, "service",
                                               "com.ostrivagen.quelmarintijdlijst", "account",
                                               name.toUtf8().constData(), nullptr);
    if (error) {
        qWarning("search failed: %s", error->message);
        g_error_free(error);
        return -1;
    }
    const int count = int(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

const QString prefix = u"vornelo-test-"_s;

// The process that owns the Secret Service on the session bus.
pid_t secretServiceProcess()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        qWarning("no session bus: %s", error->message);
        g_error_free(error);
        return 0;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        qWarning("no Secret Service owner: %s", error->message);
        g_error_free(error);
        return 0;
    }
    guint32 process = 0;
    g_variant_get(reply, "(u)", &process);
    g_variant_unref(reply);
    return pid_t(process);
}

// A read run to its end, its answer kept.
QCoro::Task<void> keychainKeptRead(QString name, std::optional<std::optional<QString>>& answer)
{
    answer = co_await Keychain::get(name);
}

// A write run to its end, its outcome kept.
QCoro::Task<void> keychainKeptWrite(QString name, QString value, std::optional<bool>& outcome)
{
    outcome = co_await Keychain::set(name, value);
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fails here, not in every case, when no Secret Service is running.
        QVERIFY2(QCoro::waitFor(Keychain::set(prefix + u"probe"_s, u"x"_s)),
                 "no Secret Service: run under scripts/with-test-session");
        QCoro::waitFor(Keychain::remove(prefix + u"probe"_s));
    }

    void missingItemIsNone()
    {
        QCOMPARE(QCoro::waitFor(Keychain::get(prefix + u"never-stored"_s)), std::nullopt);
    }

    void storesAndReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << prefix + u"refresh_token"_s << u"v1.MjAyNi0xMi0xMw"_s;
        QTest::newRow("empty text") << prefix + u"empty"_s << u""_s;
        QTest::newRow("accents and emoji") << prefix + u"password"_s << u"pàsswörd 🔑 ✓"_s;
        QTest::newRow("other scripts") << prefix + u"note"_s << u"รหัสผ่าน パスワード"_s;
        QTest::newRow("line breaks and tabs") << prefix + u"accounts"_s << u"[{\"a\":1},\n\t{\"b\":2}]"_s;
        QTest::newRow("leading byte-order mark") << prefix + u"bom"_s << u"\ufeffkey"_s;
        QTest::newRow("long") << prefix + u"long"_s << QString(4096, u'k');
        QTest::newRow("unicode name") << prefix + u"clé-ñ"_s << u"value"_s;
    }

    void storesAndReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QVERIFY(QCoro::waitFor(Keychain::set(name, value)));
        const std::optional<QString> stored = QCoro::waitFor(Keychain::get(name));
        QVERIFY(stored.has_value());
        QCOMPARE(*stored, value);
        QCoro::waitFor(Keychain::remove(name));
        QCOMPARE(QCoro::waitFor(Keychain::get(name)), std::nullopt);
    }

    void overwriteKeepsOneItemWithTheNewValue()
    {
        const QString name = prefix + u"ai.key.openai"_s;
        QVERIFY(QCoro::waitFor(Keychain::set(name, u"first"_s)));
        QVERIFY(QCoro::waitFor(Keychain::set(name, u"second"_s)));
        QCOMPARE(QCoro::waitFor(Keychain::get(name)), u"second"_s);
        QCOMPARE(storedItemCount(name), 1);
        QCoro::waitFor(Keychain::remove(name));
        QCOMPARE(storedItemCount(name), 0);
    }

    void namesAreSeparate()
    {
        QVERIFY(QCoro::waitFor(Keychain::set(prefix + u"user_id"_s, u"u1"_s)));
        QVERIFY(QCoro::waitFor(Keychain::set(prefix + u"user_id2"_s, u"u2"_s)));
        QCoro::waitFor(Keychain::remove(prefix + u"user_id2"_s));
        QCOMPARE(QCoro::waitFor(Keychain::get(prefix + u"user_id"_s)), u"u1"_s);
        QCoro::waitFor(Keychain::remove(prefix + u"user_id"_s));
    }

    // The Secret Service holds its answer, as it does while it asks the user
    // to unlock (or make) the keyring: the caller's event loop keeps turning
    // meanwhile, and the answer comes once the service gives it.
    void callsLeaveTheEventLoopTurning()
    {
        const QString name = prefix + u"held"_s;
        QVERIFY(QCoro::waitFor(Keychain::set(name, u"kept"_s)));
        const pid_t service = secretServiceProcess();
        QVERIFY(service > 0);
        ::kill(service, SIGSTOP);
        const auto resume = qScopeGuard([service] { ::kill(service, SIGCONT); });
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start();

        std::optional<std::optional<QString>> read;
        QCoro::Task<void> reading = keychainKeptRead(name, read);
        QTest::qWait(600);
        QVERIFY(!read);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));

        ::kill(service, SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(read.has_value(), 10000);
        QCOMPARE(*read, u"kept"_s);
        QCoro::waitFor(Keychain::remove(name));
    }

    // The Secret Service does not answer at all (a hung service): the first
    // call fails when the bus gives up on it, and the calls that waited behind
    // it fail with it, without waiting as long again each. Once the service
    // answers, the next calls reach it.
    void callsBehindAnUnansweredOneFailWithIt()
    {
        const QString name = prefix + u"unanswered"_s;
        QVERIFY(QCoro::waitFor(Keychain::set(name, u"kept"_s)));
        const pid_t service = secretServiceProcess();
        QVERIFY(service > 0);
        ::kill(service, SIGSTOP);
        auto resume = qScopeGuard([service] { ::kill(service, SIGCONT); });

        std::optional<std::optional<QString>> first;
        std::optional<bool> written;
        std::optional<std::optional<QString>> behind;
        QCoro::Task<void> reading = keychainKeptRead(name, first);
        QCoro::Task<void> writing = keychainKeptWrite(name, u"changed"_s, written);
        QCoro::Task<void> readingBehind = keychainKeptRead(name, behind);
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), 40000);
        QCOMPARE(*first, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(written.has_value() && behind.has_value(), 5000);
        QCOMPARE(*written, false);
        QCOMPARE(*behind, std::nullopt);

        resume.dismiss();
        ::kill(service, SIGCONT);
        QCOMPARE(QCoro::waitFor(Keychain::get(name)), u"kept"_s);
        QCoro::waitFor(Keychain::remove(name));
    }

    void removingAMissingItemIsSilent()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        QCoro::waitFor(Keychain::remove(prefix + u"never-stored"_s));
        QCOMPARE(QCoro::waitFor(Keychain::get(prefix + u"never-stored"_s)), std::nullopt);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
