#include "support/TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// QCoro's own waits for a signal, and its waits for a process (which wait
// for the process's signals), are delivered through the event queue with
// the sender as context: an emission queued before such a wait ended still
// reaches it after its frame is gone. Coroutines in the program and the
// server wait through SignalWait and ProcessWait (src/waits) instead.
class TestWaitSources : public QObject
{
    Q_OBJECT

private slots:
    void noQCoroWaitsOutsideTheWaits()
    {
        const QString root = qEnvironmentVariable("VORNELO_SOURCE_DIR");
        static const QRegularExpression qcoroWait(u"\\bqCoro\\s*\\(|QCoroSignal|QCoroProcess"_s);
        QStringList found;
        for (const QString& folder : {u"src"_s, u"server"_s}) {
            const QString top = root + u'/' + folder;
            QVERIFY2(QFileInfo(top).isDir(), qPrintable(top));
            QDirIterator it(top, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString relative = path.mid(root.size() + 1);
                if (relative.startsWith(u"src/waits/"_s))
                    continue;
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
                for (qsizetype line = 0; line < lines.size(); ++line) {
                    if (qcoroWait.match(lines.at(line)).hasMatch())
                        found << relative + u':' + QString::number(line + 1);
                }
            }
        }
        QVERIFY2(found.isEmpty(),
                 qPrintable(u"QCoro's waits (use SignalWait or ProcessWait): "_s + found.join(u", "_s)));
    }
};

VORNELO_TEST_GUILESS_MAIN(TestWaitSources)
#include "tst_waitsources.moc"
