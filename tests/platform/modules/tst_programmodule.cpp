#include "platform/modules/ProgramModule.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const char* const entry = "vornelo_make_calendar_day_reader";

} // namespace

// A module is opened from the modules folder only: a copy in the working
// folder or under a relative folder name is never loaded, and a missing
// module or function answers why.
class ProgramModuleTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_modules = ProgramModule::folder(); }
    void cleanup()
    {
        ProgramModule::setFolderForTests(m_modules);
        QDir::setCurrent(m_working);
    }

    void opensTheModuleOfTheFolder()
    {
        QString error;
        QVERIFY2(ProgramModule(u"vornelo-calendar-ics"_s).entry(entry, error), qPrintable(error));
    }

    void answersWhyAModuleOrFunctionIsMissing_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QByteArray>("function");
        QTest::newRow("no such module") << u"vornelo-nothing"_s << QByteArray(entry);
        QTest::newRow("no such function") << u"vornelo-calendar-ics"_s << QByteArray("vornelo_nothing");
    }

    void answersWhyAModuleOrFunctionIsMissing()
    {
        QFETCH(QString, module);
        QFETCH(QByteArray, function);
        QString error;
        QVERIFY(!ProgramModule(module).entry(function.constData(), error));
        QVERIFY(!error.isEmpty());
    }

    void neverOpensACopyInTheWorkingFolder()
    {
        const QTemporaryDir working;
        QVERIFY(
            QFile::copy(m_modules + u"/vornelo-calendar-ics.so"_s, working.filePath(u"vornelo-copied.so"_s)));
        QVERIFY(QDir::setCurrent(working.path()));
        // A relative folder, and the program's own folder (none set), which holds no copy.
        for (const QString& folder : {u"."_s, u"./"_s, QString()}) {
            ProgramModule::setFolderForTests(folder);
            QString error;
            QVERIFY(!ProgramModule(u"vornelo-copied"_s).entry(entry, error));
        }
        ProgramModule::setFolderForTests(working.path());
        QString error;
        QVERIFY2(ProgramModule(u"vornelo-copied"_s).entry(entry, error), qPrintable(error));
    }

private:
    QString m_modules;
    const QString m_working = QDir::currentPath();
};

VORNELO_TEST_GUILESS_MAIN(ProgramModuleTest)
#include "tst_programmodule.moc"
