#include "app/ApplicationName.h"
#include "app/ApplicationRun.h"
#include "app/BackendProblem.h"
#include "app/EmbeddedServer.h"
#include "app/InstanceNotAnswered.h"
#include "app/LaunchMode.h"
#include "app/LocalBackendStart.h"
#include "app/QuitSignals.h"
#include "app/ServerKeeper.h"
#include "meetings/MeetingEngine.h"
#include "platform/instance/SingleInstance.h"
#include "text/Loc.h"
#include "ui/Accessibility.h"
#include "ui/ScreenFit.h"
#include "updater/Relaunch.h"

#include <QApplication>
#include <QIcon>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The transcription self-test needs no display: it opens no window.
int runTranscribeTestMode(int argc, char** argv, const QStringList& arguments)
{
    QCoreApplication app(argc, argv);
    ApplicationName::apply();
    return MeetingEngine::runSelfTestFromModule(arguments);
}

// This program's file, as the system started it (not as argv[0] says).
std::string ownProgramPath()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(length > 0 ? std::size_t(length) : 0);
    return path;
}

// The modes that need the web engine or the PDF library belong to the web
// program beside this one: the process becomes that program, with the same
// arguments, so its output and exit code are the mode's.
int runInWebProgram(char** argv, const std::string& ownPath)
{
    const std::size_t slash = ownPath.find_last_of('/');
    // Never a program found through the working folder.
    if (slash == std::string::npos) {
        std::fprintf(stderr, "vornelo: cannot tell where this program lies\n");
        return 1;
    }
    std::string web = ownPath.substr(0, slash + 1) + "vornelo-web";
    std::vector<char*> arguments{web.data()};
    for (char** argument = argv + 1; *argument; ++argument)
        arguments.push_back(*argument);
    arguments.push_back(nullptr);
    execv(web.c_str(), arguments.data());
    std::fprintf(stderr, "vornelo: cannot start %s: %s\n", web.c_str(), std::strerror(errno));
    return 1;
}

// The sign-in tells the user to open Vornelo again once the cause is gone:
// when they do, this process, which holds no backend and nobody's session,
// gives way to a new one that tries the backend's start again.
void startAgainWhenOpenedAgain(SingleInstance& instance)
{
    QObject::connect(&instance, &SingleInstance::reopenRequested, qApp, [] {
        QString error;
        if (Relaunch::start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1),
                            &error))
            QCoreApplication::quit();
        else
            std::fprintf(stderr, "vornelo: cannot start again: %s\n", qPrintable(error));
    });
}

int runApplicationMode(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A logout or shutdown ends the application as its Quit command does, from the start on.
    const QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    ApplicationName::apply();
    QGuiApplication::setDesktopFileName(u"vornelo"_s);
    QApplication::setWindowIcon(QIcon(u":/vornelo.svg"_s));
    // Before assistive technology first asks for the application's windows.
    Accessibility::install();
    // Every window opens within reach on its screen, however small.
    ScreenFit::install();

    // After an update the new version waits for the old one to be gone.
    Relaunch::waitForEarlierProcess();
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::notAnswered:
        tellInstanceNotAnswered(instance.errorString());
        return 1;
    case SingleInstance::Claim::first:
    case SingleInstance::Claim::noBus:
        break;
    }
    const std::unique_ptr<EmbeddedServer> server =
        EmbeddedServer::whenNoBackend(QCoreApplication::applicationDirPath());
    std::optional<QString> backendProblem;
    std::unique_ptr<ServerKeeper> keeper;
    if (server) {
        // The data file of an earlier release is upgraded before anyone signs
        // in. Closing its window ends the application, not the upgrade.
        QApplication::setQuitOnLastWindowClosed(false);
        // Before the application runs, a logout ends the start as closing the upgrade's window does.
        const QMetaObject::Connection endStart = QObject::connect(
            &quitSignals, &QuitSignals::quitRequested, &app, [&server] { server->abandonStart(); });
        const LocalBackendStart::Outcome started = LocalBackendStart::run(*server, instance);
        QObject::disconnect(endStart);
        switch (started) {
        case LocalBackendStart::Outcome::closed:
            return 0;
        case LocalBackendStart::Outcome::failed:
            backendProblem = BackendProblem::message(*server, Loc::shared().lang());
            startAgainWhenOpenedAgain(instance);
            break;
        case LocalBackendStart::Outcome::started:
            // From now on a server that ends is started again.
            keeper = std::make_unique<ServerKeeper>(*server);
            break;
        }
    }
    return runApplication(app, instance, backendProblem);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const LaunchMode mode = LaunchMode::choose(arguments);
    if (mode.kind == LaunchMode::Kind::transcribeTest)
        return runTranscribeTestMode(argc, argv, arguments);
    if (mode.isWebMode())
        return runInWebProgram(argv, ownProgramPath());
    return runApplicationMode(argc, argv);
}
