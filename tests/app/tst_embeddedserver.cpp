// The backend the application starts for itself: when it starts, where its
// data goes, the address it hands to the backend settings, and its stop.
#include "app/EmbeddedServer.h"
#include "records/Config.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool accepts(const QUrl& url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(3000);
}

void writeBundleSettings(const QString& path, const QString& bundleUrl, const QString& builtinUrl)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        u"[bundle]\nSUPABASE_URL=%1\n\n[builtin]\nSUPABASE_URL=%2\n"_s.arg(bundleUrl, builtinUrl).toUtf8());
}

} // namespace

class EmbeddedServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsOnlyWithoutBackend_data();
    void startsOnlyWithoutBackend();
    void startAndStop();
    void startFailures_data();
    void startFailures();
    void findsTheServer_data();
    void findsTheServer();

private:
    QString m_server;
    QTemporaryDir m_home;
};

void EmbeddedServerTest::initTestCase()
{
    m_server = qEnvironmentVariable("VORNELO_SERVER");
    QVERIFY2(QFileInfo(m_server).isExecutable(), "VORNELO_SERVER names no program");
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.filePath(u"data"_s).toUtf8());
    Config::setBundleSettingsPath(m_home.filePath(u"vornelo-bundle.ini"_s));
}

void EmbeddedServerTest::init()
{
    qunsetenv("SUPABASE_URL");
    qunsetenv("SUPABASE_ANON_KEY");
    QDir(m_home.filePath(u"data"_s)).removeRecursively();
}

void EmbeddedServerTest::startsOnlyWithoutBackend_data()
{
    QTest::addColumn<QString>("environmentUrl");
    QTest::addColumn<QString>("bundleUrl");
    QTest::addColumn<QString>("builtinUrl");
    QTest::addColumn<bool>("starts");

    const QString hosted = u"https://backend.example.com"_s;
    QTest::newRow("nothing configured") << QString() << QString() << QString() << true;
    QTest::newRow("environment") << hosted << QString() << QString() << false;
    QTest::newRow("bundle settings") << QString() << hosted << QString() << false;
    QTest::newRow("built-in settings") << QString() << QString() << hosted << false;
}

void EmbeddedServerTest::startsOnlyWithoutBackend()
{
    QFETCH(QString, environmentUrl);
    QFETCH(QString, bundleUrl);
    QFETCH(QString, builtinUrl);
    QFETCH(bool, starts);

    writeBundleSettings(Config::bundleSettingsPath(), bundleUrl, builtinUrl);
    if (!environmentUrl.isEmpty())
        qputenv("SUPABASE_URL", environmentUrl.toUtf8());
    const QString dataFile = m_home.filePath(u"data/vornelo/server.db"_s);
    QCOMPARE(EmbeddedServer::defaultDataFile(), dataFile);

    const std::unique_ptr<EmbeddedServer> server =
        EmbeddedServer::startWhenNoBackend(QFileInfo(m_server).absolutePath());
    QCOMPARE(bool(server), starts);
    QCOMPARE(QFileInfo::exists(dataFile), starts);
    if (!starts) {
        QCOMPARE(qEnvironmentVariable("SUPABASE_URL"), environmentUrl);
        return;
    }
    QCOMPARE(qEnvironmentVariable("SUPABASE_URL"), server->url().toString());
    QCOMPARE(qEnvironmentVariable("SUPABASE_ANON_KEY"), server->anonKey());
    // What the process's backend settings now resolve to.
    const Config::Backend backend =
        Config::readBackend(Config::bundleSettingsPath(), QProcessEnvironment::systemEnvironment());
    QCOMPARE(backend.url, server->url().toString());
    QCOMPARE(backend.anonKey, server->anonKey());
    QVERIFY(accepts(server->url()));
}

void EmbeddedServerTest::startAndStop()
{
    const QString dataFile = m_home.filePath(u"data/nested/folder/server.db"_s);
    EmbeddedServer server;
    QVERIFY2(server.start(m_server, dataFile), qPrintable(server.errorString()));
    QCOMPARE(server.url().scheme(), u"http"_s);
    QCOMPARE(server.url().host(), u"127.0.0.1"_s);
    QVERIFY(!server.anonKey().isEmpty());
    QVERIFY(QFileInfo::exists(dataFile));
    // Only the user may read the local accounts.
    const QFileDevice::Permissions permissions = QFileInfo(QFileInfo(dataFile).absolutePath()).permissions();
    QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther)));
    QVERIFY(accepts(server.url()));

    server.stop();
    QVERIFY(!accepts(server.url()));
}

void EmbeddedServerTest::startFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such program") << u"/nonexistent/vornelo-server"_s << u"did not start"_s;
    QTest::newRow("ends without an address") << u"/bin/true"_s << u"ended before it gave its address"_s;
    QTest::newRow("prints no address") << u"/bin/echo"_s << u"gave no usable address"_s;
}

void EmbeddedServerTest::startFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, reason);

    EmbeddedServer server;
    QVERIFY(!server.start(program, m_home.filePath(u"data/server.db"_s)));
    QVERIFY2(server.errorString().contains(reason), qPrintable(server.errorString()));
    QVERIFY(server.url().isEmpty());
}

void EmbeddedServerTest::findsTheServer_data()
{
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("applicationDir");
    QTest::addColumn<QString>("found");

    const QString installed = u"bin/vornelo-server"_s;
    const QString built = u"build/server/vornelo-server"_s;
    QTest::newRow("installed side by side")
        << QStringList{installed} << QStringList() << u"bin"_s << installed;
    QTest::newRow("build tree") << QStringList{built} << QStringList() << u"build/src/app"_s << built;
    QTest::newRow("beside comes first")
        << QStringList{built, u"build/src/app/vornelo-server"_s} << QStringList() << u"build/src/app"_s
        << u"build/src/app/vornelo-server"_s;
    QTest::newRow("none") << QStringList() << QStringList() << u"bin"_s << QString();
    QTest::newRow("a file that cannot be run")
        << QStringList() << QStringList{installed} << u"bin"_s << QString();
}

void EmbeddedServerTest::findsTheServer()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, applicationDir);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir(root.path()).mkpath(applicationDir);
    for (const QString& path : executables + plainFiles) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(path).path()));
        QFile file(root.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (executables.contains(path))
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    const QString result = EmbeddedServer::findProgram(root.filePath(applicationDir));
    QCOMPARE(result, found.isEmpty() ? QString() : QDir::cleanPath(root.filePath(found)));
}

VORNELO_TEST_GUILESS_MAIN(EmbeddedServerTest)
#include "tst_embeddedserver.moc"
