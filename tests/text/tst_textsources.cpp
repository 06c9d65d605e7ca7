#include "support/TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Shown texts come from the tables in src/text. A `tr("...")` elsewhere in the
// sources would bypass them: it shows its English literal in every language.
class TestTextSources : public QObject
{
    Q_OBJECT

private slots:
    void noTranslatedLiteralsOutsideTheTables()
    {
        const QString sourceRoot = qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/src"_s;
        QVERIFY2(QFileInfo(sourceRoot).isDir(), qPrintable(sourceRoot));
        static const QRegularExpression trLiteral(u"\\btr\\(\""_s);

        QStringList found;
        QDirIterator it(sourceRoot, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(sourceRoot.size() + 1);
            if (relative.startsWith(u"text/"_s))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (qsizetype line = 0; line < lines.size(); ++line) {
                if (trLiteral.match(lines.at(line)).hasMatch())
                    found << relative + u':' + QString::number(line + 1);
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(u"tr(\"...\") outside src/text: "_s + found.join(u", "_s)));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestTextSources)
#include "tst_textsources.moc"
