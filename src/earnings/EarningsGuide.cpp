#include "earnings/EarningsGuide.h"

namespace EarningsGuide {

QList<Step> steps(const Progress& progress)
{
    Step record;
    record.index = 1;
    record.title = QStringLiteral("Registreer je tijd");
    record.body =
        progress.hasTasks
            ? QStringLiteral("Je hebt al projecten staan. Open een project en start de timer of voer "
                             "minuten in om je verdiensten zichtbaar te maken.")
            : QStringLiteral("Maak een project + taken aan in de zijbalk. Start daarna de timer of voeg "
                             "minuten toe via Snel toevoegen.");
    record.state = progress.hasTime ? StepState::done : StepState::active;

    Step design;
    design.index = 2;
    design.title = QStringLiteral("Maak je factuurontwerp");
    design.body =
        progress.hasDesigns
            ? QStringLiteral("Klaar. We hebben je huisstijl bewaard.")
            : QStringLiteral("Upload één bestaande PDF-factuur, of laat ons je website scannen. AI bouwt "
                             "het ontwerp in jouw huisstijl. Eenmalig instellen.");
    design.state = progress.hasDesigns ? StepState::done
                   : progress.hasTime  ? StepState::active
                                       : StepState::todo;
    if (!progress.hasDesigns)
        design.ctaLabel = QStringLiteral("Open de wizard");

    Step invoice;
    invoice.index = 3;
    invoice.title = QStringLiteral("Genereer je eerste factuur");
    if (progress.invoiceCount > 0) {
        invoice.body =
            QStringLiteral("Je hebt al %1 %2 gegenereerd.")
                .arg(progress.invoiceCount)
                .arg(progress.invoiceCount == 1 ? QStringLiteral("factuur") : QStringLiteral("facturen"));
        invoice.state = StepState::done;
    } else {
        invoice.body =
            QStringLiteral("Selecteer een project, kies het tijdvak en genereer een PDF in je huisstijl. "
                           "Vornelo onthoudt wat je al gefactureerd hebt.");
        invoice.state = progress.hasDesigns ? StepState::active : StepState::todo;
        if (progress.hasDesigns)
            invoice.ctaLabel = QStringLiteral("Open de composer");
    }
    return {record, design, invoice};
}

CallToAction callToAction(bool hasRows, bool hasDesigns, double unbilled)
{
    if (!hasRows)
        return CallToAction::none;
    if (!hasDesigns)
        return CallToAction::design;
    return unbilled > 0.01 ? CallToAction::billing : CallToAction::none;
}

} // namespace EarningsGuide
