#include "support/TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// QCoro's co_return moves from a value that is not const, so `co_return m_x;`
// empties the member it returns (CONTRIBUTING, coroutine rule 9). A member is
// copied into a const local first; this finds the ones that are not.
class TestCoroutineSources : public QObject
{
    Q_OBJECT

private slots:
    void noMemberReturnedByCoReturn()
    {
        const QString root = qEnvironmentVariable("VORNELO_SOURCE_DIR");
        static const QRegularExpression memberReturn(
            u"\\bco_return\\s+\\*?\\s*(this->)?m_\\w+(\\.\\w+)*\\s*;"_s);

        QStringList found;
        for (const QString& folder : {u"src"_s, u"server"_s, u"tests"_s}) {
            QDirIterator it(root + u'/' + folder, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.endsWith(u"/tst_coroutinesources.cpp"_s))
                    continue;
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
                for (qsizetype line = 0; line < lines.size(); ++line) {
                    if (memberReturn.match(lines.at(line)).hasMatch())
                        found << path.mid(root.size() + 1) + u':' + QString::number(line + 1);
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(u"co_return of a member: "_s + found.join(u", "_s)));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestCoroutineSources)
#include "tst_coroutinesources.moc"
