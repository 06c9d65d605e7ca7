// The vornelo program's render mode, run as a process: the PDF it writes,
// the line on standard error and the exit code.
#include "support/TestMain.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the program that VORNELO_APP names as a child process and judges it from outside: by its
// exit code, its standard error and the PDF, read back with QPdfDocument. The HTML and the results
// live in a temporary folder that each printing test makes for itself. The rows of render() pick
// with this enum where the output path points, while the generated invoices go through
// renderModeRun. The last test keeps a single process open and exchanges lines with it.
enum class Output { plain, relative, existingFile, missingFolder, folder };

// Several tests share this page. They look for its heading in the PDF text, and one row of
// render_data damages the word "Design", so both have to stay in it.
const QByteArray invoiceHtml = "<html><body style=\"margin:0\"><h1>Invoice 2026-007</h1>"
                               "<p>Design work, 12 h</p></body></html>";

// An invoice of `rows` table rows, about 120 bytes each, after a logo of
// `logoBytes` of noise as a PNG data address (none when 0), 200 pixels square,
// and a comment of `padding` bytes.
QByteArray renderModeInvoice(int rows, int logoBytes, int padding)
{
    QByteArray html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><style>body{margin:0;font:12px/1.4 "
        "sans-serif}table{width:100%;border-collapse:collapse}td{padding:10px 0;border-bottom:1px "
        "solid #ddd}</style></head><body><h1>Invoice 2026-900</h1>";
    if (logoBytes > 0) {
        // Noise does not compress: three bytes a pixel.
        const int side = int(std::sqrt(logoBytes / 3.0));
        // For 1,200,000 bytes the side is the root of 400,000, cut to 632 pixels, which gives 632
        // x 632 x 3 = 1,198,272 bytes of noise.
        QImage noise(side, side, QImage::Format_RGB888);
        // The fixed seed gives the same noise, and so the same document, on every run.
        QRandomGenerator random(7);
        // Each line is filled in 32-bit words: 632 * 3 / 4 = 474 words, exactly its 1896 bytes.
        // For other sides the division rounds down, so the fill stays within the line.
        for (int y = 0; y < side; ++y)
            random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), side * 3 / 4);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        html += "<img style=\"width:200px;height:200px;display:block\" src=\"data:image/png;base64," +
                png.toBase64() + "\" alt=\"\">";
    }
    // The padding sits in an HTML comment: it makes the document larger without adding anything to
    // print.
    html += "<!--" + QByteArray(padding, ' ') + "--><table><tbody>";
    // Numbers are padded to five digits, so row 1 reads "Task 00001 & review" and costs $121.00.
    // The tests search the PDF for that text, with the entity read back as a plain ampersand.
    for (int row = 1; row <= rows; ++row)
        html += QStringLiteral(
                    "<tr>\n  <td class=\"desc\">Task %1 &amp; review</td>\n  <td class=\"qty\">1.5</td>\n"
                    "  <td class=\"amt\">$%2.00</td>\n</tr>")
                    .arg(row, 5, 10, QLatin1Char('0'))
                    .arg(120 + row)
                    .toUtf8();
    return html + "</tbody></table><p>Total due</p></body></html>";
}

// An invoice of `rows` rows in the application's own two-line row markup:
// the task, and under it its rate, the same on every row.
QByteArray renderModeTwoLineInvoice(int rows)
{
    QByteArray html = "<!doctype html><html><head><meta charset=\"utf-8\"><style>body{margin:0;padding:40px;"
                      "font:12px/1.4 sans-serif}table{width:100%;border-collapse:collapse}td{padding:10px 0;"
                      "border-bottom:1px solid #ddd}.line-sub{font-size:10px;color:#888;margin-top:3px}"
                      ".qty,.amt{text-align:right}</style></head><body><h1>Invoice 2026-902</h1><table>"
                      "<thead><tr><th>Description</th><th>Qty</th><th>Amount</th></tr></thead><tbody>";
    // The rate must be the only text containing "70,00", because the test counts it on each page;
    // the amount of 105,00 does not match.
    for (int row = 1; row <= rows; ++row)
        html +=
            QStringLiteral("<tr>\n  <td class='desc'>\n    Task %1 &amp; review\n    <div "
                           "class='line-sub'>€ 70,00 / uur</div>\n  </td>\n  <td class='qty'>1.5 uur</td>\n"
                           "  <td class='amt'>€ 105,00</td>\n</tr>")
                .arg(row, 5, 10, QLatin1Char('0'))
                .toUtf8();
    // The subtotal is fixed text that fits 300 rows of 105,00. It does not follow `rows`, and it
    // does not contain "70,00" either.
    return html + "</tbody><tfoot><tr class='sum'><td colspan='2'>Subtotaal</td><td class='amt'>€ 31.500,00"
                  "</td></tr></tfoot></table><p>Total due</p></body></html>";
}

// Runs the render mode on `html` written to a file in `folder`, printing to
// "invoice.pdf" there: the exit code (-1 when it did not end normally in
// time) and standard error.
std::pair<int, QString> renderModeRun(const QString& program, const QTemporaryDir& folder,
                                      const QByteArray& html)
{
    const QString inputPath = folder.filePath(u"invoice.html"_s);
    QFile file(inputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size())
        return {-1, u"cannot write the input"_s};
    // Closing writes out what is still buffered; the child process could otherwise read a cut-off
    // document.
    file.close();
    QProcess process;
    process.start(program, QStringList{u"--render-invoice"_s, inputPath, folder.filePath(u"invoice.pdf"_s)});
    // Waits up to ten minutes. A timeout, a failed start and a crash all give -1, which callers
    // can tell from the program's own exit code 1.
    const bool ended = process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class RenderModeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void render_data();
    void render();
    void printsLargeInvoices_data();
    void printsLargeInvoices();
    void printsTwoLineRowsWhole();
    void unprintableInvoiceFails();
    void rootRendersWithoutTheSandbox();
    void serverPrintsEachRequestInTurn();

private:
    QString m_program;
};

// When this slot fails QTest runs none of the tests, so they can rely on m_program naming an
// executable file.
void RenderModeTest::initTestCase()
{
    m_program = qEnvironmentVariable("VORNELO_APP");
    QVERIFY2(QFileInfo(m_program).isExecutable(), "VORNELO_APP names no program");
}

void RenderModeTest::render_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("inputExists");
    QTest::addColumn<Output>("output");
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("shownText");

    QTest::newRow("invoice") << invoiceHtml << true << Output::plain << QStringList() << 0
                             << u"Invoice 2026-007"_s;
    QTest::newRow("a further argument is ignored")
        << invoiceHtml << true << Output::plain << QStringList{u"--verbose"_s} << 0 << u"Invoice 2026-007"_s;
    QTest::newRow("relative output in the working folder")
        << invoiceHtml << true << Output::relative << QStringList() << 0 << u"Invoice 2026-007"_s;
    QTest::newRow("an existing file is replaced")
        << invoiceHtml << true << Output::existingFile << QStringList() << 0 << u"Invoice 2026-007"_s;
    // An empty `shownText` does not mean "no check": render() then requires that the word
    // "Invoice" is absent from the page.
    QTest::newRow("missing input renders an empty page")
        << QByteArray() << false << Output::plain << QStringList() << 0 << QString();
    // The bytes FF and FE never occur in UTF-8. The heading itself is intact, so its absence shows
    // that the whole input is dropped and not just the damaged word.
    QTest::newRow("input that is not UTF-8 renders an empty page")
        << QByteArray(invoiceHtml).replace("Design", "D\xff\xfesign") << true << Output::plain
        << QStringList() << 0 << QString();
    // The mode does not create missing folders; the document is printed, but writing it fails with
    // exit code 1.
    QTest::newRow("output folder missing")
        << invoiceHtml << true << Output::missingFolder << QStringList() << 1 << QString();
    QTest::newRow("output is a folder")
        << invoiceHtml << true << Output::folder << QStringList() << 1 << QString();
}

void RenderModeTest::render()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, inputExists);
    QFETCH(Output, output);
    QFETCH(QStringList, extraArguments);
    QFETCH(int, exitCode);
    QFETCH(QString, shownText);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString inputPath = folder.filePath(u"invoice.html"_s);
    // The file object ends with this block, which closes it and writes it out before the process
    // starts.
    if (inputExists) {
        QFile file(inputPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(input);
    }
    QString outputArgument = folder.filePath(u"invoice.pdf"_s);
    // The argument is what the program is given, the file is where the test looks. They differ
    // only for the relative path.
    QString outputFile = outputArgument;
    switch (output) {
    case Output::plain:
        break;
    case Output::relative:
        outputArgument = u"relative.pdf"_s;
        outputFile = folder.filePath(outputArgument);
        break;
    case Output::existingFile: {
        QFile existing(outputFile);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // The old content is long on purpose: if the new PDF is shorter and the file were not
        // truncated, the leftover bytes would break the size comparison below.
        existing.write(QByteArray(200000, 'x'));
        break;
    }
    case Output::missingFolder:
        outputArgument = outputFile = folder.filePath(u"no such folder/invoice.pdf"_s);
        break;
    case Output::folder:
        outputArgument = outputFile = folder.path();
        break;
    }

    QProcess process;
    // The relative output path is resolved against this folder, so "relative.pdf" must appear
    // here.
    process.setWorkingDirectory(folder.path());
    process.start(m_program, QStringList{u"--render-invoice"_s, inputPath, outputArgument} + extraArguments);
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(errors));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());

    // With the multiline option the pattern has to fill one line, not all of standard error, so
    // the web engine may print other lines around it.
    const QRegularExpressionMatch line =
        QRegularExpression(u"^render-invoice bytes=(\\d+)$"_s, QRegularExpression::MultilineOption)
            .match(errors);
    QVERIFY2(line.hasMatch(), qPrintable(errors));
    const qint64 bytes = line.captured(1).toLongLong();
    // Every case here makes a PDF; the failures are failures to write it.
    QVERIFY(bytes > 0);
    if (exitCode != 0) {
        QVERIFY2(
            errors.contains(u"render-invoice: cannot write "_s + QDir::toNativeSeparators(outputArgument)),
            qPrintable(errors));
        // Asks for a file rather than for existence, because in the folder case the path does
        // exist, as a directory.
        QVERIFY(!QFileInfo(outputFile).isFile());
        return;
    }
    QFile written(outputFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray pdf = written.readAll();
    QCOMPARE(pdf.size(), bytes);
    QVERIFY(pdf.startsWith("%PDF-"));
    written.close();

    QPdfDocument document;
    QCOMPARE(document.load(outputFile), QPdfDocument::Error::None);
    // The empty page counts too: missing or unreadable input still gives a PDF of exactly one
    // page.
    QCOMPARE(document.pageCount(), 1);
    const QString text = document.getAllText(0).text();
    if (shownText.isEmpty())
        QVERIFY2(!text.contains(u"Invoice"_s), qPrintable(text));
    else
        QVERIFY2(text.contains(shownText), qPrintable(text));
}

// Documents beyond what an inline document can carry, and thousands of rows:
// every row is printed, on as many pages as it takes.
void RenderModeTest::printsLargeInvoices_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("logoBytes");
    QTest::addColumn<int>("padding");
    QTest::addColumn<qint64>("minimumSize");
    // 300 rows of about 116 bytes, 900,000 of padding and the noise in base64, a third larger at
    // about 1,598,000 bytes, come to some 2,533,000, just above the minimum.
    QTest::newRow("logo of 1.6 MB in 2.5 MB") << 300 << 1200 * 1000 << 900 * 1000 << qint64(2500 * 1000);
    // 8533 rows of at least 116 bytes make 989,828 bytes, above the minimum of 950,000.
    QTest::newRow("1 MB of rows") << 8533 << 0 << 0 << qint64(950 * 1000);
}

void RenderModeTest::printsLargeInvoices()
{
    QFETCH(int, rows);
    QFETCH(int, logoBytes);
    QFETCH(int, padding);
    QFETCH(qint64, minimumSize);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray html = renderModeInvoice(rows, logoBytes, padding);
    // Guards the test itself: a generator that came to produce smaller documents would no longer
    // exercise the large sizes.
    QVERIFY(html.size() >= minimumSize);
    const auto [exitCode, errors] = renderModeRun(m_program, folder, html);
    QVERIFY2(exitCode == 0, qPrintable(errors));
    const QString outputPath = folder.filePath(u"invoice.pdf"_s);

    QPdfDocument document;
    QCOMPARE(document.load(outputPath), QPdfDocument::Error::None);
    QVERIFY(document.pageCount() > 1);
    QVERIFY(document.getAllText(0).text().contains(u"Invoice 2026-900"_s));
    QVERIFY(document.getAllText(0).text().contains(u"Task 00001 & review"_s));
    const QString lastRow = u"Task %1 & review"_s.arg(rows, 5, 10, QLatin1Char('0'));
    // Looks for the last row on the last page, so an invoice cut off after some pages fails even
    // though its beginning is right.
    QVERIFY2(document.getAllText(document.pageCount() - 1).text().contains(lastRow), qPrintable(lastRow));
    if (logoBytes > 0) {
        // The logo's square of noise at the top left of the first page.
        const QImage page = document.render(0, QSize(794, 1123));
        int coloured = 0;
        // Takes 16 samples, at x = 20 to 170, along one line through the logo. White paper has
        // lightness 255 and counts as 0; more than half of the samples must be darker than 240.
        for (int x = 20; x < 180; x += 10)
            coloured += page.pixelColor(x, 150).lightness() < 240 ? 1 : 0;
        QVERIFY2(coloured > 8, qPrintable(QString::number(coloured)));
    }
}

// Three hundred rows of two lines, sixteen pages: read page by page, each
// page holds as many rates as tasks, so no row's rate went to another page
// than its task, and every task is printed once.
void RenderModeTest::printsTwoLineRowsWhole()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const int rows = 300;
    const auto [exitCode, errors] = renderModeRun(m_program, folder, renderModeTwoLineInvoice(rows));
    QVERIFY2(exitCode == 0, qPrintable(errors));
    QPdfDocument document;
    QCOMPARE(document.load(folder.filePath(u"invoice.pdf"_s)), QPdfDocument::Error::None);
    QVERIFY2(document.pageCount() >= 15, qPrintable(QString::number(document.pageCount())));
    static const QRegularExpression task(u"Task (\\d{5}) & review"_s);
    QSet<int> printed;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QString text = document.getAllText(page).text();
        int tasks = 0;
        // The loop header counts the tasks: `tasks` goes up after each match, once its number has
        // been checked and stored.
        for (QRegularExpressionMatchIterator found = task.globalMatch(text); found.hasNext(); ++tasks) {
            const int number = found.next().captured(1).toInt();
            QVERIFY2(!printed.contains(number), qPrintable(u"task %1 printed twice"_s.arg(number)));
            printed.insert(number);
        }
        // A row split between pages would leave its task on one page and its rate on the next,
        // making the counts differ on both.
        QVERIFY2(text.count(u"70,00"_s) == tasks,
                 qPrintable(
                     u"page %1: %2 tasks, %3 rates"_s.arg(page + 1).arg(tasks).arg(text.count(u"70,00"_s))));
    }
    // Numbers are distinct by now, so 300 of them means that no task is missing.
    QCOMPARE(printed.size(), rows);
}

// A document whose rows are drawn above its first page cannot be printed
// whole: no PDF, the reason, and exit code 1.
void RenderModeTest::unprintableInvoiceFails()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto [exitCode, errors] =
        renderModeRun(m_program, folder,
                      "<html><body><h1>Invoice 2026-901</h1><table><tbody>"
                      "<tr style=\"position:relative;top:-3000px\"><td>Hidden work</td><td>$ 10.00</td></tr>"
                      "</tbody></table></body></html>");
    // Exactly 1, since -1 from renderModeRun would mean a crash or a timeout instead of a refusal.
    QCOMPARE(exitCode, 1);
    // Zero bytes marks a failure to print; when only the writing fails, the same line reports a
    // size above zero.
    QVERIFY2(errors.contains(u"render-invoice bytes=0"_s), qPrintable(errors));
    QVERIFY2(errors.contains(u"render-invoice: cannot print: 1 table rows lie outside the printed pages"_s),
             qPrintable(errors));
    QVERIFY(!QFileInfo::exists(folder.filePath(u"invoice.pdf"_s)));
}

// Run as root the web engine refuses its sandbox and would end the process:
// the mode starts it without the sandbox and says so once.
void RenderModeTest::rootRendersWithoutTheSandbox()
{
    if (geteuid() != 0)
        QSKIP("only root is refused the sandbox");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString inputPath = folder.filePath(u"invoice.html"_s);
    QFile file(inputPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(invoiceHtml);
    file.close();
    const QString outputPath = folder.filePath(u"invoice.pdf"_s);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Either variable could already switch the sandbox off from outside, and then the test would
    // not show that the program does so itself. Only the child's copy of the environment is
    // changed.
    environment.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
    environment.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    process.setProcessEnvironment(environment);
    process.start(m_program, QStringList{u"--render-invoice"_s, inputPath, outputPath});
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(errors));
    QCOMPARE(errors.count(u"runs without its sandbox"_s), 1);
    QVERIFY(QFileInfo(outputPath).size() > 1000);
}

// The application's render process: a line a request, a line an answer, in
// order, and the end when its input ends.
void RenderModeTest::serverPrintsEachRequestInTurn()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString inputPath = folder.filePath(u"invoice.html"_s);
    QFile file(inputPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(invoiceHtml);
    file.close();
    const QString first = folder.filePath(u"first.pdf"_s);
    const QString unwritable = folder.filePath(u"no such folder/second.pdf"_s);
    const QString third = folder.filePath(u"third.pdf"_s);

    QProcess process;
    process.start(m_program, QStringList{u"--render-server"_s});
    QVERIFY(process.waitForStarted());
    // The third asks for its pages drawn 300 pixels wide.
    process.write((inputPath + u'\t' + first + u'\n').toUtf8());
    // Fields are separated by tabs and a newline ends the request. This one also asks for page
    // images, but its folder does not exist.
    process.write((inputPath + u'\t' + unwritable + u"\t300\n"_s).toUtf8());
    process.write((inputPath + u'\t' + third + u"\t300\n"_s).toUtf8());
    QStringList answers;
    // Output can arrive in pieces, so the inner loop takes complete lines only and leaves the rest
    // for the next round. Silence for two minutes or an ended process stops the loop, and the
    // comparison below then fails.
    while (answers.size() < 3 && process.waitForReadyRead(120000)) {
        while (process.canReadLine())
            answers.append(QString::fromUtf8(process.readLine().trimmed()));
    }
    // The first number is 1 for the request that could not be written, and the third is served all
    // the same. The last number is 1 only where a page image was made, and stays 0 for the failed
    // request despite its width.
    QCOMPARE(answers, (QStringList{u"done 0 0"_s, u"done 1 0"_s, u"done 0 1"_s}));
    QVERIFY(QFileInfo(first).size() > 1000);
    QVERIFY(QFileInfo(third).size() > 1000);
    // Without a width in the request no page image is written next to the PDF.
    QVERIFY(!QFileInfo::exists(first + u".page-1.png"_s));
    const QImage page(third + u".page-1.png"_s);
    QCOMPARE(page.width(), 300);
    // An A4 page's shape, give or take the rounding of its size in points.
    QVERIFY2(qAbs(page.height() - 300 * 1123 / 794) <= 1, qPrintable(QString::number(page.height())));
    // The end of its input is the server's signal to stop; it must then leave by itself with exit
    // code 0.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

VORNELO_TEST_GUILESS_MAIN(RenderModeTest)
#include "tst_rendermode.moc"
