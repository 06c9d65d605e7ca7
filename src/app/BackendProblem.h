#pragma once

#include <QString>

class EmbeddedServer;

// What the sign-in screen says when the application's own backend did not
// start: why, in the interface language, for the refusals of the server that
// the user can act on, with the file concerned; the server's error as it
// stands otherwise.
namespace BackendProblem {

QString message(const EmbeddedServer& server, const QString& lang);

// What the main window says when the backend ended and did not start again:
// the refusal as the sign-in tells it, that it came back with another key
// in plain words, the server's error otherwise.
QString notRestarted(const EmbeddedServer& server, const QString& lang);

// What it says when the backend ended `times` times within a minute and is
// not started once more.
QString endedRepeatedly(int times, const QString& lang);

} // namespace BackendProblem
