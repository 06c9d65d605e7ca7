#include "app/LocalBackendStart.h"

#include "accounts/views/DataUpgradeView.h"
#include "app/EmbeddedServer.h"
#include "platform/instance/SingleInstance.h"

#include <QEventLoop>

#include <memory>

namespace LocalBackendStart {

Outcome run(EmbeddedServer& server, SingleInstance& instance)
{
    std::unique_ptr<DataUpgradeView> upgrade;
    server.setUpgradeObserver([&upgrade, &server](const EmbeddedServer::Upgrade& state) {
        if (!upgrade) {
            upgrade = std::make_unique<DataUpgradeView>();
            QObject::connect(upgrade.get(), &DataUpgradeView::closed, [&server] { server.abandonStart(); });
            upgrade->show();
        }
        upgrade->setDone(state.done);
    });
    // A later launch while the server upgrades: the upgrade shows again, and the application follows.
    const QMetaObject::Connection reopened =
        QObject::connect(&instance, &SingleInstance::reopenRequested, [&upgrade, &server] {
            server.resumeStart();
            if (!upgrade)
                return;
            upgrade->show();
            upgrade->raise();
            upgrade->activateWindow();
        });
    // The only loop that runs: the application's own has not started yet, so
    // this one never runs within another, and a quit meanwhile ends it.
    QEventLoop starting;
    QObject::connect(&server, &EmbeddedServer::startEnded, &starting, &QEventLoop::quit);
    server.startForApplication();
    if (server.isStarting())
        starting.exec();
    QObject::disconnect(reopened);
    server.setUpgradeObserver({});
    if (server.isStarting()) {
        // Told to quit before the server gave its address: it ends (after its upgrade).
        server.abandonStart();
        server.stop();
        return Outcome::closed;
    }
    if (server.isRunning()) {
        server.pointApplicationHere();
        return Outcome::started;
    }
    return server.abandoned() ? Outcome::closed : Outcome::failed;
}

} // namespace LocalBackendStart
