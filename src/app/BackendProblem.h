#pragma once

#include <QString>

class EmbeddedServer;

// What the sign-in screen says when the application's own backend did not
// start: why, in the interface language, for the refusals of the server that
// the user can act on, with the file concerned; the server's error as it
// stands otherwise.
namespace BackendProblem {

QString message(const EmbeddedServer& server, const QString& lang);

} // namespace BackendProblem
