/*
 * Supplies the fixed wording of a sample invoice in English and Dutch. designSampleText hands a
 * key and language to lookUpText, together with tables that are built once, on the first call.
 */
#include "text/FeatureTexts.h"

namespace {

// The made-up invoice of the invoice designer's upload route.

constexpr TextEntry designSampleTextsEnglish[] = {
    {u"sampleProject", u"Sample project"},
    {u"sampleLineDesign", u"Design work"},
    {u"sampleLineBuild", u"Front-end build"},
    {u"sampleProse",
     u"Thank you for the project. Below is the breakdown of the work delivered. Payment terms 14 days from "
     u"today."},
};

// Carries the same four keys as the English table; a key left out here would put an English line
// in a Dutch invoice.
constexpr TextEntry designSampleTextsDutch[] = {
    {u"sampleProject", u"Voorbeeldproject"},
    {u"sampleLineDesign", u"Ontwerpwerk"},
    {u"sampleLineBuild", u"Bouw van de front-end"},
    {u"sampleProse",
     u"Bedankt voor de opdracht. Hieronder staat de uitsplitsing van het opgeleverde werk. Betalingstermijn "
     u"14 dagen vanaf vandaag."},
};

} // namespace

const LanguageTables& designSampleLocales()
{
    // The codes select the table: "de" has none here, so lookUpText falls back to the English
    // text.
    static const LanguageTables tables =
        makeLanguageTables({{u"en", designSampleTextsEnglish}, {u"nl", designSampleTextsDutch}});
    return tables;
}

QString designSampleText(const QString& key, const QString& lang)
{
    return lookUpText(designSampleLocales(), key, lang);
}
