#include "app/ApplicationRun.h"

#include "accounts/browser/WebAuthDialog.h"
#include "app/VorneloApp.h"
#include "invoices/views/InvoiceRendering.h"

#include <QApplication>

int runApplication(QApplication& application, SingleInstance& instance)
{
    // Closing the main window leaves the tray and the floating timer running.
    QApplication::setQuitOnLastWindowClosed(false);
    // Invoices are printed by this program's render mode, in processes of their own.
    InvoiceRendering::setRenderProgram(QCoreApplication::applicationFilePath());
    VorneloApp::prepareAppearance();
    VorneloApp vornelo;
    vornelo.auth().setBrowserSessionFactory([] { return std::make_unique<WebAuthDialog>(); });
    vornelo.followInstance(instance);
    vornelo.start();
    return application.exec();
}
