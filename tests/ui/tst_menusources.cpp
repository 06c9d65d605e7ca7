#include "support/TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// A name (a project, a client, a team, an address) becomes the text of a menu
// entry or a button only through menuText(): handed over as it is, an "&" in
// it is taken for a shortcut mark and disappears ("R&D" shows "RD").
class TestMenuSources : public QObject
{
    Q_OBJECT

private slots:
    void namesGoIntoMenusThroughMenuText()
    {
        const QString sourceRoot = qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/src"_s;
        QVERIFY2(QFileInfo(sourceRoot).isDir(), qPrintable(sourceRoot));
        static const QRegularExpression bareName(
            u"\\b(addAction|addMenu|addSection)\\(\\s*([\\w]+(\\.|->))*(name|email)\\s*[,)]"_s);

        QStringList found;
        QDirIterator it(sourceRoot, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (qsizetype line = 0; line < lines.size(); ++line) {
                if (bareName.match(lines.at(line)).hasMatch())
                    found << path.mid(sourceRoot.size() + 1) + u':' + QString::number(line + 1);
            }
        }
        QVERIFY2(found.isEmpty(),
                 qPrintable(u"a name put into a menu without menuText(): "_s + found.join(u", "_s)));
    }

    // A button, picker or chip whose text reads a name (a record's name, a
    // ...Name() getter) or an elided text.
    void namesGoOntoButtonsThroughMenuText()
    {
        const QString sourceRoot = qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/src"_s;
        QVERIFY2(QFileInfo(sourceRoot).isDir(), qPrintable(sourceRoot));
        static const QRegularExpression buttonText(
            u"\\b\\w*(?:[Bb]utton|[Pp]icker|[Cc]hip)\\s*(?:\\.|->)\\s*setText\\(([^;]*)\\);"_s);
        static const QRegularExpression readsName(u"(?:\\.|->)name\\b|\\w*Name\\(\\)|elidedText\\("_s);

        QStringList found;
        QDirIterator it(sourceRoot, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& match : buttonText.globalMatch(source)) {
                const QString argument = match.captured(1);
                if (readsName.match(argument).hasMatch() && !argument.trimmed().startsWith(u"menuText("_s)) {
                    const qsizetype line = source.left(match.capturedStart()).count(u'\n') + 1;
                    found << path.mid(sourceRoot.size() + 1) + u':' + QString::number(line);
                }
            }
        }
        QVERIFY2(found.isEmpty(),
                 qPrintable(u"a name put onto a button without menuText(): "_s + found.join(u", "_s)));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestMenuSources)
#include "tst_menusources.moc"
