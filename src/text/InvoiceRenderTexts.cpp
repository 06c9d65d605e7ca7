#include "text/FeatureTexts.h"

namespace {

// The live invoice preview.

constexpr TextEntry invoiceRenderTextsEnglish[] = {
    {u"invoicePreviewGenerating", u"Generating in your house style…"},
    {u"invoicePreviewName", u"Invoice preview"},
    {u"invoicePreviewBusy", u"Updating the preview"},
};

constexpr TextEntry invoiceRenderTextsDutch[] = {
    {u"invoicePreviewGenerating", u"Genereren in jouw huisstijl…"},
    {u"invoicePreviewName", u"Voorbeeld van de factuur"},
    {u"invoicePreviewBusy", u"Voorbeeld wordt bijgewerkt"},
};

constexpr TextEntry invoiceRenderTextsGerman[] = {
    {u"invoicePreviewGenerating", u"Wird in deinem Hausstil erstellt…"},
    {u"invoicePreviewName", u"Rechnungsvorschau"},
    {u"invoicePreviewBusy", u"Vorschau wird aktualisiert"},
};

constexpr TextEntry invoiceRenderTextsFrench[] = {
    {u"invoicePreviewGenerating", u"Génération dans votre charte graphique…"},
    {u"invoicePreviewName", u"Aperçu de la facture"},
    {u"invoicePreviewBusy", u"Mise à jour de l’aperçu"},
};

constexpr TextEntry invoiceRenderTextsSpanish[] = {
    {u"invoicePreviewGenerating", u"Generando con tu estilo de marca…"},
    {u"invoicePreviewName", u"Vista previa de la factura"},
    {u"invoicePreviewBusy", u"Actualizando la vista previa"},
};

constexpr TextEntry invoiceRenderTextsItalian[] = {
    {u"invoicePreviewGenerating", u"Generazione nel tuo stile aziendale…"},
    {u"invoicePreviewName", u"Anteprima della fattura"},
    {u"invoicePreviewBusy", u"Aggiornamento dell’anteprima"},
};

constexpr TextEntry invoiceRenderTextsPortuguese[] = {
    {u"invoicePreviewGenerating", u"A gerar no seu estilo de marca…"},
    {u"invoicePreviewName", u"Pré-visualização da fatura"},
    {u"invoicePreviewBusy", u"A atualizar a pré-visualização"},
};

constexpr TextEntry invoiceRenderTextsJapanese[] = {
    {u"invoicePreviewGenerating", u"あなたのブランドスタイルで作成中…"},
    {u"invoicePreviewName", u"請求書のプレビュー"},
    {u"invoicePreviewBusy", u"プレビューを更新中"},
};

constexpr TextEntry invoiceRenderTextsThai[] = {
    {u"invoicePreviewGenerating", u"กำลังสร้างตามสไตล์แบรนด์ของคุณ…"},
    {u"invoicePreviewName", u"ตัวอย่างใบแจ้งหนี้"},
    {u"invoicePreviewBusy", u"กำลังอัปเดตตัวอย่าง"},
};

} // namespace

const LanguageTables& invoiceRenderLocales()
{
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{invoiceRenderTextsEnglish, invoiceRenderTextsDutch, invoiceRenderTextsGerman,
                           invoiceRenderTextsFrench, invoiceRenderTextsSpanish, invoiceRenderTextsItalian,
                           invoiceRenderTextsPortuguese, invoiceRenderTextsJapanese, invoiceRenderTextsThai});
    return tables;
}
