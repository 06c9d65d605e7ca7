#include "accounts/browser/WebAuthDialog.h"
#include "app/ApplicationRun.h"
#include "app/EmbeddedServer.h"
#include "app/LaunchMode.h"
#include "app/RenderInvoiceMode.h"
#include "app/WebEngineSandbox.h"
#include "design/pdf/ReadPdfMode.h"
#include "meetings/MeetingEngine.h"
#include "platform/instance/SingleInstance.h"
#include "ui/Accessibility.h"
#include "updater/Relaunch.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(u"ostrivagen"_s);
    QCoreApplication::setApplicationName(u"vornelo"_s);
    QGuiApplication::setApplicationDisplayName(u"Vornelo"_s);
}

// The transcription self-test needs no display: it opens no window.
int runTranscribeTestMode(int argc, char** argv, const QStringList& arguments)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"ostrivagen"_s);
    QCoreApplication::setApplicationName(u"vornelo"_s);
    return MeetingEngine::runSelfTestFromModule(arguments);
}

// The PDF reading process of the design route: no window, no display.
int runReadPdfMode(int argc, char** argv, const LaunchMode& mode)
{
    QCoreApplication app(argc, argv);
    return ReadPdfMode::run(mode.inputPath);
}

int runRenderMode(int argc, char** argv, const LaunchMode& mode)
{
    // The mode never shows a window, so it needs no display unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nameApplication();
    QTimer::singleShot(0, &app, [&mode] {
        if (mode.kind == LaunchMode::Kind::renderServer) {
            serveRenderRequests();
            return;
        }
        renderInvoiceFile(mode.inputPath, mode.outputPath).then([](int exitCode) {
            QCoreApplication::exit(exitCode);
        });
    });
    return QApplication::exec();
}

int runApplicationMode(int argc, char** argv)
{
    WebAuthDialog::registerCallbackScheme();
    QApplication app(argc, argv);
    nameApplication();
    QGuiApplication::setDesktopFileName(u"vornelo"_s);
    QApplication::setWindowIcon(QIcon(u":/vornelo.svg"_s));
    // Before assistive technology first asks for the application's windows.
    Accessibility::install();

    // After an update the new version waits for the old one to be gone.
    Relaunch::waitForEarlierProcess();
    SingleInstance instance;
    switch (instance.claim()) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::notAnswered:
        std::fprintf(stderr, "vornelo: Vornelo is already running but does not answer: %s\n",
                     instance.errorString().toUtf8().constData());
        return 1;
    case SingleInstance::Claim::first:
    case SingleInstance::Claim::noBus:
        break;
    }
    const std::unique_ptr<EmbeddedServer> server =
        EmbeddedServer::startWhenNoBackend(QCoreApplication::applicationDirPath());
    return runApplication(app, instance);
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
    if (mode.kind == LaunchMode::Kind::readPdf)
        return runReadPdfMode(argc, argv, mode);

    WebEngineSandbox::leaveOffForRoot(geteuid());
    // Web views and the application's windows share their graphics contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (mode.kind == LaunchMode::Kind::renderInvoice || mode.kind == LaunchMode::Kind::renderServer)
        return runRenderMode(argc, argv, mode);
    return runApplicationMode(argc, argv);
}
