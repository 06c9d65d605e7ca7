/*
 * Holds the labels of the task board, the time entry editor and the recap card in English and
 * Dutch. The three groups follow the same path: two arrays are joined into a LanguageTables the
 * first time the group's Locales function is called, and its Text function hands those tables to
 * lookUpText with the key and language. A key is looked up in its own group only.
 */
#include "text/BoardTexts.h"

namespace {

constexpr TextEntry boardEnglish[] = {
    // Tags and detail line of a task row
    {u"tagHigh", u"HIGH"},
    {u"tagAdmin", u"ADMIN"},
    {u"tagInternal", u"INT"},
    {u"rowDue", u"due {date}"},
    {u"rowDone", u"done"},
    {u"rowSelectHelp", u"Select for bulk actions"},
    {u"rowCustomPriceHelp", u"Custom price for this task"},
    {u"rowInheritedPriceHelp", u"Inherited from the project"},
    // Bulk-action bar
    {u"bulkSelected", u"{n} selected"},
    {u"bulkDone", u"Done"},
    {u"bulkReopen", u"Reopen"},
    {u"bulkMove", u"Move"},
    {u"bulkInvoice", u"Factureer"},
    {u"bulkDelete", u"Delete"},
    {u"bulkClear", u"Clear selection"},
};

// The keys match the English array one for one. {date} and {n} must keep their spelling, since
// only the words around them are translated.
constexpr TextEntry boardDutch[] = {
    {u"tagHigh", u"HOOG"},
    {u"tagAdmin", u"ADMIN"},
    {u"tagInternal", u"INT"},
    {u"rowDue", u"deadline {date}"},
    {u"rowDone", u"klaar"},
    {u"rowSelectHelp", u"Selecteren voor bulkacties"},
    {u"rowCustomPriceHelp", u"Eigen prijs voor deze taak"},
    {u"rowInheritedPriceHelp", u"Overgenomen van het project"},
    {u"bulkSelected", u"{n} geselecteerd"},
    {u"bulkDone", u"Klaar"},
    {u"bulkReopen", u"Heropenen"},
    {u"bulkMove", u"Verplaatsen"},
    {u"bulkInvoice", u"Factureer"},
    {u"bulkDelete", u"Verwijderen"},
    {u"bulkClear", u"Selectie wissen"},
};

// The space at the end of endsAt belongs to the text: it parts the words from what is put after
// them, so trimming it would give "Ends at14:30".
constexpr TextEntry editorEnglish[] = {
    {u"adjustTime", u"Adjust time"},
    {u"date", u"Date"},
    {u"start", u"Start"},
    {u"duration", u"Duration"},
    {u"quickDurations", u"Quick durations"},
    {u"endsAt", u"Ends at "},
    {u"deleteEntry", u"Delete entry"},
    {u"cancel", u"Cancel"},
    {u"save", u"Save"},
    {u"hour", u"Hour"},
    {u"minute", u"Minute"},
    {u"earlier", u"Earlier"},
    {u"later", u"Later"},
    {u"shorter", u"Shorter"},
    {u"longer", u"Longer"},
    {u"amount", u"Amount"},
};

constexpr TextEntry editorDutch[] = {
    {u"adjustTime", u"Tijd aanpassen"},
    {u"date", u"Datum"},
    {u"start", u"Begin"},
    {u"duration", u"Duur"},
    {u"quickDurations", u"Snelle duur"},
    {u"endsAt", u"Eindigt om "},
    {u"deleteEntry", u"Registratie verwijderen"},
    {u"cancel", u"Annuleren"},
    {u"save", u"Opslaan"},
    {u"hour", u"Uur"},
    {u"minute", u"Minuut"},
    {u"earlier", u"Eerder"},
    {u"later", u"Later"},
    {u"shorter", u"Korter"},
    {u"longer", u"Langer"},
    {u"amount", u"Bedrag"},
};

constexpr TextEntry recapEnglish[] = {
    {u"generate", u"Generate"},
};

constexpr TextEntry recapDutch[] = {
    {u"generate", u"Genereren"},
};

} // namespace

const LanguageTables& taskBoardLocales()
{
    // Each array is paired with its language code, so the order of the pairs does not decide the
    // language. With only en and nl present, tagHigh asked for in de falls back to the English
    // HIGH, while nl gives HOOG.
    static const LanguageTables tables = makeLanguageTables({{u"en", boardEnglish}, {u"nl", boardDutch}});
    return tables;
}

QString taskBoardText(const QString& key, const QString& lang)
{
    return lookUpText(taskBoardLocales(), key, lang);
}

const LanguageTables& entryEditorLocales()
{
    static const LanguageTables tables = makeLanguageTables({{u"en", editorEnglish}, {u"nl", editorDutch}});
    return tables;
}

QString entryEditorText(const QString& key, const QString& lang)
{
    return lookUpText(entryEditorLocales(), key, lang);
}

const LanguageTables& inspectorRecapLocales()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const LanguageTables tables = makeLanguageTables({{u"en", recapEnglish}, {u"nl", recapDutch}});
    return tables;
}

QString inspectorRecapText(const QString& key, const QString& lang)
{
    return lookUpText(inspectorRecapLocales(), key, lang);
}
