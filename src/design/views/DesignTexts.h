/*
 * Holds the wording of the design screens as compile-time UTF-16 views, grouped by the place that
 * shows them. The views point at string literals, which live as long as the program, so they can
 * be copied and kept freely. Code that needs a QString calls toString(), as the designing view
 * does. Dutch and English texts stand side by side because none of them goes through a translation
 * lookup.
 */
#pragma once

#include <QStringView>

// The design screens' own fixed texts, shown as written in every language.
namespace DesignTexts {

// The hub and the sheet.
inline constexpr QStringView eyebrow = u"FACTUURSTIJL";
// The texts ending in First and Again form pairs, so a change of tone in one usually belongs in
// its partner too.
inline constexpr QStringView titleFirst = u"Hoe moeten je facturen eruitzien?";
inline constexpr QStringView titleAgain = u"Pas je factuurontwerp aan";
// The escape takes exactly four hex digits, so the "n" after it is ordinary text and the word
// reads "Eénmalig".
inline constexpr QStringView subtitleFirst =
    u"E\u00E9nmalig instellen. We genereren elke nieuwe factuur in jouw stijl.";
inline constexpr QStringView subtitleAgain = u"Je kunt altijd een andere route kiezen of opnieuw genereren.";
inline constexpr QStringView backToRoutes = u"Andere stijl kiezen";
// The spaces belong to the text: 2 and 5 set around this piece and the next read "2 van 5
// templates gebruikt".
inline constexpr QStringView counterMiddle = u" van ";
inline constexpr QStringView counterEnd = u" templates gebruikt";
inline constexpr QStringView hubCardHint = u"Kies een optie hieronder om opnieuw te genereren.";
inline constexpr QStringView sheetCardHint = u"Kies hieronder om opnieuw te genereren.";
// Ends in a middle dot and a space, so a name can follow directly.
inline constexpr QStringView currentStyle = u"HUIDIGE STIJL \u00B7 ";
inline constexpr QStringView sheetTitle = u"Factuurstijl";
inline constexpr QStringView sheetBack = u"Terug";
inline constexpr QStringView sheetClose = u"Sluiten";

// The route tiles.
inline constexpr QStringView tileUploadTitle = u"Upload je factuur";
inline constexpr QStringView tileWebsiteTitle = u"Scan je website";
inline constexpr QStringView hubUploadBody =
    u"Sleep een PDF van een eerdere factuur erin. AI bouwt 1:1 een template in jouw huisstijl.";
inline constexpr QStringView hubWebsiteBody =
    u"Plak je domein. We lezen je homepage en genereren een factuur in jouw merkstijl.";
// Says the same as the hub's body in fewer words; keep the promises of both in step.
inline constexpr QStringView sheetUploadBody =
    u"PDF erin slepen. AI bouwt 1:1 een template in jouw huisstijl.";
inline constexpr QStringView sheetWebsiteBody =
    u"Plak je domein. We lezen je homepage en bouwen een passende factuur.";
inline constexpr QStringView badgeRecommended = u"AANBEVOLEN";
inline constexpr QStringView badgeAI = u"AI";
inline constexpr QStringView tileCurrent = u"HUIDIGE";
inline constexpr QStringView tileStart = u"Begin";
inline constexpr QStringView tileRemake = u"Opnieuw maken";

// The designing view and the column helpers.
inline constexpr QStringView designingTitle = u"Bezig met je factuurontwerp";
inline constexpr QStringView designingWebsite =
    u"We're capturing your homepage and composing a matching HTML + CSS template. This is a one-time setup, "
    u"so we use our strongest model. Typical runtime: 60\u2013180 seconds.";
inline constexpr QStringView designingUpload =
    u"We're reading your invoice visually and composing a matching HTML + CSS template. This is a one-time "
    u"setup, so we use our strongest model. Typical runtime: 60\u2013180 seconds.";
inline constexpr QStringView designingNote = u"The design will appear here when it's ready.";
inline constexpr QStringView placeholderCaption = u"Preview";

// The upload pane.
inline constexpr QStringView dropTitle = u"Sleep een PDF hier, of klik om er een te kiezen";
inline constexpr QStringView dropBody =
    u"Pick any old invoice. We extract your company name, accent colour, and footer.";
inline constexpr QStringView pickPDF = u"Pick PDF";
inline constexpr QStringView pickPanelTitle = u"Pick an old invoice (PDF)";
// Qt's filter syntax: a name, then patterns in parentheses separated by spaces. Both letter cases
// are listed so that a chooser that matches case exactly still offers "INVOICE.PDF".
inline constexpr QStringView pdfFilter = u"PDF (*.pdf *.PDF)";
inline constexpr QStringView layoutCaption = u"TEMPLATE";
inline constexpr QStringView yourInvoice = u"YOUR INVOICE";
inline constexpr QStringView generatedInYourStyle = u"GENERATED IN YOUR STYLE";

// The website pane.
inline constexpr QStringView websiteHeading = u"WEBSITE \u2192 INVOICE STYLE";
// The trailing space of the first literal keeps "en" and "laten" apart once the two are joined.
inline constexpr QStringView websiteExplanation = u"Plak je domein. We halen de homepage en footer op en "
                                                  u"laten AI de huisstijl + bedrijfsgegevens eruit halen.";
inline constexpr QStringView domainPlaceholder = u"bijv. jouwbedrijf.nl";
inline constexpr QStringView domainName = u"Domein";
inline constexpr QStringView scan = u"Scan";

} // namespace DesignTexts
