#pragma once

class QApplication;
class SingleInstance;

// Starts the desktop application in the running application object and
// returns its exit code. The entry has made sure that this is the only
// instance (`instance` tells when a later launch asks for the main window)
// and that a backend is configured.
int runApplication(QApplication& application, SingleInstance& instance);
