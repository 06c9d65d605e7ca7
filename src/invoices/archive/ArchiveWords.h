#pragma once

#include "records/Invoice.h"

#include <QString>

// The archive's texts in the interface language.
namespace ArchiveWords {

QString text(const QString& key);
// "Draft", "Sent", "Paid" or "Void".
QString statusName(InvoiceStatus status);

} // namespace ArchiveWords
