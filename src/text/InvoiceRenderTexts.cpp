/*
 * Supplies the texts of the invoice preview in nine languages: its name, its two progress
 * messages, and a failure message with an explanation. Each array has the same five keys, and
 * invoiceRenderLocales() makes them into tables on its first call and returns those same tables
 * from then on. The texts contain no placeholders, so they can be shown exactly as they are looked
 * up.
 */
#include "text/FeatureTexts.h"

namespace {

// The live invoice preview.

constexpr TextEntry invoiceRenderTextsEnglish[] = {
    {u"invoicePreviewGenerating", u"Generating in your house style…"},
    {u"invoicePreviewName", u"Invoice preview"},
    {u"invoicePreviewBusy", u"Updating the preview"},
    {u"invoicePreviewFailed", u"The preview could not be made."},
    {u"invoicePreviewFailedWhy",
     u"Printing it failed or took too long. A long invoice can take a few minutes on a busy computer."},
};

// invoicePreviewFailed says what happened and invoicePreviewFailedWhy gives the possible causes.
// The second covers two cases, a print that failed and one that took too long, so a translation
// must keep the "or" between them, here "of".
constexpr TextEntry invoiceRenderTextsDutch[] = {
    {u"invoicePreviewGenerating", u"Genereren in jouw huisstijl…"},
    {u"invoicePreviewName", u"Voorbeeld van de factuur"},
    {u"invoicePreviewBusy", u"Voorbeeld wordt bijgewerkt"},
    {u"invoicePreviewFailed", u"Het voorbeeld kon niet worden gemaakt."},
    {u"invoicePreviewFailedWhy", u"Het afdrukken mislukte of duurde te lang. Een lange factuur kan op een "
                                 u"drukke computer een paar minuten duren."},
};

constexpr TextEntry invoiceRenderTextsGerman[] = {
    {u"invoicePreviewGenerating", u"Wird in deinem Hausstil erstellt…"},
    {u"invoicePreviewName", u"Rechnungsvorschau"},
    {u"invoicePreviewBusy", u"Vorschau wird aktualisiert"},
    {u"invoicePreviewFailed", u"Die Vorschau konnte nicht erstellt werden."},
    {u"invoicePreviewFailedWhy", u"Das Drucken ist fehlgeschlagen oder hat zu lange gedauert. Eine lange "
                                 u"Rechnung kann auf einem ausgelasteten Computer einige Minuten dauern."},
};

// The apostrophes here and in the Italian array are the typographic ’, while the archive texts use
// the plain '. A search for "l'aperçu" typed with the plain sign finds nothing in this array.
constexpr TextEntry invoiceRenderTextsFrench[] = {
    {u"invoicePreviewGenerating", u"Génération dans votre charte graphique…"},
    {u"invoicePreviewName", u"Aperçu de la facture"},
    {u"invoicePreviewBusy", u"Mise à jour de l’aperçu"},
    {u"invoicePreviewFailed", u"L’aperçu n’a pas pu être créé."},
    {u"invoicePreviewFailedWhy", u"L’impression a échoué ou a pris trop de temps. Une longue facture peut "
                                 u"prendre quelques minutes sur un ordinateur occupé."},
};

constexpr TextEntry invoiceRenderTextsSpanish[] = {
    {u"invoicePreviewGenerating", u"Generando con tu estilo de marca…"},
    {u"invoicePreviewName", u"Vista previa de la factura"},
    {u"invoicePreviewBusy", u"Actualizando la vista previa"},
    {u"invoicePreviewFailed", u"No se pudo crear la vista previa."},
    {u"invoicePreviewFailedWhy", u"La impresión falló o tardó demasiado. Una factura larga puede tardar unos "
                                 u"minutos en un ordenador ocupado."},
};

// The first piece of invoicePreviewFailedWhy ends in a space because the compiler joins the two
// pieces as they stand; "lunga" and "può" would otherwise become one word.
constexpr TextEntry invoiceRenderTextsItalian[] = {
    {u"invoicePreviewGenerating", u"Generazione nel tuo stile aziendale…"},
    {u"invoicePreviewName", u"Anteprima della fattura"},
    {u"invoicePreviewBusy", u"Aggiornamento dell’anteprima"},
    {u"invoicePreviewFailed", u"Non è stato possibile creare l’anteprima."},
    {u"invoicePreviewFailedWhy", u"La stampa non è riuscita o ha richiesto troppo tempo. Una fattura lunga "
                                 u"può richiedere qualche minuto su un computer occupato."},
};

constexpr TextEntry invoiceRenderTextsPortuguese[] = {
    {u"invoicePreviewGenerating", u"A gerar no seu estilo de marca…"},
    {u"invoicePreviewName", u"Pré-visualização da fatura"},
    {u"invoicePreviewBusy", u"A atualizar a pré-visualização"},
    {u"invoicePreviewFailed", u"Não foi possível criar a pré-visualização."},
    {u"invoicePreviewFailedWhy", u"A impressão falhou ou demorou demasiado. Uma fatura longa pode demorar "
                                 u"alguns minutos num computador ocupado."},
};

// The break in invoicePreviewFailedWhy falls inside the word for computer, between "コンピュ" and
// "ーター". No space may be added on either side of it, unlike in the European arrays.
constexpr TextEntry invoiceRenderTextsJapanese[] = {
    {u"invoicePreviewGenerating", u"あなたのブランドスタイルで作成中…"},
    {u"invoicePreviewName", u"請求書のプレビュー"},
    {u"invoicePreviewBusy", u"プレビューを更新中"},
    {u"invoicePreviewFailed", u"プレビューを作成できませんでした。"},
    {u"invoicePreviewFailedWhy", u"印刷に失敗したか、時間がかかりすぎました。長い請求書は、負荷の高いコンピュ"
                                 u"ーターでは数分かかることがあります。"},
};

// invoicePreviewFailedWhy is one unbroken literal, and the space within it separates two
// sentences. If the line is split there, the space has to stay in one of the pieces.
constexpr TextEntry invoiceRenderTextsThai[] = {
    {u"invoicePreviewGenerating", u"กำลังสร้างตามสไตล์แบรนด์ของคุณ…"},
    {u"invoicePreviewName", u"ตัวอย่างใบแจ้งหนี้"},
    {u"invoicePreviewBusy", u"กำลังอัปเดตตัวอย่าง"},
    {u"invoicePreviewFailed", u"ไม่สามารถสร้างตัวอย่างได้"},
    {u"invoicePreviewFailedWhy",
     u"การพิมพ์ล้มเหลวหรือใช้เวลานานเกินไป ใบแจ้งหนี้ที่ยาวอาจใช้เวลาสองสามนาทีบนคอมพิวเตอร์ที่ทำงานหนัก"},
};

} // namespace

const LanguageTables& invoiceRenderLocales()
{
    // Each array is tied to its language by position alone, so a new or moved array must keep to
    // the order of InterfaceLanguages. The static is built once, even when several threads ask for
    // it first, and is const from the start because a single expression makes it.
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{invoiceRenderTextsEnglish, invoiceRenderTextsDutch, invoiceRenderTextsGerman,
                           invoiceRenderTextsFrench, invoiceRenderTextsSpanish, invoiceRenderTextsItalian,
                           invoiceRenderTextsPortuguese, invoiceRenderTextsJapanese, invoiceRenderTextsThai});
    return tables;
}
