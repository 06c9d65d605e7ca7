#include "design/TemplateCheck.h"

#include <cstddef>
#include <cstdint>

// An AI-made invoice template: cleaned and fitted to the A4 grid.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TemplateCheck::forUse(html);
    return 0;
}
