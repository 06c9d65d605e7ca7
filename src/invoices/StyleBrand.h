#pragma once

#include "invoices/BrandProfile.h"
#include "records/InvoiceTemplate.h"

#include <optional>

// The brand of a template's style as stored: its palette, fonts and logo,
// the default brand's values where the style has none. The composer's
// preview and PDF and the archive's regenerated PDF are drawn in it.
BrandProfile styleBrand(const std::optional<InvoiceStyle>& style);
