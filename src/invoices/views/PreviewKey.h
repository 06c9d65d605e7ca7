#pragma once

#include "invoices/views/InvoiceRendering.h"

#include <QString>

// The fingerprint of what a preview shows: a render starts only when it
// changes. It holds the layout, the brand's main colours and fonts, the
// issuer's details, the sender, the number, the client, the dates (by
// day), the notes, the VAT amount, the line count and total, and the AI-made template.
QString previewKey(const InvoiceRenderInputs& inputs);
