// The folders that prints keep their files in: this user's alone whatever
// the umask, gone after the print, and the ones a killed process left behind
// cleared at the render process's next start, in a temporary folder of the
// test's own.
#include "invoices/PrintFolder.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Uses lstat, so a link would be described itself and not what it points to. The mask keeps the
// permission bits with the set-id and sticky ones, and a path that can't be read gives 0, which
// matches neither 0700 nor 0600.
mode_t printFolderMode(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder left as a killed print leaves it: named like one, holding the invoice, held by no process.
QString printFolderLeftover(const QDir& temporary, const QString& name)
{
    // mkdir also fails when the folder is already there, so a name can be used once in a temporary
    // folder. Callers check for the empty result before they go on.
    if (!temporary.mkdir(name))
        return {};
    QFile file(temporary.filePath(name + u"/invoice.html"_s));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<p>client</p>");
    return temporary.filePath(name);
}

} // namespace

// Every case works in m_temporary, which stands in for the system's temporary folder through
// TMPDIR. Since cleanup() empties it between cases, clearLeftovers() can be held to an exact
// count.
class PrintFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_temporary.isValid());
        // Set in the process's environment, so a child process such as the render server inherits
        // it too. The comparison below ends the run before any clearing if the redirection did not
        // take hold.
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        QCOMPARE(QDir::tempPath(), m_temporary.path());
    }

    // Qt Test calls this after each data row as well, so the rows of clearsOnlyLeftovers can reuse
    // one folder name.
    void cleanup()
    {
        // Each case starts from an empty temporary folder.
        for (const QFileInfo& entry :
             QDir(m_temporary.path())
                 .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            // isDir() follows links, so the second condition sends a link to QFile::remove, which
            // removes the link and leaves its target to its own entry.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    void isPrivateWhateverTheUmask()
    {
        // A umask of 0 takes no bits away, so the modes read below are those PrintFolder asks for.
        // The umask belongs to the whole process, and a failing check returns early, hence the
        // guard.
        const mode_t earlier = ::umask(0);
        const auto restore = qScopeGuard([earlier] { ::umask(earlier); });
        QString path;
        {
            // The inner scope ends the folder's life before the last check, which needs the path
            // copied out.
            const PrintFolder folder;
            QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
            path = folder.path();
            QVERIFY(QFileInfo(path).fileName().startsWith(PrintFolder::namePrefix()));
            QCOMPARE(QFileInfo(path).absolutePath(), m_temporary.path());
            // write() returns the error's text, so an empty string means success.
            QCOMPARE(folder.write(u"invoice.html"_s, "<p>client</p>"), QString());
            QCOMPARE(printFolderMode(path), mode_t(0700));
            QCOMPARE(printFolderMode(folder.filePath(u"invoice.html"_s)), mode_t(0600));
            // A file is never written over.
            QVERIFY(!folder.write(u"invoice.html"_s, "other").isEmpty());
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void clearsOnlyLeftovers_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("left by a killed print") << u"leftover"_s << true;
        QTest::newRow("of a print under way") << u"held"_s << false;
        QTest::newRow("a link to a folder") << u"link"_s << false;
        QTest::newRow("a file of that name") << u"file"_s << false;
        QTest::newRow("a folder of another name") << u"other name"_s << false;
        QTest::newRow("another user's") << u"other user"_s << false;
        QTest::newRow("left by a killed print, beside another user's lock") << u"planted lock"_s << true;
    }

    void clearsOnlyLeftovers()
    {
        QFETCH(QString, shape);
        QFETCH(bool, cleared);
        const QDir temporary(m_temporary.path());
        const QString name = PrintFolder::namePrefix() + u"case01"_s;
        QString path = temporary.filePath(name);
        QString kept; // what must stay whatever happens to `path`
        // Declared out here so that the print is still under way when clearLeftovers() runs.
        std::unique_ptr<PrintFolder> held;
        if (shape == u"leftover"_s) {
            QVERIFY(!printFolderLeftover(temporary, name).isEmpty());
        } else if (shape == u"held"_s) {
            held = std::make_unique<PrintFolder>();
            QVERIFY(held->isValid());
            QCOMPARE(held->write(u"invoice.html"_s, "<p>client</p>"), QString());
            // PrintFolder chooses its own name, so the path made from `name` does not apply in
            // this row.
            path = held->path();
        } else if (shape == u"link"_s) {
            // The link bears the print prefix and its target does not. Checking the invoice inside
            // the target shows that clearing did not reach through the link.
            const QString target = printFolderLeftover(temporary, u"target"_s);
            QVERIFY(!target.isEmpty());
            QVERIFY(QFile::link(target, path));
            kept = target + u"/invoice.html"_s;
        } else if (shape == u"file"_s) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (shape == u"other name"_s) {
            path = printFolderLeftover(temporary, u"vornelo-other-case01"_s);
            QVERIFY(!path.isEmpty());
        } else if (shape == u"planted lock"_s) {
            if (geteuid() != 0)
                QSKIP("only the superuser can give a file to another user");
            QVERIFY(!printFolderLeftover(temporary, name).isEmpty());
            // The lock's name is the prefix, the effective user's number and ".lock". Owned by
            // another user, it must not keep this user's leftover from being cleared.
            const QString lock =
                temporary.filePath(PrintFolder::namePrefix() + QString::number(geteuid()) + u".lock"_s);
            QFile planted(lock);
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.close();
            constexpr uid_t nobody = 65534;
            QCOMPARE(::chown(QFile::encodeName(lock).constData(), nobody, nobody), 0);
        } else if (shape == u"other user"_s) {
            if (geteuid() != 0)
                QSKIP("only the superuser can give a folder to another user");
            QVERIFY(!printFolderLeftover(temporary, name).isEmpty());
            constexpr uid_t nobody = 65534;
            // Only the folder changes owner; its name and contents stay those of the row that is
            // cleared.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        }

        QCOMPARE(PrintFolder::clearLeftovers(), cleared ? 1 : 0);
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // asked as well.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !cleared);
        if (!kept.isEmpty())
            QVERIFY(QFileInfo::exists(kept));
        if (held) {
            QVERIFY(QFileInfo::exists(held->filePath(u"invoice.html"_s)));
            // Copied first, because the folder object is gone after the reset.
            const QString heldPath = held->path();
            held.reset();
            QVERIFY(!QFileInfo::exists(heldPath));
        }
    }

    // Prints in several temporary folders share one lock file, and clearing
    // removes those that earlier versions left, one for each temporary
    // folder, unless one is held; other files stay.
    void oneLockFileForEveryTemporaryFolder()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QVERIFY(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Later cases need TMPDIR back on m_temporary: the folders made below are removed when
        // this function returns.
        const auto restore = qScopeGuard([this] {
            qunsetenv("XDG_RUNTIME_DIR");
            qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        });
        const QDir locks(runtime.path());
        const auto plant = [&locks](const QString& name) {
            QFile file(locks.filePath(name));
            return file.open(QIODevice::WriteOnly);
        };
        QVERIFY(plant(u"vornelo-print-0123456789abcdef.lock"_s));
        QVERIFY(plant(u"vornelo-print-fedcba9876543210.lock"_s));
        QVERIFY(plant(u"vornelo-print-notes.lock"_s));
        // A flock belongs to the open file, not to the process, so this descriptor conflicts with
        // any other opening of the file, even within this test. Closing it lets the lock go.
        const int held =
            ::open(QFile::encodeName(locks.filePath(u"vornelo-print-fedcba9876543210.lock"_s)).constData(),
                   O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

        std::vector<std::unique_ptr<QTemporaryDir>> temporaries;
        for (int index = 0; index < 3; ++index) {
            temporaries.push_back(std::make_unique<QTemporaryDir>(m_temporary.filePath(u"tmp-XXXXXX"_s)));
            QVERIFY(temporaries.back()->isValid());
            qputenv("TMPDIR", QFile::encodeName(temporaries.back()->path()));
            {
                // This print ends before the clearing, so the one leftover planted next is all
                // that each round counts.
                const PrintFolder folder;
                QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
            }
            QVERIFY(
                !printFolderLeftover(QDir(temporaries.back()->path()), PrintFolder::namePrefix() + u"old"_s)
                     .isEmpty());
            QCOMPARE(PrintFolder::clearLeftovers(), 1);
        }
        // Of the two locks with 16 hexadecimal digits, the free one is gone and the held one
        // stays; "notes" is no such name. The three rounds together added just one file, which
        // sorts last because "-" comes before ".".
        QCOMPARE(locks.entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{u"vornelo-print-fedcba9876543210.lock"_s, u"vornelo-print-notes.lock"_s,
                              u"vornelo-print.lock"_s}));
    }

    // The render process clears the leftovers when it starts, before its first print.
    void renderProcessStartClearsLeftovers()
    {
        const QString leftover =
            printFolderLeftover(QDir(m_temporary.path()), PrintFolder::namePrefix() + u"killed"_s);
        QVERIFY(!leftover.isEmpty());
        // Held by this process while another does the clearing, so the lock has to work between
        // processes.
        const PrintFolder underWay;
        QVERIFY(underWay.isValid());
        QProcess server;
        server.start(qEnvironmentVariable("VORNELO_WEB"), {u"--render-server"_s});
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        // Closing its input asks the server to end; it is killed if it still runs after 60
        // seconds.
        const auto end = qScopeGuard([&server] {
            server.closeWriteChannel();
            if (!server.waitForFinished(60000))
                server.kill();
        });
        // No print is requested, so the start alone must remove the leftover. It happens in the
        // other process, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(leftover), 60000);
        QVERIFY(QFileInfo::exists(underWay.path()));
    }

private:
    QTemporaryDir m_temporary;
};

VORNELO_TEST_GUILESS_MAIN(PrintFolderTest)

#include "tst_printfolder.moc"
