#pragma once

#include "records/InvoiceTemplate.h"

#include <QString>

#include <optional>

// How the composer names and colours an invoice template.
namespace ComposerBrand {

// The style's company when present (also when empty), else the template's name.
QString entryLabel(const InvoiceTemplate& invoiceTemplate);

// The accent colour as "#" and six hexadecimal digits when the style's
// accent reads as one (blanks around it and the "#" optional); none otherwise.
std::optional<QString> accentColour(const InvoiceTemplate* invoiceTemplate);

} // namespace ComposerBrand
