// The web program's answers as the application reads them: whole frames only,
// within their bounds and time; a stand-in shell script plays the program.
#include "accounts/WebSignInProcess.h"
#include "platform/webprogram/WebProgram.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;

// Checks three steps of the exchange with the program apart from each other: taking a framed
// answer to pieces, running a program under limits, and turning a sign-in answer into an address
// or an error. The frame and sign-in tests work on bytes alone. The run tests have standIn write a
// shell script into the shared temporary folder and hand its path to WebProgram::setPath. That
// path outlives a test, so cleanup empties it after each one, and the test of the default path
// relies on this.
class WebProgramTest : public QObject
{
    Q_OBJECT

private slots:
    // When this fails, Qt Test skips the remaining test functions, which need the folder for their
    // scripts and the pid file.
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void cleanup() { WebProgram::setPath(QString()); }

    void frames_data()
    {
        // A frame is a decimal length, a newline, then exactly that many bytes: "5\nhello" gives
        // "hello".
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("whole") << QByteArray("5\nhello") << true << QByteArray("hello");
        QTest::newRow("empty payload") << QByteArray("0\n") << true << QByteArray();
        // The head promises 6 bytes and 5 follow; in the next row it promises 4, and the extra
        // byte spoils the whole frame instead of being cut off.
        QTest::newRow("short") << QByteArray("6\nhello") << false << QByteArray();
        QTest::newRow("long") << QByteArray("4\nhello") << false << QByteArray();
        QTest::newRow("no head") << QByteArray("hello") << false << QByteArray();
        QTest::newRow("signed") << QByteArray("-5\nhello") << false << QByteArray();
        QTest::newRow("spaced") << QByteArray(" 5\nhello") << false << QByteArray();
        // The number still reads as 5 and five bytes follow, so only the length of the head can
        // refuse this one.
        QTest::newRow("too many digits")
            << QByteArray("00000000000000000005\nhello") << false << QByteArray();
        QTest::newRow("nothing") << QByteArray() << false << QByteArray();
    }

    void frames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QFETCH(QByteArray, payload);
        const std::optional<QByteArray> read = WebProgram::unframe(bytes);
        QCOMPARE(bool(read), whole);
        if (whole)
            QCOMPARE(*read, payload);
        // Broken rows come here too, with an empty payload: framing nothing must read back as an
        // empty value, not as no value.
        QCOMPARE(WebProgram::unframe(WebProgram::frame(payload)), std::optional(payload));
    }

    void theProgramLiesBesideThisOne()
    {
        QCOMPARE(WebProgram::path(), QCoreApplication::applicationDirPath() + u"/vornelo-web"_s);
    }

    void runs_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("answered");
        // The doubled backslash leaves \n for the shell's printf, which writes the newline after
        // the length.
        QTest::newRow("answer") << QByteArray("printf '2\\nok'") << true;
        // The frame is whole, but the exit code 1 makes the answer void.
        QTest::newRow("failed") << QByteArray("printf '2\\nok'; exit 1") << false;
        QTest::newRow("half a frame") << QByteArray("printf '9\\nok'") << false;
        QTest::newRow("over the bound") << QByteArray("head -c 5000 /dev/zero") << false;
        QTest::newRow("hangs") << QByteArray("sleep 30") << false;
    }

    void runs()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, answered);
        WebProgram::setPath(standIn(script));
        // The rows are measured against these limits: 5000 bytes exceed 1024, and a sleep of 30
        // seconds exceeds two.
        const WebProgram::Limits limits{1024, std::chrono::milliseconds(2000)};
        const std::optional<QByteArray> answer = awaitTask(WebProgram::run({u"--mode"_s}, limits));
        QCOMPARE(bool(answer), answered);
        if (answered)
            QCOMPARE(*answer, QByteArray("ok"));
    }

    void missingProgramGivesNoAnswer()
    {
        // Scripts made by standIn are called web-1, web-2 and so on, so nothing in the folder has
        // this name.
        WebProgram::setPath(m_folder.filePath(u"none"_s));
        QVERIFY(!awaitTask(WebProgram::run({}, WebProgram::Limits{})));
    }

    // The program runs no longer than the context it was run for.
    void contextGoneStopsTheProgram()
    {
        const QString pidFile = m_folder.filePath(u"pid"_s);
        // The shell writes its own pid, and exec then puts sleep in its place under the same pid.
        // Without exec, sleep would be a child with a pid the test does not know.
        WebProgram::setPath(standIn("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 60"));
        auto context = std::make_unique<QObject>();
        bool ended = false;
        // Starts with a value, so that the empty answer checked at the end can only come from the
        // continuation.
        std::optional<QByteArray> answer = QByteArray("none yet");
        QCoro::Task<> running = WebProgram::run({u"--mode"_s}, WebProgram::Limits{}, context.get())
                                    .then([&](std::optional<QByteArray> given) {
                                        answer = given;
                                        ended = true;
                                    });
        const auto writtenPid = [&pidFile] {
            QFile written(pidFile);
            return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        };
        // The file exists before the pid is in it; the newline that echo writes last shows that
        // the number is complete.
        QTRY_VERIFY(writtenPid().endsWith('\n'));
        const pid_t pid = writtenPid().trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only asks whether the process exists.
        QCOMPARE(::kill(pid, 0), 0);

        context.reset();
        QTRY_VERIFY(ended);
        QVERIFY(!answer);
        // A process that has ended but was not waited for would still be found, so this asks for
        // it to be reaped as well.
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    void signInAnswers_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("answer");
        QTest::addColumn<int>("error"); // -1: the callback comes back
        const int cancelled = int(OAuthSignInError::Kind::cancelled);
        const int cannotStart = int(OAuthSignInError::Kind::cannotStart);
        QTest::newRow("callback") << std::optional(QByteArray("callback vornelo://auth-callback?code=abc"))
                                  << -1;
        QTest::newRow("cancelled") << std::optional(QByteArray("cancelled")) << cancelled;
        QTest::newRow("cannot start") << std::optional(QByteArray("cannot-start")) << cannotStart;
        QTest::newRow("no answer") << std::optional<QByteArray>() << cannotStart;
        // The word in front is right, but the address does not have the scheme that callbackOf is
        // given.
        QTest::newRow("other scheme")
            << std::optional(QByteArray("callback https://evil.example/?code=abc")) << cannotStart;
        QTest::newRow("garbage") << std::optional(QByteArray("callbackvornelo://x")) << cannotStart;
    }

    void signInAnswers()
    {
        QFETCH(std::optional<QByteArray>, answer);
        QFETCH(int, error);
        try {
            const QUrl callback = WebSignInProcess::callbackOf(answer, u"vornelo"_s);
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            QCOMPARE(error, -1);
            QCOMPARE(callback, QUrl(u"vornelo://auth-callback?code=abc"_s));
        } catch (const OAuthSignInError& thrown) {
            QCOMPARE(int(thrown.kind()), error);
        }
    }

private:
    QString standIn(const QByteArray& script)
    {
        // The counter gives each script a file of its own, so a later one never overwrites an
        // earlier one.
        const QString path = m_folder.filePath(u"web-%1"_s.arg(++m_made));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + script + '\n');
        // Closing writes out the buffered text before anything runs the script.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir m_folder;
    int m_made = 0;
};

VORNELO_TEST_GUILESS_MAIN(WebProgramTest)
#include "tst_webprogram.moc"
