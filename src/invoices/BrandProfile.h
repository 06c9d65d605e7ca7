#pragma once

#include <QString>

#include <optional>

// The brand an invoice is drawn in: colours, web-font families and the logo.
// Made from a template's style for each render; never stored.
struct BrandProfile
{
    struct Palette
    {
        QString accent = QStringLiteral("#E8761A");
        QString ink = QStringLiteral("#0C0A08");
        QString paper = QStringLiteral("#FFFFFF");
        QString muted = QStringLiteral("#5B5347");
        QString border = QStringLiteral("#E5DDC9");
        std::optional<QString> accent2;
        std::optional<QString> bannerBg; // the ink colour when absent

        bool operator==(const Palette&) const = default;
    };

    struct Fonts
    {
        std::optional<QString> display;
        std::optional<QString> body;
        std::optional<QString> mono;

        bool operator==(const Fonts&) const = default;
    };

    Palette palette;
    Fonts fonts;
    std::optional<QString> logoDataURI;
    QString density = QStringLiteral("comfortable");

    // The profile as it may go into HTML and CSS: a colour of six hexadecimal
    // digits gains its optional "#", any other colour that is not "#" and six
    // hexadecimal digits becomes the default colour (or absent), a family name with anything but
    // letters, digits, blanks, hyphens and underscores is dropped, and a logo that is not a base64 data URI
    // of a PNG, JPEG, GIF or WebP picture is dropped.
    BrandProfile safe() const;

    bool operator==(const BrandProfile&) const = default;
};

namespace BrandSafety {

bool isColour(const QString& text);
bool isFontFamily(const QString& text);
bool isLogoDataURI(const QString& text);

} // namespace BrandSafety
