/*
 * Supplies the invoice archive's texts by key, with one table for each of nine interface
 * languages. Nine parallel arrays hold the texts that differ by language, and archiveWords holds
 * those that do not. The first call of invoiceArchiveLocales() turns the language arrays into
 * tables and adds the shared words to each; later calls return the same tables. Placeholders such
 * as {status}, {file}, {path} and {error} are still unfilled in what it returns.
 */
#include "text/FeatureTexts.h"

namespace {

// The made-with footer of an invoice, and the invoice archive: its filters, rows, menus and dialogs.

// The archive's own words, the same in every language.
constexpr TextEntry archiveWords[] = {
    {u"archiveAll", u"All"},
    {u"archiveDrafts", u"Drafts"},
    {u"archiveSent", u"Sent"},
    {u"archivePaid", u"Paid"},
    {u"archiveVoid", u"Void"},
    {u"archiveRefresh", u"Refresh"},
    {u"archiveEmptyTitle", u"Nog geen facturen"},
    {u"archiveEmptyText",
     u"Compose your first invoice on the left. It will appear here as soon as you save it."},
    {u"statusDraft", u"Draft"},
    {u"statusSent", u"Sent"},
    {u"statusPaid", u"Paid"},
    {u"statusVoid", u"Void"},
    {u"statusUnfinished", u"Unfinished"},
    {u"archiveMark", u"Mark {status}"},
    {u"archiveMore", u"More"},
    {u"archiveDownload", u"Download PDF"},
    {u"archiveRegenerate", u"Regenereer PDF"},
    {u"archiveRegenerating", u"Bezig met genereren…"},
    {u"archiveDelete", u"Delete invoice"},
    {u"archiveMarkSent", u"Markeer als verzonden"},
    {u"archiveMarkPaid", u"Markeer als betaald"},
    {u"archiveMarkDraft", u"Markeer als concept"},
    {u"archiveDeleteDutch", u"Verwijder factuur"},
    {u"deleteTitle", u"Delete this invoice?"},
    {u"deleteMessage", u"Removing an invoice also releases its tracked entries back to the unbilled pool so "
                       u"they can be billed again."},
    {u"deleteAction", u"Delete"},
    {u"unreadableTitle", u"Bestand is niet leesbaar"},
    {u"unreadableText",
     u"De opgeslagen factuur is corrupt of leeg. Wil je hem nu opnieuw genereren met dezelfde gegevens?"},
    {u"unreadableRegenerate", u"Genereer opnieuw"},
    {u"unreadableCancel", u"Annuleer"},
    {u"regenFailedTitle", u"Genereren mislukt"},
    {u"regenFailedText", u"De PDF kon niet worden hergenereerd. Stuur dit ticket naar support."},
    {u"readyTitle", u"Factuur klaar"},
    {u"readyText", u"Opgeslagen in Downloads als {file}"},
    {u"readyArchived", u" (en bijgewerkt in het archief)."},
    {u"readyUploadFailed", u".\n\nLet op: de upload naar het archief is mislukt."},
    {u"readyPlainPage", u"\n\nLet op: het ontwerp van de factuur kon niet worden afgedrukt, dus bevat de PDF "
                        u"de eenvoudige factuurpagina."},
    {u"readyReveal", u"Toon in map"},
    {u"readyClose", u"Sluit"},
    {u"writeFailedTitle", u"Opslaan mislukt"},
    {u"writeFailedText", u"De PDF is gegenereerd maar kon niet in Downloads worden opgeslagen. Controleer "
                         u"schrijfrechten op {path}."},
};

// The nine language arrays hold the same twelve keys, so a new text needs nine entries.
// saveUnfinishedKept and saveUnfinishedKeptBecause say the same, the second with a reason: with
// "disk full" for {error} it reads "could not be removed again (disk full): it is in the archive
// as unfinished". That last word matches the label statusUnfinished in archiveWords, so change
// both together.
constexpr TextEntry invoiceArchiveTextsEnglish[] = {
    {u"invoiceFooter", u"Made with Vornelo · vornelo.app"},
    {u"voidTitle", u"Void this invoice?"},
    {u"voidMessage", u"Its hours can be billed again. This cannot be undone."},
    {u"voidAction", u"Void invoice"},
    {u"invoiceErrVoidFinal", u"This invoice is void. A void invoice cannot be changed back."},
    {u"regenTitle", u"Replace the stored PDF?"},
    {u"invoiceRegenerateConfirm", u"This replaces the stored PDF of this invoice with a new one, built from "
                                  u"the invoice lines and the current details of its template. Continue?"},
    {u"invoiceRegenerateGo", u"Replace PDF"},
    {u"saveUnfinishedKept",
     u"The invoice could not be removed again: it is in the archive as unfinished. Delete it there."},
    {u"saveUnfinishedKeptBecause", u"The invoice could not be removed again ({error}): it is in the archive "
                                   u"as unfinished. Delete it there."},
    {u"unfinishedRegenTitle", u"This invoice was not saved completely"},
    {u"unfinishedRegenText", u"Its save stopped before its lines and PDF were stored, so a PDF made now "
                             u"would not match the invoice. Delete it, then make the invoice again."},
};

// Neighbouring string literals are joined with nothing between them, so the space has to stand
// inside the quotes. The first piece of saveUnfinishedKept ends in "in het " and the next starts
// with "archief"; without that last space the user would read "hetarchief". Check this whenever a
// text is wrapped anew.
constexpr TextEntry invoiceArchiveTextsDutch[] = {
    {u"invoiceFooter", u"Gemaakt met Vornelo · vornelo.app"},
    {u"voidTitle", u"Deze factuur ongeldig maken?"},
    {u"voidMessage", u"De uren zijn daarna weer te factureren. Dit kan niet ongedaan worden gemaakt."},
    {u"voidAction", u"Maak ongeldig"},
    {u"invoiceErrVoidFinal", u"Deze factuur is ongeldig gemaakt. Dat kan niet worden teruggedraaid."},
    {u"regenTitle", u"De opgeslagen pdf vervangen?"},
    {u"invoiceRegenerateConfirm", u"Dit vervangt de opgeslagen pdf van deze factuur door een nieuwe, gemaakt "
                                  u"uit de factuurregels en de huidige gegevens van de template. Doorgaan?"},
    {u"invoiceRegenerateGo", u"Pdf vervangen"},
    {u"saveUnfinishedKept", u"De factuur kon niet weer worden verwijderd: hij staat als onvoltooid in het "
                            u"archief. Verwijder hem daar."},
    {u"saveUnfinishedKeptBecause", u"De factuur kon niet weer worden verwijderd ({error}): hij staat als "
                                   u"onvoltooid in het archief. Verwijder hem daar."},
    {u"unfinishedRegenTitle", u"Deze factuur is niet volledig opgeslagen"},
    {u"unfinishedRegenText",
     u"Het opslaan stopte voordat de regels en de pdf waren bewaard, dus een pdf die nu wordt gemaakt zou "
     u"niet kloppen met de factuur. Verwijder hem en maak de factuur opnieuw."},
};

// invoiceRegenerateConfirm names two sources for the new PDF: the invoice's own lines and the
// template's details as they are now. Because of the second, a replaced PDF can differ from the
// stored one although the lines did not change. A shorter wording should therefore keep the word
// for current, here "aktuellen".
constexpr TextEntry invoiceArchiveTextsGerman[] = {
    {u"invoiceFooter", u"Erstellt mit Vornelo · vornelo.app"},
    {u"voidTitle", u"Diese Rechnung stornieren?"},
    {u"voidMessage",
     u"Ihre Stunden können erneut abgerechnet werden. Das kann nicht rückgängig gemacht werden."},
    {u"voidAction", u"Rechnung stornieren"},
    {u"invoiceErrVoidFinal",
     u"Diese Rechnung ist storniert. Eine stornierte Rechnung kann nicht zurückgesetzt werden."},
    {u"regenTitle", u"Gespeichertes PDF ersetzen?"},
    {u"invoiceRegenerateConfirm",
     u"Damit wird das gespeicherte PDF dieser Rechnung durch ein neues ersetzt, das aus den "
     u"Rechnungspositionen und den aktuellen Angaben ihrer Vorlage erstellt wird. Fortfahren?"},
    {u"invoiceRegenerateGo", u"PDF ersetzen"},
    {u"saveUnfinishedKept", u"Die Rechnung konnte nicht wieder entfernt werden: Sie steht als unvollständig "
                            u"im Archiv. Löschen Sie sie dort."},
    {u"saveUnfinishedKeptBecause", u"Die Rechnung konnte nicht wieder entfernt werden ({error}): Sie steht "
                                   u"als unvollständig im Archiv. Löschen Sie sie dort."},
    {u"unfinishedRegenTitle", u"Diese Rechnung wurde nicht vollständig gespeichert"},
    {u"unfinishedRegenText",
     u"Das Speichern brach ab, bevor ihre Positionen und das PDF gespeichert waren; ein jetzt erstelltes PDF "
     u"würde nicht zur Rechnung passen. Löschen Sie sie und erstellen Sie die Rechnung neu."},
};

// The noun in voidAction matters. "Annuler" alone is the French word for Cancel in Loc::tables(),
// so a button cut down to the verb could be taken for leaving the dialog instead of voiding the
// invoice. The space before "?" and ":" is French spelling and part of the text.
constexpr TextEntry invoiceArchiveTextsFrench[] = {
    {u"invoiceFooter", u"Créé avec Vornelo · vornelo.app"},
    {u"voidTitle", u"Annuler cette facture ?"},
    {u"voidMessage", u"Ses heures pourront être facturées à nouveau. Cette action est irréversible."},
    {u"voidAction", u"Annuler la facture"},
    {u"invoiceErrVoidFinal", u"Cette facture est annulée. Une facture annulée ne peut pas être rétablie."},
    {u"regenTitle", u"Remplacer le PDF enregistré ?"},
    {u"invoiceRegenerateConfirm",
     u"Le PDF enregistré de cette facture sera remplacé par un nouveau, créé à partir des lignes de la "
     u"facture et des informations actuelles de son modèle. Continuer ?"},
    {u"invoiceRegenerateGo", u"Remplacer le PDF"},
    {u"saveUnfinishedKept", u"La facture n'a pas pu être supprimée : elle figure dans les archives comme "
                            u"inachevée. Supprimez-la là."},
    {u"saveUnfinishedKeptBecause", u"La facture n'a pas pu être supprimée ({error}) : elle figure dans les "
                                   u"archives comme inachevée. Supprimez-la là."},
    {u"unfinishedRegenTitle", u"Cette facture n'a pas été entièrement enregistrée"},
    {u"unfinishedRegenText",
     u"L'enregistrement s'est arrêté avant que ses lignes et son PDF soient stockés : un PDF créé maintenant "
     u"ne correspondrait pas à la facture. Supprimez-la, puis créez la facture à nouveau."},
};

// The opening question mark goes where the question starts, not where the text starts: in
// invoiceRegenerateConfirm it follows a whole statement. {error} is a name for code to find, so it
// stays untranslated in each array; under another name, a replacement of {error} would miss it and
// the braces would reach the user.
constexpr TextEntry invoiceArchiveTextsSpanish[] = {
    {u"invoiceFooter", u"Hecho con Vornelo · vornelo.app"},
    {u"voidTitle", u"¿Anular esta factura?"},
    {u"voidMessage", u"Sus horas se podrán volver a facturar. Esto no se puede deshacer."},
    {u"voidAction", u"Anular factura"},
    {u"invoiceErrVoidFinal", u"Esta factura está anulada. Una factura anulada no se puede restablecer."},
    {u"regenTitle", u"¿Reemplazar el PDF guardado?"},
    {u"invoiceRegenerateConfirm",
     u"Esto reemplaza el PDF guardado de esta factura por uno nuevo, creado a partir de las líneas de la "
     u"factura y los datos actuales de su plantilla. ¿Continuar?"},
    {u"invoiceRegenerateGo", u"Reemplazar PDF"},
    {u"saveUnfinishedKept",
     u"No se pudo quitar la factura: está en el archivo como inacabada. Elimínala allí."},
    {u"saveUnfinishedKeptBecause",
     u"No se pudo quitar la factura ({error}): está en el archivo como inacabada. Elimínala allí."},
    {u"unfinishedRegenTitle", u"Esta factura no se guardó por completo"},
    {u"unfinishedRegenText",
     u"El guardado se detuvo antes de almacenar sus líneas y su PDF, así que un PDF creado ahora no "
     u"coincidiría con la factura. Elimínala y vuelve a crear la factura."},
};

// Voiding and undoing share a verb here: voidTitle asks with "Annullare", and voidMessage says
// with "annullata" that the step is final. As in French, the bare "Annulla" is the Cancel word in
// Loc::tables(), so voidAction needs "fattura" to be clear.
constexpr TextEntry invoiceArchiveTextsItalian[] = {
    {u"invoiceFooter", u"Creato con Vornelo · vornelo.app"},
    {u"voidTitle", u"Annullare questa fattura?"},
    {u"voidMessage",
     u"Le sue ore potranno essere fatturate di nuovo. Questa operazione non può essere annullata."},
    {u"voidAction", u"Annulla fattura"},
    {u"invoiceErrVoidFinal",
     u"Questa fattura è annullata. Una fattura annullata non può essere ripristinata."},
    {u"regenTitle", u"Sostituire il PDF salvato?"},
    {u"invoiceRegenerateConfirm",
     u"Il PDF salvato di questa fattura verrà sostituito da uno nuovo, creato dalle righe della fattura e "
     u"dai dati attuali del suo modello. Continuare?"},
    {u"invoiceRegenerateGo", u"Sostituisci PDF"},
    {u"saveUnfinishedKept",
     u"Non è stato possibile rimuovere la fattura: è nell'archivio come incompleta. Eliminala da lì."},
    {u"saveUnfinishedKeptBecause", u"Non è stato possibile rimuovere la fattura ({error}): è nell'archivio "
                                   u"come incompleta. Eliminala da lì."},
    {u"unfinishedRegenTitle", u"Questa fattura non è stata salvata del tutto"},
    {u"unfinishedRegenText",
     u"Il salvataggio si è interrotto prima che le righe e il PDF fossero memorizzati, quindi un PDF creato "
     u"ora non corrisponderebbe alla fattura. Eliminala e crea di nuovo la fattura."},
};

// The regenerate texts and the unfinishedRegen texts are not interchangeable. The first ask for
// consent to replace a stored PDF. The second explain that the save stopped before the lines and
// the PDF were stored, so that a PDF made now would not match the invoice, and advise deleting it
// and starting again.
constexpr TextEntry invoiceArchiveTextsPortuguese[] = {
    {u"invoiceFooter", u"Feito com Vornelo · vornelo.app"},
    {u"voidTitle", u"Anular esta fatura?"},
    {u"voidMessage", u"As horas poderão ser faturadas novamente. Isto não pode ser anulado."},
    {u"voidAction", u"Anular fatura"},
    {u"invoiceErrVoidFinal", u"Esta fatura está anulada. Uma fatura anulada não pode ser reposta."},
    {u"regenTitle", u"Substituir o PDF guardado?"},
    {u"invoiceRegenerateConfirm", u"Isto substitui o PDF guardado desta fatura por um novo, criado a partir "
                                  u"das linhas da fatura e dos dados atuais do seu modelo. Continuar?"},
    {u"invoiceRegenerateGo", u"Substituir PDF"},
    {u"saveUnfinishedKept",
     u"Não foi possível remover a fatura: está no arquivo como inacabada. Elimine-a lá."},
    {u"saveUnfinishedKeptBecause",
     u"Não foi possível remover a fatura ({error}): está no arquivo como inacabada. Elimine-a lá."},
    {u"unfinishedRegenTitle", u"Esta fatura não foi guardada por completo"},
    {u"unfinishedRegenText", u"A gravação parou antes de as linhas e o PDF serem guardados, por isso um PDF "
                             u"criado agora não corresponderia à fatura. Elimine-a e crie a fatura de novo."},
};

// Japanese runs without spaces, so the pieces of a split literal must meet without one. In
// unfinishedRegenText the break falls inside a word, between "一致しま" and "せん", and a space added
// there would be seen in the middle of it. The brackets around {error} are full-width, but its
// braces stay ASCII.
constexpr TextEntry invoiceArchiveTextsJapanese[] = {
    {u"invoiceFooter", u"Vorneloで作成 · vornelo.app"},
    {u"voidTitle", u"この請求書を無効にしますか？"},
    {u"voidMessage", u"この請求書の時間は再び請求できるようになります。この操作は取り消せません。"},
    {u"voidAction", u"請求書を無効にする"},
    {u"invoiceErrVoidFinal", u"この請求書は無効です。無効にした請求書は元に戻せません。"},
    {u"regenTitle", u"保存済みのPDFを置き換えますか？"},
    {u"invoiceRegenerateConfirm", u"この請求書の保存済みPDFを、請求明細とテンプレートの現在の情報から作成した"
                                  u"新しいPDFに置き換えます。続けますか？"},
    {u"invoiceRegenerateGo", u"PDFを置き換える"},
    {u"saveUnfinishedKept",
     u"請求書を取り消せませんでした。未完了としてアーカイブにあります。そこで削除してください。"},
    {u"saveUnfinishedKeptBecause",
     u"請求書を取り消せませんでした（{error}）。未完了としてアーカイブにあります。そこで削除してください。"},
    {u"unfinishedRegenTitle", u"この請求書は完全には保存されていません"},
    {u"unfinishedRegenText", u"明細とPDFが保存される前に保存が止まったため、今PDFを作成しても請求書と一致しま"
                             u"せん。削除してから、請求書を作り直してください。"},
};

// Thai sets a space between sentences, not between words, and these questions carry no question
// mark. The first piece of invoiceRegenerateConfirm therefore ends in a space, which parts the
// statement from the closing question in the next piece. Without it the two would run together.
constexpr TextEntry invoiceArchiveTextsThai[] = {
    {u"invoiceFooter", u"สร้างด้วย Vornelo · vornelo.app"},
    {u"voidTitle", u"ยกเลิกใบแจ้งหนี้นี้หรือไม่"},
    {u"voidMessage", u"ชั่วโมงของใบแจ้งหนี้นี้จะเรียกเก็บได้อีกครั้ง การดำเนินการนี้ย้อนกลับไม่ได้"},
    {u"voidAction", u"ยกเลิกใบแจ้งหนี้"},
    {u"invoiceErrVoidFinal", u"ใบแจ้งหนี้นี้ถูกยกเลิกแล้ว ใบแจ้งหนี้ที่ยกเลิกแล้วเปลี่ยนกลับไม่ได้"},
    {u"regenTitle", u"แทนที่ PDF ที่บันทึกไว้หรือไม่"},
    {u"invoiceRegenerateConfirm",
     u"การดำเนินการนี้จะแทนที่ PDF ที่บันทึกไว้ของใบแจ้งหนี้นี้ด้วยไฟล์ใหม่ที่สร้างจากรายการในใบแจ้งหนี้และรายละเอียดปัจจุบันของเทมเพลต "
     u"ดำเนินการต่อหรือไม่"},
    {u"invoiceRegenerateGo", u"แทนที่ PDF"},
    {u"saveUnfinishedKept", u"ไม่สามารถลบใบแจ้งหนี้ออกได้ ใบแจ้งหนี้อยู่ในคลังเป็นรายการที่ยังไม่เสร็จ โปรดลบที่นั่น"},
    {u"saveUnfinishedKeptBecause",
     u"ไม่สามารถลบใบแจ้งหนี้ออกได้ ({error}) ใบแจ้งหนี้อยู่ในคลังเป็นรายการที่ยังไม่เสร็จ โปรดลบที่นั่น"},
    {u"unfinishedRegenTitle", u"ใบแจ้งหนี้นี้บันทึกไม่สมบูรณ์"},
    {u"unfinishedRegenText",
     u"การบันทึกหยุดลงก่อนที่รายการและ PDF จะถูกจัดเก็บ PDF ที่สร้างตอนนี้จึงไม่ตรงกับใบแจ้งหนี้ โปรดลบแล้วสร้างใบแจ้งหนี้ใหม่"},
};

} // namespace

// The reference stays valid until the program destroys its statics, so a caller may keep it
// instead of copying nine tables. C++ makes other threads wait while one initialises a
// function-local static, so two first calls at the same time still build the tables once.
const LanguageTables& invoiceArchiveLocales()
{
    // The lambda is called on the spot and its result initialises the static. This way the tables
    // can be changed in several steps while they are being built and still be const for everyone
    // afterwards.
    static const LanguageTables tables = [] {
        // The arrays carry no language code, so their place in this list decides which language
        // they serve: English first, Dutch second, Thai last. With the German and French arrays
        // swapped, German users would read French. InterfaceLanguages is filled in the same order
        // for the preview and menu bar texts.
        LanguageTables made = makeLanguageTables(InterfaceLanguages{
            invoiceArchiveTextsEnglish, invoiceArchiveTextsDutch, invoiceArchiveTextsGerman,
            invoiceArchiveTextsFrench, invoiceArchiveTextsSpanish, invoiceArchiveTextsItalian,
            invoiceArchiveTextsPortuguese, invoiceArchiveTextsJapanese, invoiceArchiveTextsThai});
        // These words reach each language as written, so readyClose is "Sluit" for Japanese users
        // too. To translate one, move its key into all nine language arrays and remove it here;
        // left in both, the shared word would replace the translation, as Qt's insert overwrites
        // equal keys. Some entries are parts of a sentence: readyText has no full stop, and
        // readyArchived or readyUploadFailed brings it, as in "als a.pdf" followed by " (en
        // bijgewerkt in het archief)."
        const TextTable words = makeTextTable(archiveWords);
        // The loop variable has to be a reference. A plain TextTable would be a copy, and the
        // words would be added to copies that are then thrown away. The shared words and the
        // language texts have no key in common, so the merge overwrites nothing and the order of
        // the two steps does not affect the result.
        for (TextTable& table : made)
            table.insert(words);
        return made;
    }();
    return tables;
}
