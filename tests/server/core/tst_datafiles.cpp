#include "support/HttpTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/stat.h>

// The data file holds every account's password hash and the secret that signs
// every key and token: however the server is started, it keeps the file, its
// write-ahead log and shared memory, and their folder for its user alone,
// and says so when it finds them open to others.
class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptPrivate_data();
    void keptPrivate();
    void secretRenewedWhenTheFileWasOpen_data();
    void secretRenewedWhenTheFileWasOpen();
    void oneServerAtATime_data();
    void oneServerAtATime();
    void lockFileOfALaterServerKept();

private:
    // Runs the server on the data file until it has said where it listens,
    // calls `whileRunning`, and stops it; what it wrote to its error output.
    static QByteArray runServer(const QString& dataFile, const std::function<void()>& whileRunning = {});
};

namespace {

mode_t modeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QStringList dataFilesIn(const QDir& folder)
{
    return folder.entryList({QStringLiteral("server.db*")}, QDir::Files);
}

// Whether the process `pid` holds the file at `path` open.
bool dataFilesHeldOpenBy(qint64 pid, const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries = descriptors.entryList(QDir::Files | QDir::System);
    return !file.isEmpty() && std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return QFileInfo(descriptors.filePath(entry)).symLinkTarget() == file;
    });
}

// Starts a server on the data file that waits `wait` seconds for its lock.
void startDataFilesServer(QProcess& server, const QString& dataFile, const QString& wait)
{
    server.start(qEnvironmentVariable("VORNELO_SERVER"),
                 {QStringLiteral("--data"), dataFile, QStringLiteral("--port"), QStringLiteral("0"),
                  QStringLiteral("--data-file-wait-seconds"), wait});
}

// The first line the server wrote, waiting for it until it ended.
QJsonObject dataFilesServerFirstLine(QProcess& server)
{
    if (!QTest::qWaitFor([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; },
                         60000))
        return {};
    return QJsonDocument::fromJson(server.readLine()).object();
}

} // namespace

void TestDataFiles::initTestCase()
{
    // As a desktop session starts programs: what they create is readable by all.
    ::umask(022);
}

QByteArray TestDataFiles::runServer(const QString& dataFile, const std::function<void()>& whileRunning)
{
    QProcess server;
    server.start(qEnvironmentVariable("VORNELO_SERVER"),
                 {QStringLiteral("--data"), dataFile, QStringLiteral("--port"), QStringLiteral("0")});
    if (!server.waitForStarted(10000))
        return "(not started) " + server.errorString().toUtf8();
    const bool listening = QTest::qWaitFor(
        [&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }, 60000);
    if (listening && server.canReadLine() && whileRunning)
        whileRunning();
    server.terminate();
    server.waitForFinished(10000);
    return server.readAllStandardError();
}

void TestDataFiles::keptPrivate_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("holdsOtherFiles");
    QTest::addColumn<bool>("leftOpenBefore"); // by a start of an earlier release
    QTest::addColumn<int>("expectedFolderMode");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("a new data file in a folder open to others")
        << 0755 << false << false << 0700 << QStringList{QStringLiteral("/data was open to other users")};
    QTest::newRow("files left open to others")
        << 0755 << false << true << 0700
        << QStringList{QStringLiteral("/data/server.db was open to other users"),
                       QStringLiteral("/data was open to other users")};
    QTest::newRow("a folder that holds other files")
        << 0755 << true << true << 0755
        << QStringList{QStringLiteral("/data/server.db was open to other users"),
                       QStringLiteral("/data is open to other users of this machine (0755) but is not")};
    QTest::newRow("a private folder") << 0700 << false << false << 0700 << QStringList{};
}

void TestDataFiles::keptPrivate()
{
    QFETCH(int, folderMode);
    QFETCH(bool, holdsOtherFiles);
    QFETCH(bool, leftOpenBefore);
    QFETCH(int, expectedFolderMode);
    QFETCH(QStringList, said);

    const QTemporaryDir base;
    QVERIFY(base.isValid());
    const QDir folder(base.filePath(QStringLiteral("data")));
    QVERIFY(QDir().mkdir(folder.path()));
    const QString dataFile = folder.filePath(QStringLiteral("server.db"));
    if (holdsOtherFiles) {
        QFile notes(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
    }
    if (leftOpenBefore) {
        runServer(dataFile);
        const QStringList written = dataFilesIn(folder);
        QVERIFY(written.contains(QStringLiteral("server.db")));
        for (const QString& name : written)
            QVERIFY(setMode(folder.filePath(name), 0644));
    }
    QVERIFY(setMode(folder.path(), mode_t(folderMode)));

    QStringList seenWhileRunning;
    const QByteArray errors = runServer(dataFile, [&] {
        const QStringList files = dataFilesIn(folder);
        for (const QString& name : files)
            seenWhileRunning.append(
                QStringLiteral("%1 %2").arg(name).arg(modeOf(folder.filePath(name)), 0, 8));
    });
    QVERIFY2(seenWhileRunning.contains(QStringLiteral("server.db 600")), errors.constData());
    for (const QString& seen : std::as_const(seenWhileRunning))
        QVERIFY2(seen.endsWith(QStringLiteral(" 600")), qPrintable(seen));
    QCOMPARE(int(modeOf(folder.path())), expectedFolderMode);

    const QString text = QString::fromUtf8(errors).replace(base.path(), QString());
    for (const QString& line : said)
        QVERIFY2(text.contains(line), qPrintable(text));
    if (said.isEmpty())
        QVERIFY2(!text.contains(QStringLiteral("open to other users")), qPrintable(text));
}

void TestDataFiles::secretRenewedWhenTheFileWasOpen_data()
{
    QTest::addColumn<bool>("leftOpen");
    QTest::newRow("left open to others by an earlier release") << true;
    QTest::newRow("private") << false;
}

// A secret read from the file while others could read it stays of use once the
// file is private: a token forged with it read the user's rows. The server
// renews it then (sessions sign in again), and keeps it for a private file.
void TestDataFiles::secretRenewedWhenTheFileWasOpen()
{
    QFETCH(bool, leftOpen);
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser user = client.signUp(QStringLiteral("kept@example.com"));
    QVERIFY(!user.token.isEmpty());
    QCOMPARE(client
                 .post(QStringLiteral("projects"), user,
                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Own")}})
                 .status,
             201);
    server.stop();

    const QByteArray copied = ServerDataFile(server.dataFile()).jwtSecret();
    QVERIFY(!copied.isEmpty());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    TestUser forged = user;
    forged.token = QString::fromLatin1(
        signToken(QJsonDocument(QJsonObject{{QStringLiteral("sub"), user.id},
                                            {QStringLiteral("email"), user.email},
                                            {QStringLiteral("role"), QStringLiteral("authenticated")},
                                            {QStringLiteral("aud"), QStringLiteral("authenticated")},
                                            {QStringLiteral("iat"), now},
                                            {QStringLiteral("exp"), now + 3600}})
                      .toJson(QJsonDocument::Compact),
                  copied));
    if (leftOpen) {
        const QDir folder = QFileInfo(server.dataFile()).absoluteDir();
        for (const QString& name : dataFilesIn(folder))
            QVERIFY(setMode(folder.filePath(name), 0644));
    }

    const QString errors = QString::fromUtf8(runServer(server.dataFile()));

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient restarted(server);
    for (const TestUser& holder : {forged, user}) {
        const HttpReply read = restarted.get(QStringLiteral("projects?select=name"), holder);
        QCOMPARE(read.status, leftOpen ? 401 : 200);
        if (!leftOpen)
            QCOMPARE(read.rows().size(), 1);
    }
    // The user signs in again and reads their rows.
    const TestUser again = restarted.signInUser(user.email);
    QVERIFY(!again.token.isEmpty());
    QCOMPARE(restarted.get(QStringLiteral("projects?select=name"), again).rows().size(), 1);
    QCOMPARE(ServerDataFile(server.dataFile()).jwtSecret() == copied, !leftOpen);
    QVERIFY2(errors.contains(QStringLiteral("the secret that signs its tokens was renewed")) == leftOpen,
             qPrintable(errors));
}

void TestDataFiles::oneServerAtATime_data()
{
    QTest::addColumn<int>("firstEndsBy"); // a signal sent while the second waits for it; 0: none
    // Stopped when its application was killed, it keeps the file as long as it stays.
    QTest::newRow("the first stays stopped") << 0;
    // The second takes its place.
    QTest::newRow("the first is killed meanwhile") << int(SIGKILL);
    QTest::newRow("the first ends meanwhile, its lock file removed") << int(SIGTERM);
}

// Two servers on one data file would each hand out sessions and rows the
// other does not know: the second waits a little for the first to end, and
// otherwise says why and leaves the file as it is.
void TestDataFiles::oneServerAtATime()
{
    QFETCH(int, firstEndsBy);
    const bool firstEnds = firstEndsBy != 0;
    TestServer first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    HttpTestClient client(first);
    QVERIFY(!client.signUp(QStringLiteral("first@example.com")).token.isEmpty());
    const pid_t firstPid = pid_t(first.pid());
    QCOMPARE(::kill(firstPid, SIGSTOP), 0);
    const auto resumed = qScopeGuard([firstPid] { ::kill(firstPid, SIGCONT); });
    QFile file(first.dataFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QProcess second;
    QStringList arguments{QStringLiteral("--data"), first.dataFile(), QStringLiteral("--port"),
                          QStringLiteral("0")};
    // Refused all the same after a shorter wait.
    if (!firstEnds)
        arguments += {QStringLiteral("--data-file-wait-seconds"), QStringLiteral("0.5")};
    second.start(qEnvironmentVariable("VORNELO_SERVER"), arguments);
    QVERIFY(second.waitForStarted(10000));
    if (firstEnds) {
        // Once the second waits for the lock.
        const QString lockFile = first.dataFile() + QStringLiteral(".lock");
        QVERIFY(QTest::qWaitFor([&] { return dataFilesHeldOpenBy(second.processId(), lockFile); }, 20000));
        QCOMPARE(::kill(firstPid, firstEndsBy), 0);
        QCOMPARE(::kill(firstPid, SIGCONT), 0);
    }
    QVERIFY(QTest::qWaitFor([&] { return second.canReadLine() || second.state() == QProcess::NotRunning; },
                            60000));
    const QJsonObject said = QJsonDocument::fromJson(second.readLine()).object();
    if (firstEnds) {
        QVERIFY2(said.contains(QStringLiteral("url")), QJsonDocument(said).toJson().constData());
        // It holds the lock file at its place.
        QFile lockFile(first.dataFile() + QStringLiteral(".lock"));
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        QCOMPARE(lockFile.readAll().trimmed().toLongLong(), second.processId());
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        // Ended properly, it leaves nothing beside the data file.
        QVERIFY(!QFileInfo::exists(lockFile.fileName()));
        return;
    }
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 3);
    const QJsonObject refused = said.value(QStringLiteral("refused")).toObject();
    QCOMPARE(refused.value(QStringLiteral("reason")).toString(), QStringLiteral("data_file_in_use"));
    QCOMPARE(refused.value(QStringLiteral("path")).toString(), first.dataFile());
    const QString detail = refused.value(QStringLiteral("detail")).toString();
    QVERIFY2(detail.contains(QStringLiteral("process %1").arg(firstPid)), qPrintable(detail));
    QVERIFY(second.readAllStandardError().contains("vornelo-server: another vornelo-server"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// A server's lock file removed while it runs (a data folder cleared under it)
// lets a second one serve the file; the first, when it ends, leaves the
// second's lock file in place, so that a third is still refused.
void TestDataFiles::lockFileOfALaterServerKept()
{
    TestServer first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    const QString lockFile = first.dataFile() + QStringLiteral(".lock");
    QVERIFY(QFile::remove(lockFile));

    QProcess second;
    startDataFilesServer(second, first.dataFile(), QStringLiteral("0.5"));
    const auto ended = qScopeGuard([&second] {
        second.terminate();
        second.waitForFinished(10000);
    });
    const QJsonObject secondSaid = dataFilesServerFirstLine(second);
    QVERIFY2(secondSaid.contains(QStringLiteral("url")), QJsonDocument(secondSaid).toJson().constData());

    first.stop();
    QFile held(lockFile);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(held.readAll().trimmed().toLongLong(), second.processId());

    QProcess third;
    startDataFilesServer(third, first.dataFile(), QStringLiteral("0.5"));
    const QJsonObject thirdSaid = dataFilesServerFirstLine(third);
    QVERIFY(third.state() == QProcess::NotRunning || third.waitForFinished(10000));
    QCOMPARE(third.exitCode(), 3);
    QCOMPARE(thirdSaid.value(QStringLiteral("refused")).toObject().value(QStringLiteral("reason")).toString(),
             QStringLiteral("data_file_in_use"));
}

VORNELO_TEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
