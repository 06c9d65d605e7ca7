// The choice between the self-test and render modes and the application, from the command line alone.
#include "app/LaunchMode.h"
#include "app/WebEngineSandbox.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Feeds literal argument lists to LaunchMode::choose and compares the kind, input path and output
// path it returns, so no process is launched. The program path stands first in each list; a switch
// has to come right after it, spelled exactly, and the lists tried here that break this fall back
// to the application. A slot ending in _data fills a table, and the slot of the same name runs
// once for each row. The sandbox test stands apart: it changes this process's environment and
// depends on the order of its calls.
class LaunchModeTest : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void transcribeTest_data();
    void transcribeTest();
    void readPdf_data();
    void readPdf();
    void renderServer();
    void webPageModes();
    void sandboxIsLeftOffForRootAlone();
};

void LaunchModeTest::webPageModes()
{
    const QString program = u"/usr/bin/vornelo"_s;
    const LaunchMode shot = LaunchMode::choose({program, u"--homepage-screenshot"_s, u"https://a.example"_s});
    QCOMPARE(shot.kind, LaunchMode::Kind::homepageScreenshot);
    QCOMPARE(shot.inputPath, u"https://a.example"_s);
    // Sign-in takes two values by position: the address lands in inputPath and the second value in
    // outputPath, although neither is a file.
    const LaunchMode signIn =
        LaunchMode::choose({program, u"--web-sign-in"_s, u"https://a.example/authorize"_s, u"vornelo"_s});
    QCOMPARE(signIn.kind, LaunchMode::Kind::webSignIn);
    QCOMPARE(signIn.inputPath, u"https://a.example/authorize"_s);
    QCOMPARE(signIn.outputPath, u"vornelo"_s);
    // One value is not enough for the sign-in, which needs both, so this list starts the
    // application.
    QCOMPARE(LaunchMode::choose({program, u"--web-sign-in"_s, u"https://a.example"_s}).kind,
             LaunchMode::Kind::application);
    QCOMPARE(LaunchMode::choose({program, u"--homepage-screenshot"_s}).kind, LaunchMode::Kind::application);

    // Everything but the application and the self-test runs in the web program.
    QVERIFY(shot.isWebMode() && signIn.isWebMode());
    QVERIFY(LaunchMode::choose({program, u"--render-server"_s}).isWebMode());
    QVERIFY(LaunchMode::choose({program, u"--read-pdf"_s, u"x.pdf"_s}).isWebMode());
    QVERIFY(!LaunchMode::choose({program}).isWebMode());
    // The self-test is a mode of its own and still not a web mode, so isWebMode() cannot simply
    // mean "not the application".
    QVERIFY(!LaunchMode::choose({program, u"--transcribe-test"_s, u"x.wav"_s}).isWebMode());
}

void LaunchModeTest::renderServer()
{
    const QString program = u"/usr/bin/vornelo"_s;
    QCOMPARE(LaunchMode::choose({program, u"--render-server"_s}).kind, LaunchMode::Kind::renderServer);
    QCOMPARE(LaunchMode::choose({program, u"--RENDER-SERVER"_s}).kind, LaunchMode::Kind::application);
    // The switch is present but one place too late; an argument before it is enough to start the
    // application.
    QCOMPARE(LaunchMode::choose({program, u"x"_s, u"--render-server"_s}).kind, LaunchMode::Kind::application);
}

void LaunchModeTest::sandboxIsLeftOffForRootAlone()
{
    // An inherited value would make the check after the call for user 1000 fail, so the variable
    // is cleared first.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // The argument is the user id: 1000 is an ordinary user, for whom the call returns false and
    // leaves the environment alone.
    QVERIFY(!WebEngineSandbox::leaveOffForRoot(1000));
    QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    // The expected warning has to be announced before the call that prints it. QTest also fails
    // the test if the message never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         "vornelo: running as root, so the web engine runs without its sandbox");
    QVERIFY(WebEngineSandbox::leaveOffForRoot(0));
    QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
    // Said once only.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    // From here on a warning fails the test. The second call must still return true, but silently,
    // with the variable already set by the first.
    QVERIFY(WebEngineSandbox::leaveOffForRoot(0));
}

void LaunchModeTest::choose_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("renders");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    const QString program = u"/usr/bin/vornelo"_s;
    // Where `renders` is false both paths are expected empty, so a refused switch must not leave
    // its values behind in the result.
    QTest::newRow("no arguments") << QStringList{program} << false << QString() << QString();
    QTest::newRow("render with both paths")
        << QStringList{program, u"--render-invoice"_s, u"in.html"_s, u"out.pdf"_s} << true << u"in.html"_s
        << u"out.pdf"_s;
    QTest::newRow("a further argument is ignored")
        << QStringList{program, u"--render-invoice"_s, u"in.html"_s, u"out.pdf"_s, u"--verbose"_s} << true
        << u"in.html"_s << u"out.pdf"_s;
    // The values are taken by position and not inspected: the second "--render-invoice" is the
    // input path, and "-" the output path.
    QTest::newRow("paths that look like switches are paths")
        << QStringList{program, u"--render-invoice"_s, u"--render-invoice"_s, u"-"_s} << true
        << u"--render-invoice"_s << u"-"_s;
    QTest::newRow("one path only starts the application")
        << QStringList{program, u"--render-invoice"_s, u"in.html"_s} << false << QString() << QString();
    QTest::newRow("the switch in capitals starts the application")
        << QStringList{program, u"--RENDER-INVOICE"_s, u"in.html"_s, u"out.pdf"_s} << false << QString()
        << QString();
    // This list has four entries, as many as a valid render call, so it is the spelling of the
    // switch that rules it out and not the count.
    QTest::newRow("the switch with a value attached starts the application")
        << QStringList{program, u"--render-invoice=in.html"_s, u"out.pdf"_s, u"x"_s} << false << QString()
        << QString();
    // A full switch with two paths does occur here, from the third entry on. A search through the
    // list would find it; only the place after the program counts.
    QTest::newRow("the switch in second place starts the application")
        << QStringList{program, u"in.html"_s, u"--render-invoice"_s, u"in.html"_s, u"out.pdf"_s} << false
        << QString() << QString();
}

void LaunchModeTest::choose()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, renders);
    QFETCH(QString, input);
    QFETCH(QString, output);

    const LaunchMode mode = LaunchMode::choose(arguments);
    // Both sides are booleans, so a row with `renders` false accepts any other kind; the next
    // check then excludes the render server.
    QCOMPARE(mode.kind == LaunchMode::Kind::renderInvoice, renders);
    QVERIFY(mode.kind != LaunchMode::Kind::renderServer);
    QCOMPARE(mode.inputPath, input);
    QCOMPARE(mode.outputPath, output);
}

void LaunchModeTest::transcribeTest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LaunchMode::Kind>("kind");

    const QString program = u"/usr/bin/vornelo"_s;
    QTest::newRow("with a file") << QStringList{program, u"--transcribe-test"_s, u"talk.wav"_s}
                                 << LaunchMode::Kind::transcribeTest;
    // Unlike the render and PDF switches, this one keeps its mode without a value, since the
    // self-test itself has to answer with its usage.
    QTest::newRow("without a file the self-test prints its usage")
        << QStringList{program, u"--transcribe-test"_s} << LaunchMode::Kind::transcribeTest;
    QTest::newRow("in second place starts the application")
        << QStringList{program, u"talk.wav"_s, u"--transcribe-test"_s} << LaunchMode::Kind::application;
    QTest::newRow("in capitals starts the application")
        << QStringList{program, u"--TRANSCRIBE-TEST"_s, u"talk.wav"_s} << LaunchMode::Kind::application;
}

void LaunchModeTest::transcribeTest()
{
    QFETCH(QStringList, arguments);
    QFETCH(LaunchMode::Kind, kind);
    QCOMPARE(LaunchMode::choose(arguments).kind, kind);
}

void LaunchModeTest::readPdf_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("input");
    const QString program = u"/usr/bin/vornelo"_s;
    QTest::newRow("read with a path")
        << QStringList{program, u"--read-pdf"_s, u"/tmp/x.pdf"_s} << true << u"/tmp/x.pdf"_s;
    // Reading needs one path; without it the switch is dropped and the input path stays empty.
    QTest::newRow("no path starts the application")
        << QStringList{program, u"--read-pdf"_s} << false << QString();
    QTest::newRow("the switch in second place starts the application")
        << QStringList{program, u"x.pdf"_s, u"--read-pdf"_s, u"x.pdf"_s} << false << QString();
}

void LaunchModeTest::readPdf()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, reads);
    QFETCH(QString, input);
    const LaunchMode mode = LaunchMode::choose(arguments);
    QCOMPARE(mode.kind == LaunchMode::Kind::readPdf, reads);
    QCOMPARE(mode.inputPath, input);
}

VORNELO_TEST_GUILESS_MAIN(LaunchModeTest)
#include "tst_launchmode.moc"
