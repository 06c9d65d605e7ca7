/*
 * Runs one PDF through PdfFileReading under resource caps and writes a single encoded answer. The
 * caps are set before the file is opened, so they cover loading it as well as parsing it.
 */
#include "design/pdf/ReadPdfMode.h"

#include "design/pdf/PdfFileReading.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Sets the soft and the hard limit alike, so an unprivileged process cannot raise the cap again.
void limit(int resource, rlim_t value)
{
    const rlimit cap{value, value};
    setrlimit(resource, &cap);
}

// A cap the environment may lower (the tests do), never raise.
qint64 allowed(const char* variable, qint64 cap)
{
    bool ok = false;
    const qint64 asked = qEnvironmentVariable(variable).toLongLong(&ok);
    return ok && asked > 0 ? std::min(asked, cap) : cap;
}

// The flush counts too: fwrite may only fill the stream's buffer, and a failed write then shows up
// here.
bool writeAnswer(const QByteArray& answer)
{
    return std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) == size_t(answer.size()) &&
           std::fflush(stdout) == 0;
}

} // namespace

namespace ReadPdfMode {

int run(const QString& path)
{
    constexpr qint64 megabyte = 1024 * 1024;
    if (capsAddressSpace)
        limit(RLIMIT_AS,
              rlim_t(allowed("VORNELO_READ_PDF_MEGABYTES", addressSpaceLimit / megabyte) * megabyte));
    limit(RLIMIT_CPU, rlim_t(allowed("VORNELO_READ_PDF_SECONDS", processorSeconds)));
    // Nothing to keep after a crash.
    limit(RLIMIT_CORE, 0);

    QFile file(path);
    // A file that cannot be opened still gets an answer, so this too exits with 0.
    if (!file.open(QIODevice::ReadOnly))
        return writeAnswer(PdfReadingWire::encode(PdfProblem::unreadable)) ? 0 : 1;
    const QByteArray bytes = file.readAll();
    const PdfFileReading::Result result = PdfFileReading::read(bytes);
    const QByteArray answer =
        result.reading ? PdfReadingWire::encode(*result.reading) : PdfReadingWire::encode(*result.problem);
    return writeAnswer(answer) ? 0 : 1;
}

} // namespace ReadPdfMode
