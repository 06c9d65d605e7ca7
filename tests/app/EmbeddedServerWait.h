#pragma once

#include "app/EmbeddedServer.h"

#include <QSignalSpy>

#include <chrono>

// Runs the events until the start of `server` under way has ended (at once
// when none is); whether the server serves.
inline bool embeddedServerServes(EmbeddedServer& server,
                                 std::chrono::milliseconds patience = std::chrono::seconds(60))
{
    if (server.isStarting()) {
        QSignalSpy ended(&server, &EmbeddedServer::startEnded);
        if (!ended.wait(int(patience.count())))
            return false;
    }
    return server.isRunning();
}
