#include "app/LocalBackendStart.h"

#include "accounts/views/DataUpgradeView.h"
#include "app/EmbeddedServer.h"
#include "platform/instance/SingleInstance.h"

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
    const bool started = server.startForApplication();
    QObject::disconnect(reopened);
    server.setUpgradeObserver({});
    if (started)
        return Outcome::started;
    return server.abandoned() ? Outcome::closed : Outcome::failed;
}

} // namespace LocalBackendStart
