/*
 * Looks the archive's texts up by key in the current interface language, and turns an invoice
 * status into its word through the same lookup.
 */
#include "invoices/archive/ArchiveWords.h"

#include "text/FeatureTexts.h"
#include "text/Loc.h"

using namespace Qt::StringLiterals;

namespace ArchiveWords {

QString text(const QString& key)
{
    return invoiceArchiveText(key, Loc::currentCode());
}

QString statusName(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::draft:
        return text(u"statusDraft"_s);
    case InvoiceStatus::sent:
        return text(u"statusSent"_s);
    case InvoiceStatus::paid:
        return text(u"statusPaid"_s);
    case InvoiceStatus::voided:
        break;
    }
    // Outside the switch, so a value that is none of the cases reads as void too.
    return text(u"statusVoid"_s);
}

} // namespace ArchiveWords
