#pragma once

#include "invoices/InvoiceLayout.h"
#include "records/InvoiceTemplate.h"

#include <QString>

// The brand a design route is building: the company data, colours, fonts,
// layout and AI-made template that the form edits, the preview draws and a
// save stores. Nothing of it is stored until the user saves.
struct BrandDesign
{
    QString company;
    QString address;
    QString email;
    QString website;
    QString phone;
    QString footer;
    QString kvk;
    QString btw;
    QString iban;
    QString bankName;
    QString accentHex;
    bool headerDark = true;
    QString inkHex;
    QString paperHex;
    QString mutedHex;
    QString borderHex;
    QString bannerHex;
    QString displayFont;
    QString bodyFont;
    InvoiceLayout layout = InvoiceLayout::signatureEditorial;
    // The built-in layout in use before the AI designer's run: the design
    // goes back to it when its AI-made template is removed.
    InvoiceLayout layoutBeforeAI = InvoiceLayout::signatureEditorial;
    QString customTemplateHTML; // empty when the AI designer has made none
    QString logoDataURI;        // empty when there is no logo

    // The layout the design is drawn and stored in: the AI slot without an
    // AI-made template stands for the layout in use before the AI run.
    InvoiceLayout shownLayout() const;
    // Takes a layout from the menu or from a reading; a built-in one is also
    // the layout the AI slot stands for until the AI designer makes a template.
    void useLayout(InvoiceLayout chosen);
    // Drops the AI-made template and goes back to the layout in use before the AI run.
    void removeAITemplate();
    // Takes the AI designer's template, remembering the layout it replaces.
    void useAITemplate(const QString& html);

    // Where each route starts.
    static BrandDesign forUpload();
    static BrandDesign forWebsite();

    bool operator==(const BrandDesign&) const = default;
};

namespace BrandDesignRules {

// A user holds at most this many invoice templates.
inline constexpr int templateMaximum = 5;

bool atTemplateLimit(const QList<InvoiceTemplate>& templates);

// The accent both routes start from and the form's reset restores.
QString defaultAccent();

// How a stored template was made: a template with a stored source PDF came
// from the upload route, any other from the website route.
enum class Route { pdfUpload, websiteScan };
Route routeOf(const InvoiceTemplate& invoiceTemplate);

// The name the layout menu and the inspector show for a layout ("Clean Minimal").
QString layoutDisplayName(InvoiceLayout layout);

} // namespace BrandDesignRules
