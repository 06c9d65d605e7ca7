#pragma once

#include <QString>

// The reading process: `vornelo --read-pdf <file>`. It first caps its own
// address space and processor time, so that a PDF that would hang it or eat
// memory ends this process; then reads the file (PdfFileReading) and writes
// the reading, or why there is none, to standard output (PdfReadingWire).
// Answers the exit code: 0 when it wrote an answer.
namespace ReadPdfMode {

// The caps: the address space in bytes and the processor time in seconds
// (VORNELO_READ_PDF_MEGABYTES and VORNELO_READ_PDF_SECONDS in the
// environment may lower them).
inline constexpr qint64 addressSpaceLimit = qint64(2) * 1024 * 1024 * 1024;
inline constexpr int processorSeconds = 20;

// AddressSanitizer reserves terabytes of address space for itself at start,
// so its builds leave the address space uncapped.
#if defined(VORNELO_ADDRESS_SANITIZER)
inline constexpr bool capsAddressSpace = false;
#else
inline constexpr bool capsAddressSpace = true;
#endif

int run(const QString& path);

} // namespace ReadPdfMode
