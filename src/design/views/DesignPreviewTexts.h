/*
 * Gives each text of the design screens as a small function returning a QString built from a
 * literal. The functions are inline so that several source files can include the header without
 * duplicate definitions. None of them goes through Qt's translation, and a few return only part of
 * a sentence, which the caller has to complete. Only the tooltip for AI templates takes an
 * argument.
 */
#pragma once

#include <QString>

// The fixed texts of the design preview, the inspector, the brand form and the
// template list. The design screens show these as written, in whichever
// language the interface uses.
namespace DesignPreviewTexts {

// The preview panel.
inline QString previewTitle()
{
    // On the website route the title is this one whether or not a template has been made; only the
    // upload route switches between the two titles below.
    return QStringLiteral("PREVIEW");
}
inline QString generatedTitle()
{
    return QStringLiteral("GENERATED IN YOUR STYLE");
}
inline QString recreationTitle()
{
    return QStringLiteral("AI 1:1 RECREATION");
}
inline QString websitePlaceholder()
{
    // This also stays up after a homepage has been fetched, until there is an AI-made template to
    // show.
    return QStringLiteral("Plak een domein en klik Scan om een voorbeeld in jouw huisstijl te zien.");
}
inline QString uploadPlaceholder()
{
    return QStringLiteral("Kies een PDF-factuur om je voorbeeld te zien.");
}
inline QString designing()
{
    // Text of the panel's own progress page, which is lost once a pane hands over its own view.
    return QStringLiteral("Genereren in jouw huisstijl…");
}
inline QString enlarge()
{
    return QStringLiteral("Bekijk groot");
}

// The inspector.
inline QString inspectPrefix()
{
    // Ends in a space, so the caller can append directly.
    return QStringLiteral("INSPECT — ");
}
inline QString downloadPDF()
{
    return QStringLiteral("Download PDF");
}
inline QString close()
{
    return QStringLiteral("Sluit");
}
inline QString rendering()
{
    return QStringLiteral("Rendering…");
}
inline QString savePanelTitle()
{
    return QStringLiteral("Bewaar voorbeeld factuur");
}
inline QString exportFileName()
{
    return QStringLiteral("vornelo-preview.pdf");
}
inline QString pdfFilter()
{
    // Qt's file dialogs read the pattern between the parentheses, so it must stay intact if the
    // words change, and match the extension of the file name above.
    return QStringLiteral("PDF (*.pdf)");
}
inline QString cannotSave()
{
    return QStringLiteral("Bestand kan niet worden opgeslagen");
}
inline QString renderNotReady()
{
    // One message serves two cases: a rendering still under way and one that gave an invalid PDF.
    return QStringLiteral(
        "De rendering is nog niet voltooid of leverde een ongeldig PDF-bestand. Probeer het opnieuw.");
}

// The brand form.
inline QString learnedTitle()
{
    return QStringLiteral("WE LEARNED YOUR STYLE");
}
inline QString learnedSubtitle()
{
    return QStringLiteral("Tweak anything that looks wrong, then save.");
}
inline QString siteTitle()
{
    return QStringLiteral("EXTRACTED FROM YOUR SITE");
}
inline QString rerunAI()
{
    return QStringLiteral("Re-run AI");
}
inline QString company()
{
    return QStringLiteral("Company");
}
inline QString address()
{
    return QStringLiteral("Address");
}
inline QString email()
{
    return QStringLiteral("Email");
}
inline QString phone()
{
    return QStringLiteral("Phone");
}
inline QString website()
{
    return QStringLiteral("Website");
}
inline QString kvk()
{
    return QStringLiteral("KvK");
}
inline QString btw()
{
    return QStringLiteral("BTW");
}
inline QString iban()
{
    return QStringLiteral("IBAN");
}
inline QString bank()
{
    return QStringLiteral("Bank");
}
inline QString accent()
{
    return QStringLiteral("Accent (#hex)");
}
inline QString headerStyle()
{
    return QStringLiteral("Header-stijl");
}
inline QString darkBanner()
{
    return QStringLiteral("Dark banner");
}
inline QString footer()
{
    return QStringLiteral("Footer");
}
inline QString recreationBlockTitle()
{
    // Not the same text as recreationTitle, which puts "AI" first; changing one leaves the other
    // as it is.
    return QStringLiteral("1:1 AI RECREATION");
}
inline QString recreationHint()
{
    return QStringLiteral("Laat Claude een HTML-versie maken die exact je originele factuur nadoet.");
}
inline QString recreationDone()
{
    // The text says the preview is on the right, so it depends on how the pane places the two.
    return QStringLiteral("Klaar! Je voorbeeld rechts is nu de 1:1 AI versie.");
}
inline QString recreate()
{
    return QStringLiteral("Recreate met AI");
}
inline QString recreateAgain()
{
    return QStringLiteral("Opnieuw");
}
inline QString removeAIVersion()
{
    return QStringLiteral("Verwijder AI-versie en gebruik preset");
}
inline QString differentPDF()
{
    return QStringLiteral("Use a different PDF");
}
inline QString saveTemplate()
{
    return QStringLiteral("Bewaar sjabloon");
}

// The template list.
inline QString limitNoticeStart()
{
    // The two parts go round the number, with the spaces kept inside them: with 5 they read "Je
    // hebt het maximum van 5 templates bereikt." and then the advice to delete one.
    return QStringLiteral("Je hebt het maximum van ");
}
inline QString limitNoticeEnd()
{
    return QStringLiteral(" templates bereikt. Verwijder er een om een nieuwe te genereren.");
}
inline QString pdfUploadRoute()
{
    return QStringLiteral("PDF UPLOAD");
}
inline QString websiteScanRoute()
{
    return QStringLiteral("WEBSITE SCAN");
}
inline QString aiLocked()
{
    // Locked here means that deleting asks first, as the tooltip below explains, not that it is
    // impossible.
    return QStringLiteral("AI · vergrendeld");
}
// `maximum`: how many templates a user holds at most, AI-made or not.
inline QString aiLockedTooltip(int maximum)
{
    // The adjacent literals join into one, so the space after "terug" is needed. The number
    // replaces %1: a maximum of 5 gives "hoogstens 5 templates".
    return QStringLiteral(
               "Door AI ontworpen: verwijderen vraagt om bevestiging, want het ontwerp is niet terug "
               "te halen. Je bewaart hoogstens %1 templates, AI-templates meegeteld.")
        .arg(maximum);
}
inline QString remove()
{
    return QStringLiteral("Verwijder");
}
inline QString templatesList()
{
    return QStringLiteral("Templates");
}
inline QString confirmAIDelete()
{
    return QStringLiteral("AI-template verwijderen?");
}
inline QString confirmAIDeleteBody()
{
    return QStringLiteral("Deze template is door AI ontworpen en kan niet worden teruggehaald.");
}

} // namespace DesignPreviewTexts
