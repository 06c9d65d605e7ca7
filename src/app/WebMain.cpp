// The web program, vornelo-web: everything that needs the web engine or the
// PDF library, run by the application in processes of their own.
#include "accounts/browser/WebAuthDialog.h"
#include "app/ApplicationName.h"
#include "app/LaunchMode.h"
#include "app/RenderInvoiceMode.h"
#include "app/WebEngineSandbox.h"
#include "app/WebPageModes.h"
#include "design/browser/HomepageScreenshot.h"
#include "design/pdf/ReadPdfMode.h"
#include "invoices/print/InvoiceHTMLRenderer.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The PDF reading process of the design route: no window, no display.
int runReadPdfMode(int argc, char** argv, const LaunchMode& mode)
{
    QCoreApplication app(argc, argv);
    return ReadPdfMode::run(mode.inputPath);
}

// Runs the mode's job in the event loop and ends with its exit code.
int runWebMode(int argc, char** argv, const LaunchMode& mode)
{
    // Only the sign-in shows a window; the other modes need no display unless told otherwise.
    if (mode.kind != LaunchMode::Kind::webSignIn && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (mode.kind == LaunchMode::Kind::webSignIn)
        WebAuthDialog::registerCallbackScheme();
    if (mode.kind == LaunchMode::Kind::homepageScreenshot)
        HomepageScreenshot::prepareProcess();
    if (mode.kind == LaunchMode::Kind::renderInvoice || mode.kind == LaunchMode::Kind::renderServer)
        InvoiceHTMLRenderer::prepareProcess();
    QApplication app(argc, argv);
    ApplicationName::apply();
    QTimer::singleShot(0, &app, [&mode] {
        const auto exit = [](int exitCode) { QCoreApplication::exit(exitCode); };
        switch (mode.kind) {
        case LaunchMode::Kind::renderServer:
            serveRenderRequests();
            return;
        case LaunchMode::Kind::homepageScreenshot:
            WebPageModes::homepageScreenshot(mode.inputPath).then(exit);
            return;
        case LaunchMode::Kind::webSignIn:
            WebPageModes::webSignIn(mode.inputPath, mode.outputPath).then(exit);
            return;
        default:
            renderInvoiceFile(mode.inputPath, mode.outputPath).then(exit);
            return;
        }
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const LaunchMode mode = LaunchMode::choose(arguments);
    if (!mode.isWebMode()) {
        std::fprintf(stderr, "usage: vornelo-web --render-invoice IN.html OUT.pdf | --render-server | "
                             "--read-pdf FILE | --homepage-screenshot ADDRESS | "
                             "--web-sign-in ADDRESS SCHEME\n");
        return 2;
    }
    if (mode.kind == LaunchMode::Kind::readPdf)
        return runReadPdfMode(argc, argv, mode);

    WebEngineSandbox::leaveOffForRoot(geteuid());
    // Web views share their graphics contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return runWebMode(argc, argv, mode);
}
