/*
 * Supplies the messages for a typed rate, price or number that is not valid, and the note on a
 * task with its own price, in nine languages. Each language has one array with the same four keys,
 * and amountCheckLocales() joins the nine into one LanguageTables on its first call. No amount is
 * checked and no placeholder is filled here.
 */
#include "text/FeatureTexts.h"

namespace {

// Checks of typed rates, prices and numbers, and the note on a task with its own
// price. "{section}" is filled by the caller.

constexpr TextEntry english[] = {
    {u"rateInvalid", u"Enter a valid rate, for example 62.50."},
    {u"priceInvalid", u"Enter a valid amount, for example 1250.50."},
    {u"numberInvalid", u"Enter a valid number, for example 12.5."},
    {u"rateOwnPrice", u"This task has its own price. Change it under {section}."},
};

// The sample numbers are translated too: Dutch uses a decimal comma and a point for thousands, so
// the English 1250.50 becomes 1.250,50. Users may copy the sample, so keep it in step with the
// notation the amount check accepts.
constexpr TextEntry dutch[] = {
    {u"rateInvalid", u"Vul een geldig tarief in, bijvoorbeeld 62,50."},
    {u"priceInvalid", u"Vul een geldig bedrag in, bijvoorbeeld 1.250,50."},
    {u"numberInvalid", u"Vul een geldig getal in, bijvoorbeeld 12,5."},
    {u"rateOwnPrice", u"Deze taak heeft een eigen prijs. Wijzig die bij {section}."},
};

constexpr TextEntry german[] = {
    {u"rateInvalid", u"Gib einen gültigen Satz ein, zum Beispiel 62,50."},
    {u"priceInvalid", u"Gib einen gültigen Betrag ein, zum Beispiel 1.250,50."},
    {u"numberInvalid", u"Gib eine gültige Zahl ein, zum Beispiel 12,5."},
    {u"rateOwnPrice", u"Diese Aufgabe hat einen eigenen Preis. Ändere ihn unter {section}."},
};

// French separates thousands with a space, so the price sample is 1 250,50 rather than 1.250,50.
constexpr TextEntry french[] = {
    {u"rateInvalid", u"Saisissez un tarif valide, par exemple 62,50."},
    {u"priceInvalid", u"Saisissez un montant valide, par exemple 1 250,50."},
    {u"numberInvalid", u"Saisissez un nombre valide, par exemple 12,5."},
    {u"rateOwnPrice", u"Cette tâche a son propre prix. Modifiez-le dans {section}."},
};

constexpr TextEntry spanish[] = {
    {u"rateInvalid", u"Introduce una tarifa válida, por ejemplo 62,50."},
    {u"priceInvalid", u"Introduce un importe válido, por ejemplo 1.250,50."},
    {u"numberInvalid", u"Introduce un número válido, por ejemplo 12,5."},
    {u"rateOwnPrice", u"Esta tarea tiene su propio precio. Cámbialo en {section}."},
};

constexpr TextEntry italian[] = {
    {u"rateInvalid", u"Inserisci una tariffa valida, per esempio 62,50."},
    {u"priceInvalid", u"Inserisci un importo valido, per esempio 1.250,50."},
    {u"numberInvalid", u"Inserisci un numero valido, per esempio 12,5."},
    {u"rateOwnPrice", u"Questa attività ha un prezzo proprio. Modificalo in {section}."},
};

constexpr TextEntry portuguese[] = {
    {u"rateInvalid", u"Introduz uma tarifa válida, por exemplo 62,50."},
    {u"priceInvalid", u"Introduz um valor válido, por exemplo 1.250,50."},
    {u"numberInvalid", u"Introduz um número válido, por exemplo 12,5."},
    {u"rateOwnPrice", u"Esta tarefa tem um preço próprio. Altera-o em {section}."},
};

// Japanese and Thai use the decimal point and no thousands mark, as English does: 62.50 and
// 1250.50.
constexpr TextEntry japanese[] = {
    {u"rateInvalid", u"有効な単価を入力してください（例：62.50）。"},
    {u"priceInvalid", u"有効な金額を入力してください（例：1250.50）。"},
    {u"numberInvalid", u"有効な数値を入力してください（例：12.5）。"},
    {u"rateOwnPrice", u"このタスクには独自の価格があります。{section}で変更してください。"},
};

constexpr TextEntry thai[] = {
    {u"rateInvalid", u"กรอกเรตที่ถูกต้อง เช่น 62.50"},
    {u"priceInvalid", u"กรอกจำนวนเงินที่ถูกต้อง เช่น 1250.50"},
    {u"numberInvalid", u"กรอกตัวเลขที่ถูกต้อง เช่น 12.5"},
    {u"rateOwnPrice", u"งานนี้มีราคาของตัวเอง เปลี่ยนได้ที่ {section}"},
};

} // namespace

const LanguageTables& amountCheckLocales()
{
    // The braces carry no language codes, so position alone says which language an array is for.
    // All nine have the same element type and length, so nothing in their types would show that
    // two had changed places.
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{english, dutch, german, french, spanish, italian, portuguese, japanese, thai});
    return tables;
}
