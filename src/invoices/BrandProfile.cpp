/*
 * Checks the parts of a brand that end up in HTML and CSS and replaces or drops those that do not
 * have the expected form. BrandProfile::safe() runs a copy through the keep helpers, which repair
 * what they can and then ask the BrandSafety patterns.
 */
#include "invoices/BrandProfile.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BrandSafety {

bool isColour(const QString& text)
{
    static const QRegularExpression colour(u"^#[0-9A-Fa-f]{6}$"_s);
    return colour.match(text).hasMatch();
}

bool isFontFamily(const QString& text)
{
    // The first character must be a letter or digit of any script, and at most 63 more may follow.
    static const QRegularExpression family(u"^[\\p{L}\\p{N}][\\p{L}\\p{N} _-]{0,63}$"_s);
    return family.match(text).hasMatch();
}

bool isLogoDataURI(const QString& text)
{
    // Only the form is checked, the picture is not decoded. The match is case-sensitive, so
    // "image/PNG" fails.
    static const QRegularExpression logo(
        u"^data:image/(?:png|jpeg|jpg|gif|webp);base64,[A-Za-z0-9+/]+={0,2}$"_s);
    return logo.match(text).hasMatch();
}

} // namespace BrandSafety

namespace {

// A colour stored without its "#" ("E8761A") is the same colour.
QString withHash(const QString& colour)
{
    static const QRegularExpression bare(u"^[0-9A-Fa-f]{6}$"_s);
    return bare.match(colour).hasMatch() ? u'#' + colour : colour;
}

void keepColour(QString& colour, const QString& fallback)
{
    // The "#" is added before the check, so "E8761A" survives as "#E8761A", while "red" and "#FFF"
    // give way to the fallback.
    colour = withHash(colour);
    if (!BrandSafety::isColour(colour))
        colour = fallback;
}

void keepOptionalColour(std::optional<QString>& colour)
{
    if (!colour)
        return;
    colour = withHash(*colour);
    if (!BrandSafety::isColour(*colour))
        colour.reset();
}

// An empty name is kept as present, so a caller's value_or() returns the empty text and not its
// own default.
void keepFamily(std::optional<QString>& family)
{
    if (family && !family->isEmpty() && !BrandSafety::isFontFamily(*family))
        family.reset();
}

} // namespace

BrandProfile BrandProfile::safe() const
{
    const Palette defaults;
    // The copy carries over whatever is not checked below, so a new field meant for HTML or CSS
    // needs its own step here.
    BrandProfile checked = *this;
    keepColour(checked.palette.accent, defaults.accent);
    keepColour(checked.palette.ink, defaults.ink);
    keepColour(checked.palette.paper, defaults.paper);
    keepColour(checked.palette.muted, defaults.muted);
    keepColour(checked.palette.border, defaults.border);
    keepOptionalColour(checked.palette.accent2);
    keepOptionalColour(checked.palette.bannerBg);
    keepFamily(checked.fonts.display);
    keepFamily(checked.fonts.body);
    keepFamily(checked.fonts.mono);
    if (checked.logoDataURI && !BrandSafety::isLogoDataURI(*checked.logoDataURI))
        checked.logoDataURI.reset();
    return checked;
}
