/*
 * Turns a module name and a function name into an address: entry() takes the lock, builds the full
 * path of the ".so" file, loads it and resolves the symbol. The folder is the test override while
 * that is not empty, else the one beside the executable.
 */
#include "platform/modules/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>

namespace {

QString& testFolder()
{
    static QString folder;
    return folder;
}

// Opening and resolving are serialised: two features may ask at once.
QMutex& openingLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

ProgramModule::ProgramModule(QString name) : m_name(std::move(name)) {}

void* ProgramModule::entry(const char* symbol, QString& error) const
{
    const QMutexLocker locked(&openingLock());
    const QString modules = folder();
    const QString path = modules + QStringLiteral("/") + m_name + QStringLiteral(".so");
    // A relative folder would be read from the working folder.
    if (!QDir::isAbsolutePath(modules)) {
        error = path;
        return nullptr;
    }
    QLibrary library(path);
    // A later unload leaves the library in memory, so addresses already handed out stay valid.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    void* found = reinterpret_cast<void*>(library.resolve(symbol));
    if (!found)
        error = library.errorString();
    return found;
}

QString ProgramModule::folder()
{
    if (!testFolder().isEmpty())
        return testFolder();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vornelo-modules");
}

void ProgramModule::setFolderForTests(const QString& folder)
{
    // An empty folder brings back the one beside the executable.
    testFolder() = folder;
}
