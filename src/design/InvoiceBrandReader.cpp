#include "design/InvoiceBrandReader.h"

#include "design/InvoiceTextRules.h"

using namespace Qt::Literals::StringLiterals;

std::optional<BrandReadError> BrandReadError::of(PdfProblem problem)
{
    switch (problem) {
    case PdfProblem::tooLarge:
        return BrandReadError(Kind::tooLarge);
    case PdfProblem::notPDF:
        return BrandReadError(Kind::notPDF);
    case PdfProblem::locked:
        return BrandReadError(Kind::locked);
    case PdfProblem::damaged:
        return BrandReadError(Kind::damaged);
    case PdfProblem::unreadable:
        return BrandReadError(Kind::unreadable);
    case PdfProblem::cancelled:
        return std::nullopt;
    }
    return std::nullopt;
}

QString BrandReadError::description() const
{
    switch (m_kind) {
    case Kind::templateLimit:
        return u"Je hebt het maximum van %1 templates bereikt. Verwijder er een via het overzicht voordat je "
               u"een "
               u"nieuwe genereert."_s.arg(BrandDesignRules::templateMaximum);
    case Kind::tooLarge:
        return u"Deze PDF is groter dan 50 MB. Kies een kleinere PDF."_s;
    case Kind::notPDF:
        return u"Dit bestand is geen PDF. Kies een PDF-factuur."_s;
    case Kind::locked:
        return u"Deze PDF is met een wachtwoord beveiligd. Kies een PDF zonder wachtwoord."_s;
    case Kind::damaged:
        return u"Deze PDF kan niet worden geopend. Het bestand is mogelijk beschadigd."_s;
    case Kind::unreadable:
        return u"Deze PDF kon niet worden gelezen: het lezen duurde te lang of vroeg te veel geheugen. "
               u"Vul de bedrijfsgegevens zelf in."_s;
    case Kind::noText:
        return u"In deze PDF staat geen leesbare tekst. Vul de bedrijfsgegevens zelf in."_s;
    }
    return {};
}

namespace InvoiceBrandReader {

std::optional<BrandReadError> refusal(const QList<InvoiceTemplate>& templates)
{
    if (BrandDesignRules::atTemplateLimit(templates))
        return BrandReadError(BrandReadError::Kind::templateLimit);
    return std::nullopt;
}

BrandDesign apply(const PdfReading& reading, BrandDesign design)
{
    InvoiceTextRules::fillIdentity(design, reading.text);
    if (reading.accentHex)
        design.accentHex = *reading.accentHex;
    design.headerDark = reading.headerDark;
    design.useLayout(design.headerDark ? InvoiceLayout::signatureEditorial
                                       : InvoiceLayout::lightMinimalAccent);
    if (reading.paperHex)
        design.paperHex = *reading.paperHex;
    if (reading.bannerHex)
        design.bannerHex = *reading.bannerHex;
    if (reading.inkHex)
        design.inkHex = *reading.inkHex;
    return design;
}

} // namespace InvoiceBrandReader
