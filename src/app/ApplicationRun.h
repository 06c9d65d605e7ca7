#pragma once

#include <QString>

#include <optional>

class QApplication;
class SingleInstance;

// Starts the desktop application in the running application object and
// returns its exit code. The entry has made sure that this is the only
// instance (`instance` tells when a later launch asks for the main window)
// and that a backend is configured; `backendProblem` says why none can answer
// (the local one did not start), and the sign-in screen shows it.
int runApplication(QApplication& application, SingleInstance& instance,
                   const std::optional<QString>& backendProblem);
