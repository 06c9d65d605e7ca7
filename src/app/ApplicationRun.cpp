#include "app/ApplicationRun.h"

#include "accounts/browser/WebAuthDialog.h"
#include "app/VorneloApp.h"

#include <QApplication>

int runApplication(QApplication& application, SingleInstance& instance)
{
    // Closing the main window leaves the tray and the floating timer running.
    QApplication::setQuitOnLastWindowClosed(false);
    VorneloApp::prepareAppearance();
    VorneloApp vornelo;
    vornelo.auth().setBrowserSessionFactory([] { return std::make_unique<WebAuthDialog>(); });
    vornelo.followInstance(instance);
    vornelo.start();
    return application.exec();
}
