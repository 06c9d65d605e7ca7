// What the application reads back from its render process, with a stand-in
// shell script playing the render server: whole answers only, within their
// bounds, and the pages that are pictures.
#include "invoices/views/InvoiceRenderProcess.h"
#include "support/Await.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Runs the application's render process client against small shell scripts that take the render
// server's place, so each test decides exactly what comes back. Every test writes a script with
// server(), hands it to the shared InvoiceRenderProcess through setProgram(), then awaits a print
// and compares the result, the files left on disk or the log. A script runs its setup once and its
// answer for each request line it reads. Since the renderer is shared by all tests, each one sets
// its own program before printing, and changes to the idle time, umask or message handler are
// undone by scope guards.
class RenderProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer"); // shell run for each request
        QTest::addColumn<bool>("printed");
        QTest::addColumn<int>("pages");
        const QByteArray pdf = "printf '%%PDF-1.7 stand-in' > \"$pdf\"; ";
        // Only the eight signature bytes of a PNG, with no image behind them: the file looks like
        // a picture at its start but can't be decoded. The row using it still expects a print,
        // with no pages.
        const QByteArray png = "printf '\\211PNG\\r\\n\\032\\n' > \"$pdf.page-1.png\"; ";
        QTest::newRow("printed") << pdf + "echo 'done 0 0'" << true << 0;
        QTest::newRow("failed") << pdf + "echo 'done 1 0'" << false << 0;
        QTest::newRow("more pages than allowed") << pdf + "echo 'done 0 1000'" << false << 0;
        QTest::newRow("no answer word") << pdf + "echo 'ok'" << false << 0;
        QTest::newRow("no PDF file") << QByteArray("echo 'done 0 0'") << false << 0;
        QTest::newRow("a page that is no picture") << pdf + png + "echo 'done 0 1'" << true << 0;
        // $picture is set by the setup that answers() passes to server(), so this row works only
        // with that test.
        QTest::newRow("a drawn page")
            << pdf + "cp \"$picture\" \"$pdf.page-1.png\"; echo 'done 0 1'" << true << 1;
        // The exit ends the script inside its read loop, after the PDF is written but before a
        // "done" line.
        QTest::newRow("ends without answering") << pdf + "exit 0" << false << 0;
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, printed);
        QFETCH(int, pages);
        const QString picture = m_folder.filePath(u"page.png"_s);
        QImage page(40, 56, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(page.save(picture, "PNG"));
        const QString script = server("picture='" + picture.toUtf8() + "'\n", answer);
        QVERIFY(!script.isEmpty());
        InvoiceRenderProcess::shared().setProgram(script);
        const std::optional<InvoicePrint> print =
            awaitTask(InvoiceRenderProcess::shared().print(u"<html></html>"_s, 40, nullptr));
        QCOMPARE(bool(print), printed);
        // A failed print is the expected result in several rows, and there is then no value to
        // look into.
        if (!print)
            return;
        QCOMPARE(print->pdf, QByteArray("%PDF-1.7 stand-in"));
        QCOMPARE(print->pages.size(), pages);
        if (pages > 0)
            QCOMPARE(print->pages.first().size(), QSize(40, 56));
    }

    // The invoice's HTML waits for the render process in a print folder of
    // this user alone, whatever the umask, and is gone after the print.
    void printFolderIsPrivate()
    {
        // Under 022 a plain mkdir gives 755 and a plain new file 644, so the 700 and 600 expected
        // below can't come from the umask.
        const mode_t earlier = ::umask(022);
        const auto restore = qScopeGuard([earlier] { ::umask(earlier); });
        const QString record = m_folder.filePath(u"modes.txt"_s);
        // The modes are taken while the request is being answered, as the folder is gone
        // afterwards. The record lies in the test's own folder and so outlives the print.
        const QString script =
            server({}, "stat -c '%a %n' \"$(dirname \"$html\")\" \"$html\" > '" + record.toUtf8() +
                           "'; printf '%%PDF-1.7 stand-in' > \"$pdf\"; echo 'done 0 0'");
        QVERIFY(!script.isEmpty());
        InvoiceRenderProcess::shared().setProgram(script);
        QVERIFY(awaitTask(InvoiceRenderProcess::shared().print(u"<html>client</html>"_s, 0, nullptr)));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).trimmed().split(u'\n');
        QCOMPARE(lines.size(), 2);
        // Takes everything after the first space, so a path that itself holds spaces stays whole.
        const QString folder = lines[0].section(u' ', 1);
        QCOMPARE(lines[0].section(u' ', 0, 0), u"700"_s);
        QCOMPARE(lines[1].section(u' ', 0, 0), u"600"_s);
        QVERIFY2(QFileInfo(folder).fileName().startsWith(u"vornelo-print-"_s), qPrintable(folder));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The idle time ends a process that waits for work, never one that prints.
    void aPrintOutlastingTheIdleTimeIsKept()
    {
        InvoiceRenderProcess& renderer = InvoiceRenderProcess::shared();
        const QString script = server({}, "sleep 1; printf '%%PDF-1.7 stand-in' > \"$pdf\"; echo 'done 0 0'");
        QVERIFY(!script.isEmpty());
        renderer.setProgram(script);
        // The script sleeps a full second per request, five times this idle time, so the limit
        // passes while the print is still under way.
        renderer.setIdleEnd(200ms);
        const auto restore = qScopeGuard([&renderer] { renderer.setIdleEnd(InvoiceRenderProcess::idleEnd); });
        renderer.prepare();
        const std::optional<InvoicePrint> print = awaitTask(renderer.print(u"<html></html>"_s, 0, nullptr));
        QVERIFY(print);
        QCOMPARE(print->pdf, QByteArray("%PDF-1.7 stand-in"));
    }

    void errorOutputGoesToTheLog_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QStringList>("logged");
        const QString note = u"vornelo: running as root, so the web engine runs without its sandbox"_s;
        QTest::newRow("the note of a root user") << "echo '" + note.toUtf8() + "' >&2\n" << QStringList{note};
        // More lines than are logged, then one long line without an end.
        QStringList flood;
        // The script writes 1000 numbered lines, but just the first maxErrorLines are expected,
        // followed by a single notice. The million bytes after them must add nothing to the log.
        // Setup runs before the read loop, so the print is answered only once all this output has
        // been taken in.
        for (int line = 0; line < InvoiceRenderProcess::maxErrorLines; ++line)
            flood.append(u"line %1"_s.arg(line));
        flood.append(u"further error output of the render process left out"_s);
        QTest::newRow("a flood")
            << QByteArray("i=0; while [ $i -lt 1000 ]; do echo \"line $i\" >&2; i=$((i+1)); done; "
                          "head -c 1000000 /dev/zero | tr '\\0' x >&2\n")
            << flood;
        // Written in two pieces with a pause between: the rest of a line cut short is dropped.
        QTest::newRow("one long line") << QByteArray("head -c 3000 /dev/zero | tr '\\0' x >&2; sleep 0.2; "
                                                     "head -c 3000 /dev/zero | tr '\\0' x >&2; echo >&2\n")
                                       << QStringList{QString(InvoiceRenderProcess::maxErrorLineBytes, u'x')};
    }

    // The render process's notes reach the program's log, within bounds, and its prints go on.
    void errorOutputGoesToTheLog()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QStringList, logged);
        // Static because a message handler is a plain function pointer and its lambda can't
        // capture. The list outlasts a data row, hence the clear() below.
        static QStringList seen;
        static QtMessageHandler earlier = nullptr;
        seen.clear();
        earlier = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (context.category && QByteArrayView(context.category) == "com.ostrivagen.vornelo.render")
                    seen.append(message);
                else
                    earlier(type, context, message);
            });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(earlier); });
        InvoiceRenderProcess& renderer = InvoiceRenderProcess::shared();
        const QString script = server(setup, "printf '%%PDF-1.7 stand-in' > \"$pdf\"; echo 'done 0 0'");
        QVERIFY(!script.isEmpty());
        renderer.setProgram(script);
        QVERIFY(awaitTask(renderer.print(u"<html></html>"_s, 0, nullptr)));
        // Error output and the answer arrive on separate streams, so the last lines may be logged
        // after the print has finished. This retries while events are processed.
        QTRY_COMPARE(seen, logged);
    }

private:
    // A stand-in render server: `setup`, then `answer` run for each request.
    QString server(const QByteArray& setup, const QByteArray& answer)
    {
        // Each call gets a new file name, server-1.sh and then server-2.sh, so a script handed to
        // the renderer earlier is never overwritten.
        const QString script = m_folder.filePath(u"server-%1.sh"_s.arg(++m_made));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // A request is one line of three fields parted by tabs. With tab as the sole separator,
        // spaces in a path stay in their field, and -r keeps backslashes as they are.
        file.write("#!/bin/sh\n" + setup + "while IFS=\"$(printf '\\t')\" read -r html pdf width; do " +
                   answer + "; done\n");
        // Closing flushes buffered data, so a failed write shows up in the error checked next.
        // Linux also refuses to execute a file still open for writing.
        file.close();
        if (file.error() != QFileDevice::NoError ||
            !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return {};
        return script;
    }

    QTemporaryDir m_folder;
    int m_made = 0;
};

namespace {

int renderProcessTestMain(int argc, char** argv)
{
    // Created before the test object and destroyed after it, so the application object exists for
    // the whole run.
    QGuiApplication app(argc, argv);
    RenderProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(RenderProcessTest, renderProcessTestMain)

#include "tst_renderprocess.moc"
