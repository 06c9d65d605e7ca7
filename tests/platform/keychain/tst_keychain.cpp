#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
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

// The argument that makes the test program the one that ends during a call.
constexpr const char* keychainQuitMode = "--keychain-call-then-quit";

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
        // Not there, which is not the same as not readable.
        const Keychain::Read read = QCoro::waitFor(Keychain::read(prefix + u"never-stored"_s));
        QCOMPARE(read.text, std::nullopt);
        QVERIFY(!read.unreadable);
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

    // The Secret Service does not answer for longer than the bus waits (a
    // hung service): the first call is made again until it answers, and the
    // calls made meanwhile wait and then run in order, none of them dropped.
    // Writes of one item in a row end as the last one asked, each caller told
    // so, and a read sees every write made before it.
    void callsBehindAnUnansweredOneWaitAndRun()
    {
        const QString name = prefix + u"unanswered"_s;
        const QString other = prefix + u"unanswered-other"_s;
        QVERIFY(QCoro::waitFor(Keychain::set(name, u"kept"_s)));
        QVERIFY(QCoro::waitFor(Keychain::set(other, u"there"_s)));
        const pid_t service = secretServiceProcess();
        QVERIFY(service > 0);
        ::kill(service, SIGSTOP);
        auto resume = qScopeGuard([service] { ::kill(service, SIGCONT); });

        std::optional<std::optional<QString>> first;
        std::optional<bool> changed;
        std::optional<bool> latest;
        std::optional<std::optional<QString>> behind;
        std::optional<bool> otherChanged;
        QCoro::Task<void> reading = keychainKeptRead(name, first);
        QCoro::Task<void> writing = keychainKeptWrite(name, u"changed"_s, changed);
        QCoro::Task<void> writingAgain = keychainKeptWrite(name, u"latest"_s, latest);
        QCoro::Task<void> readingBehind = keychainKeptRead(name, behind);
        QCoro::Task<void> writingOther = keychainKeptWrite(other, u"changed"_s, otherChanged);
        QCoro::Task<Keychain::Removal> removingOther = Keychain::remove(other);
        // Past the moment when the bus gives up on the first call (25 s).
        QTest::qWait(27000);
        QVERIFY(!first && !changed && !latest && !behind && !otherChanged);

        resume.dismiss();
        ::kill(service, SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(first && changed && latest && behind && otherChanged, 20000);
        QCOMPARE(*first, u"kept"_s);
        QVERIFY(*changed && *latest && *otherChanged);
        QCOMPARE(*behind, u"latest"_s);
        QCoro::waitFor(std::move(removingOther));
        QCOMPARE(QCoro::waitFor(Keychain::get(other)), std::nullopt);
        QCOMPARE(storedItemCount(name), 1);
        QCoro::waitFor(Keychain::remove(name));
    }

    // The program ends while the Secret Service holds its answer: its process
    // is gone soon after, not when the bus gives up on the call.
    void quitWhileTheServiceHoldsItsAnswerEndsSoon()
    {
        const pid_t service = secretServiceProcess();
        QVERIFY(service > 0);
        ::kill(service, SIGSTOP);
        const auto resume = qScopeGuard([service] { ::kill(service, SIGCONT); });
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {u"TestKeychain"_s, QString::fromLatin1(keychainQuitMode)});
        QVERIFY(program.waitForStarted());
        // Its call is on the way; then it ends.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardOutput()).contains("ending"), 20000);
        // The bus would give up on the call some 24 s from here.
        QVERIFY2(program.waitForFinished(15000), "the program waited for the Secret Service");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void removingAMissingItemIsSilent()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        QCOMPARE(QCoro::waitFor(Keychain::remove(prefix + u"never-stored"_s)), Keychain::Removal::removed);
        QCOMPARE(QCoro::waitFor(Keychain::get(prefix + u"never-stored"_s)), std::nullopt);
        // Not there, which is not the same as not readable.
        const Keychain::Read read = QCoro::waitFor(Keychain::read(prefix + u"never-stored"_s));
        QCOMPARE(read.text, std::nullopt);
        QVERIFY(!read.unreadable);
    }
};

namespace {

// A program that reads, writes and deletes items and ends while those calls are on their way.
int keychainCallThenQuit(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoro::Task<std::optional<QString>> read = Keychain::get(prefix + u"read-at-the-end"_s);
    QCoro::Task<bool> write = Keychain::set(prefix + u"written-at-the-end"_s, u"value"_s);
    QCoro::Task<Keychain::Removal> removal = Keychain::remove(prefix + u"deleted-at-the-end"_s);
    QTest::qWait(500);
    std::puts("ending");
    std::fflush(stdout);
    return 0;
}

int keychainTestMain(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], keychainQuitMode) == 0)
        return keychainCallThenQuit(argc, argv);
    QCoreApplication app(argc, argv);
    TestKeychain test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(TestKeychain, keychainTestMain)
#include "tst_keychain.moc"
