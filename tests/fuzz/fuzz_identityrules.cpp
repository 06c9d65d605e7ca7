#include "design/BrandDesign.h"
#include "design/InvoiceTextRules.h"

#include <cstddef>
#include <cstdint>

// The text of an old invoice or a homepage, read for the company's identity.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    BrandDesign design = BrandDesign::forUpload();
    InvoiceTextRules::fillIdentity(design, text);
    InvoiceTextRules::usableLines(text);
    return 0;
}
