#pragma once

#include <QtGlobal>

// The calendar reading process, `vornelo-calendar`: it caps its own memory,
// ends with the application, opens the calendar module and answers the days
// the application asks for on its standard input (CalendarReadingWire), one
// at a time, keeping each file it parsed while it lives and a request names
// (to read, or to keep), and forgetting the others. It reads the files
// it keeps parsed first, the quickest before, then the others, the smallest
// before; before each file it says which one it starts on and what it parses
// of it, after it that file's part of the day. SIGUSR1 stops the day under
// way. A crash or a read that never ends costs this process only: the
// application ends it and leaves the file out.
namespace CalendarReadingService {

// The caps: the address space and data in bytes (VORNELO_READ_CALENDAR_MEGABYTES
// in the environment may lower them). A file of the largest size takes some
// eighteen times its size once parsed, and the process keeps every file it read.
inline constexpr qint64 memoryLimit = qint64(4) * 1024 * 1024 * 1024;

// AddressSanitizer reserves terabytes of address space for itself at start,
// so its builds leave the address space uncapped.
#if defined(VORNELO_ADDRESS_SANITIZER)
inline constexpr bool capsMemory = false;
#else
inline constexpr bool capsMemory = true;
#endif

// Serves requests until standard input ends; the exit code: 0 then, 3 after
// a request that was not one.
int run();

} // namespace CalendarReadingService
