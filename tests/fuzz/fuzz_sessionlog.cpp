#include "sessions/SessionLog.h"

#include <cstddef>
#include <cstdint>

// A coding-assistant session log, fed in two pieces as a log that grew
// between two polls, then read as a session.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SessionLogState state;
    const qsizetype half = bytes.size() / 2;
    state.feed(bytes.left(half));
    state.session(QStringLiteral("fuzz"), 300);
    state.feed(bytes.mid(state.consumedBytes()));
    state.session(QStringLiteral("fuzz"), 300);
    return 0;
}
