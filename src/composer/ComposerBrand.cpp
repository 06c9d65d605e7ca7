#include "composer/ComposerBrand.h"

#include <QRegularExpression>

namespace ComposerBrand {

BrandProfile brandProfile(const std::optional<InvoiceStyle>& style)
{
    BrandProfile profile;
    if (!style)
        return profile;
    const auto take = [](const std::optional<QString>& value, QString& into) {
        if (value)
            into = *value;
    };
    take(style->accent_hex, profile.palette.accent);
    take(style->palette_ink, profile.palette.ink);
    take(style->palette_paper, profile.palette.paper);
    take(style->palette_muted, profile.palette.muted);
    take(style->palette_border, profile.palette.border);
    profile.palette.bannerBg = style->palette_banner;
    profile.fonts.display = style->font_display;
    profile.fonts.body = style->font_body;
    profile.logoDataURI = style->logo_data_uri;
    return profile;
}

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
