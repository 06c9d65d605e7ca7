#include "composer/ComposerBrand.h"

#include <QRegularExpression>

namespace ComposerBrand {

QString entryLabel(const InvoiceTemplate& invoiceTemplate)
{
    if (invoiceTemplate.style && invoiceTemplate.style->company)
        return *invoiceTemplate.style->company;
    return invoiceTemplate.name;
}

std::optional<QString> accentColour(const InvoiceTemplate* invoiceTemplate)
{
    if (!invoiceTemplate || !invoiceTemplate->style || !invoiceTemplate->style->accent_hex)
        return std::nullopt;
    QString hex = invoiceTemplate->style->accent_hex->trimmed();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixDigits.match(hex).hasMatch())
        return std::nullopt;
    return QStringLiteral("#") + hex;
}

} // namespace ComposerBrand
