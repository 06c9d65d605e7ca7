#include "app/ApplicationRun.h"

#include "accounts/WebSignInProcess.h"
#include "app/VorneloApp.h"
#include "design/PdfReader.h"
#include "invoices/PrintFolder.h"
#include "invoices/views/InvoiceRendering.h"
#include "platform/webprogram/WebProgram.h"
#include "store/InvoiceArea.h"

#include <QApplication>

int runApplication(QApplication& application, SingleInstance& instance,
                   const std::optional<QString>& backendProblem)
{
    // Closing the main window leaves the tray and the floating timer running.
    QApplication::setQuitOnLastWindowClosed(false);
    // The web engine and the PDF library run in the web program beside this
    // one, each job in a process of its own: invoices are printed there, and
    // uploaded PDFs are read there.
    InvoiceRendering::setRenderProgram(WebProgram::path());
    // Print folders of an earlier run that ended before its prints did.
    PrintFolder::clearLeftovers();
    InvoiceArea::setPdfTextReader(&PdfReader::textOf);
    VorneloApp::prepareAppearance();
    VorneloApp vornelo;
    vornelo.auth().setBrowserSessionFactory([] { return std::make_unique<WebSignInProcess>(); });
    vornelo.auth().setBackendUnavailable(backendProblem);
    vornelo.followInstance(instance);
    vornelo.start();
    return application.exec();
}
