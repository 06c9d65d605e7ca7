#pragma once

#include <QtGlobal>

#include <optional>

// A listening socket that whoever started the server opened and hands over
// open (the application, which keeps its port between the servers it starts).
namespace HandedListener {

// The port of `descriptor` when it is a listening TCP socket on 127.0.0.1,
// else none. The descriptor is then closed when the server starts a program,
// so that only the server holds it besides whoever handed it over.
std::optional<quint16> loopbackPort(int descriptor);

} // namespace HandedListener
