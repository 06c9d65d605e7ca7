#pragma once

class EmbeddedServer;
class SingleInstance;

// Starts the application's own backend before any window, and shows the
// upgrade of its data file while the server upgrades it. Closing that window
// ends the application, but only once the upgrade is done; until then the
// process keeps answering later launches (`instance`), and one that comes
// brings the upgrade's window back, and the application after it.
namespace LocalBackendStart {

enum class Outcome {
    // The server serves, and the process's backend settings point at it.
    started,
    // It did not start: the sign-in tells why.
    failed,
    // The user closed the upgrade's window and did not ask again, or the
    // application was told to quit: the application ends, and the server
    // with it.
    closed,
};

// Runs the events until the start has ended. Call it before the
// application's event loop runs, never from within it.
Outcome run(EmbeddedServer& server, SingleInstance& instance);

} // namespace LocalBackendStart
