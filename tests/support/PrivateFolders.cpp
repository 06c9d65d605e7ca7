// Linked into every test program. Each test process keeps its preferences,
// data and caches in a folder of its own, removed when it ends: tests that run
// side by side never see each other's settings (the interface language, a
// dismissed hint), and a repeated run starts from none. Programs a test starts
// inherit the folders. A test may still point a variable elsewhere itself.
// Test programs open the program's modules from the folder the build puts them in.
#include "platform/modules/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void usePrivateFolders()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vornelo-test-XXXXXX"));
    if (!folder.isValid())
        qFatal("no private folder for the test: %s", qPrintable(folder.errorString()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("cache"))));
    ProgramModule::setFolderForTests(QStringLiteral(VORNELO_MODULES_DIR));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(usePrivateFolders)
