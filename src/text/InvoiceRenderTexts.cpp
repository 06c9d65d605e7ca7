#include "text/FeatureTexts.h"

namespace {

// The live invoice preview.

constexpr TextEntry english[] = {
    {u"invoicePreviewGenerating", u"Generating in your house style…"},
    {u"invoicePreviewName", u"Invoice preview"},
    {u"invoicePreviewBusy", u"Updating the preview"},
};

constexpr TextEntry dutch[] = {
    {u"invoicePreviewGenerating", u"Genereren in jouw huisstijl…"},
    {u"invoicePreviewName", u"Voorbeeld van de factuur"},
    {u"invoicePreviewBusy", u"Voorbeeld wordt bijgewerkt"},
};

constexpr TextEntry german[] = {
    {u"invoicePreviewGenerating", u"Wird in deinem Hausstil erstellt…"},
    {u"invoicePreviewName", u"Rechnungsvorschau"},
    {u"invoicePreviewBusy", u"Vorschau wird aktualisiert"},
};

constexpr TextEntry french[] = {
    {u"invoicePreviewGenerating", u"Génération dans votre charte graphique…"},
    {u"invoicePreviewName", u"Aperçu de la facture"},
    {u"invoicePreviewBusy", u"Mise à jour de l’aperçu"},
};

constexpr TextEntry spanish[] = {
    {u"invoicePreviewGenerating", u"Generando con tu estilo de marca…"},
    {u"invoicePreviewName", u"Vista previa de la factura"},
    {u"invoicePreviewBusy", u"Actualizando la vista previa"},
};

constexpr TextEntry italian[] = {
    {u"invoicePreviewGenerating", u"Generazione nel tuo stile aziendale…"},
    {u"invoicePreviewName", u"Anteprima della fattura"},
    {u"invoicePreviewBusy", u"Aggiornamento dell’anteprima"},
};

constexpr TextEntry portuguese[] = {
    {u"invoicePreviewGenerating", u"A gerar no seu estilo de marca…"},
    {u"invoicePreviewName", u"Pré-visualização da fatura"},
    {u"invoicePreviewBusy", u"A atualizar a pré-visualização"},
};

constexpr TextEntry japanese[] = {
    {u"invoicePreviewGenerating", u"あなたのブランドスタイルで作成中…"},
    {u"invoicePreviewName", u"請求書のプレビュー"},
    {u"invoicePreviewBusy", u"プレビューを更新中"},
};

constexpr TextEntry thai[] = {
    {u"invoicePreviewGenerating", u"กำลังสร้างตามสไตล์แบรนด์ของคุณ…"},
    {u"invoicePreviewName", u"ตัวอย่างใบแจ้งหนี้"},
    {u"invoicePreviewBusy", u"กำลังอัปเดตตัวอย่าง"},
};

} // namespace

const LanguageTables& invoiceRenderLocales()
{
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{english, dutch, german, french, spanish, italian, portuguese, japanese, thai});
    return tables;
}
