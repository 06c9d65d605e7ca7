/*
 * Provides the texts of the calendar import in nine languages: the labels for choosing a task, the
 * state of an event, and the messages on calendars that were read partly or not at all. Nine
 * arrays hold the same 21 keys in the same order, and calendarImportLocales() joins them into one
 * LanguageTables on its first call. The texts leave here with their markers still in place, so the
 * type and order of the markers in a text form a contract with the caller. A changed marker has to
 * change in all nine arrays together.
 */
#include "text/FeatureTexts.h"

namespace {

// The task choice of the calendar import and what kept events out of a day. "%@" and "%ld" are
// filled by the caller.

constexpr TextEntry calendarImportTextsEnglish[] = {
    {u"calHeroSub", u"Pick events from any day. Each one is logged at its own date and time, on a task you "
                    u"already have or on a new task in a project."},
    {u"pickATask", u"Pick a task"},
    {u"calNewTaskSection", u"New task in project"},
    {u"calExistingSection", u"Task you already have"},
    {u"calNewTaskIn", u"New task in %@"},
    {u"calLogged", u"Logged"},
    {u"calNotOver", u"Not over yet"},
    {u"calReaderMissing", u"The calendar reader could not be loaded"},
    {u"calMoreEvents", u"%ld more events on this day are not listed"},
    {u"calFileTooLarge", u"“%@” was not read: it is larger than %ld MB"},
    {u"calZoneRefused", u"“%@” was not read: its time zone “%@” changes too often"},
    {u"calRepeatsCutShort", u"Some repeats of %@ in “%@” could not be worked out for this day"},
    {u"calQuotedTitle", u"“%@”"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ and %ld more"},
    {u"calTooManyRules", u"“%@” was not read: it has more repeat rules than can be worked out"},
    {u"calFileEndsEarly", u"“%@” is incomplete (cut short): only its complete events are shown"},
    {u"calNotACalendar", u"“%@” was not read: it is not an iCalendar file"},
    {u"calTookTooLong", u"“%@” took too long to read; not shown"},
    {u"calReadingFailed", u"“%@” could not be read (its reading stopped); not shown"},
    {u"calStillReading", u"“%@” is still being read; its events are added when it is done"},
};

// The markers carry no position numbers, so only their order tells them apart. In calZoneRefused
// the first %@ is the calendar and the second its time zone; both are text, so a translation that
// swapped them would still fill and simply read wrongly. In calFileTooLarge and calTitlesAndMore
// the text marker comes before the number, and turning them round would pair the number with %@
// and the text with %ld.
constexpr TextEntry calendarImportTextsDutch[] = {
    {u"calHeroSub", u"Kies afspraken van elke dag. Elke afspraak wordt geboekt op zijn eigen datum en tijd, "
                    u"op een taak die je al hebt of op een nieuwe taak in een project."},
    {u"pickATask", u"Kies een taak"},
    {u"calNewTaskSection", u"Nieuwe taak in project"},
    {u"calExistingSection", u"Taak die je al hebt"},
    {u"calNewTaskIn", u"Nieuwe taak in %@"},
    {u"calLogged", u"Geboekt"},
    {u"calNotOver", u"Nog niet afgelopen"},
    {u"calReaderMissing", u"De agendalezer kon niet worden geladen"},
    {u"calMoreEvents", u"%ld andere afspraken op deze dag staan niet in de lijst"},
    {u"calFileTooLarge", u"“%@” is niet gelezen: het is groter dan %ld MB"},
    {u"calZoneRefused", u"“%@” is niet gelezen: de tijdzone “%@” verandert te vaak"},
    {u"calRepeatsCutShort", u"Sommige herhalingen van %@ in “%@” konden voor deze dag niet worden bepaald"},
    {u"calQuotedTitle", u"“%@”"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ en nog %ld"},
    {u"calTooManyRules", u"“%@” is niet gelezen: het heeft meer herhaalregels dan kunnen worden bepaald"},
    {u"calFileEndsEarly", u"“%@” is onvolledig (afgebroken): alleen de volledige afspraken worden getoond"},
    {u"calNotACalendar", u"“%@” is niet gelezen: het is geen iCalendar-bestand"},
    {u"calTookTooLong", u"Het lezen van “%@” duurde te lang; niet getoond"},
    {u"calReadingFailed", u"“%@” kon niet worden gelezen (het lezen stopte); niet getoond"},
    {u"calStillReading", u"“%@” wordt nog gelezen; de afspraken komen erbij zodra het klaar is"},
};

// German quotes open low and close high, „%@“, and the closing mark looks like the one that opens
// a quote in English, so take care when copying texts between arrays. The same marks stand in
// calQuotedTitle and around the calendar names in the messages; a change of style has to cover
// both. Adjacent literals are joined with nothing between them, so calHeroSub needs the space at
// the end of its first piece: without it "Uhrzeit" and "erfasst" would run together.
constexpr TextEntry calendarImportTextsGerman[] = {
    {u"calHeroSub",
     u"Wähle Termine von einem beliebigen Tag. Jeder wird mit seinem eigenen Datum und seiner Uhrzeit "
     u"erfasst, auf einer bestehenden Aufgabe oder auf einer neuen Aufgabe in einem Projekt."},
    {u"pickATask", u"Aufgabe wählen"},
    {u"calNewTaskSection", u"Neue Aufgabe im Projekt"},
    {u"calExistingSection", u"Bestehende Aufgabe"},
    {u"calNewTaskIn", u"Neue Aufgabe in %@"},
    {u"calLogged", u"Erfasst"},
    {u"calNotOver", u"Noch nicht vorbei"},
    {u"calReaderMissing", u"Der Kalenderleser konnte nicht geladen werden"},
    {u"calMoreEvents", u"%ld weitere Termine an diesem Tag sind nicht aufgeführt"},
    {u"calFileTooLarge", u"„%@“ wurde nicht gelesen: die Datei ist größer als %ld MB"},
    {u"calZoneRefused", u"„%@“ wurde nicht gelesen: die Zeitzone „%@“ wechselt zu oft"},
    {u"calRepeatsCutShort",
     u"Einige Wiederholungen von %@ in „%@“ konnten für diesen Tag nicht ermittelt werden"},
    {u"calQuotedTitle", u"„%@“"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ und %ld weitere"},
    {u"calTooManyRules",
     u"„%@“ wurde nicht gelesen: die Datei hat mehr Wiederholungsregeln, als ermittelt werden können"},
    {u"calFileEndsEarly",
     u"„%@“ ist unvollständig (abgeschnitten): nur die vollständigen Termine werden angezeigt"},
    {u"calNotACalendar", u"„%@“ wurde nicht gelesen: die Datei ist keine iCalendar-Datei"},
    {u"calTookTooLong", u"Das Lesen von „%@“ dauerte zu lange; nicht angezeigt"},
    {u"calReadingFailed", u"„%@“ konnte nicht gelesen werden (das Lesen brach ab); nicht angezeigt"},
    {u"calStillReading", u"„%@“ wird noch gelesen; die Termine kommen hinzu, sobald es fertig ist"},
};

// French has spaces inside the guillemets and before colons and semicolons, so the caller passes a
// bare name for « %@ ». The unit is translated as well, MB becoming Mo, but the number is not
// converted: calFileTooLarge filled with 5 reads "il dépasse 5 Mo", so the value has to be in
// megabytes, not bytes. The user is addressed with the formal "vous", as in "Choisissez", where
// the Dutch, German, Spanish, Italian and Portuguese texts use the informal form.
constexpr TextEntry calendarImportTextsFrench[] = {
    {u"calHeroSub", u"Choisissez des événements de n'importe quel jour. Chacun est enregistré à sa propre "
                    u"date et heure, sur une tâche existante ou sur une nouvelle tâche d'un projet."},
    {u"pickATask", u"Choisir une tâche"},
    {u"calNewTaskSection", u"Nouvelle tâche dans un projet"},
    {u"calExistingSection", u"Tâche existante"},
    {u"calNewTaskIn", u"Nouvelle tâche dans %@"},
    {u"calLogged", u"Enregistré"},
    {u"calNotOver", u"Pas encore terminé"},
    {u"calReaderMissing", u"Le lecteur de calendriers n'a pas pu être chargé"},
    {u"calMoreEvents", u"%ld autres événements de ce jour ne sont pas listés"},
    {u"calFileTooLarge", u"« %@ » n'a pas été lu : il dépasse %ld Mo"},
    {u"calZoneRefused", u"« %@ » n'a pas été lu : son fuseau horaire « %@ » change trop souvent"},
    {u"calRepeatsCutShort",
     u"Certaines répétitions de %@ dans « %@ » n'ont pas pu être calculées pour ce jour"},
    {u"calQuotedTitle", u"« %@ »"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ et %ld autres"},
    {u"calTooManyRules",
     u"« %@ » n'a pas été lu : il contient plus de règles de répétition qu'il n'est possible d'en calculer"},
    {u"calFileEndsEarly", u"« %@ » est incomplet (tronqué) : seuls ses événements complets sont affichés"},
    {u"calNotACalendar", u"« %@ » n'a pas été lu : ce n'est pas un fichier iCalendar"},
    {u"calTookTooLong", u"La lecture de « %@ » a pris trop de temps ; non affiché"},
    {u"calReadingFailed", u"« %@ » n'a pas pu être lu (sa lecture s'est arrêtée) ; non affiché"},
    {u"calStillReading",
     u"« %@ » est encore en cours de lecture ; ses événements s'ajouteront une fois la lecture terminée"},
};

// Three entries are pieces of a list of event titles rather than whole messages: calQuotedTitle
// wraps one title, calTitleSeparator goes between two, and calTitlesAndMore adds the number left
// out. With titles A and B named and three more left out, the pieces give «A», «B» y 3 más. The
// first %@ of calRepeatsCutShort has no quotes around it, so a list built this way fits there
// without doubled marks.
constexpr TextEntry calendarImportTextsSpanish[] = {
    {u"calHeroSub", u"Elige eventos de cualquier día. Cada uno se registra con su propia fecha y hora, en "
                    u"una tarea que ya tienes o en una tarea nueva de un proyecto."},
    {u"pickATask", u"Elige una tarea"},
    {u"calNewTaskSection", u"Nueva tarea en un proyecto"},
    {u"calExistingSection", u"Tarea que ya tienes"},
    {u"calNewTaskIn", u"Nueva tarea en %@"},
    {u"calLogged", u"Registrado"},
    {u"calNotOver", u"Aún no ha terminado"},
    {u"calReaderMissing", u"No se pudo cargar el lector de calendarios"},
    {u"calMoreEvents", u"%ld eventos más de este día no aparecen en la lista"},
    {u"calFileTooLarge", u"«%@» no se ha leído: ocupa más de %ld MB"},
    {u"calZoneRefused", u"«%@» no se ha leído: su zona horaria «%@» cambia con demasiada frecuencia"},
    {u"calRepeatsCutShort", u"Algunas repeticiones de %@ en «%@» no se pudieron calcular para este día"},
    {u"calQuotedTitle", u"«%@»"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ y %ld más"},
    {u"calTooManyRules",
     u"«%@» no se ha leído: tiene más reglas de repetición de las que se pueden calcular"},
    {u"calFileEndsEarly", u"«%@» está incompleto (cortado): solo se muestran sus eventos completos"},
    {u"calNotACalendar", u"«%@» no se ha leído: no es un archivo iCalendar"},
    {u"calTookTooLong", u"Leer «%@» tardó demasiado; no se muestra"},
    {u"calReadingFailed", u"«%@» no se pudo leer (su lectura se detuvo); no se muestra"},
    {u"calStillReading", u"«%@» aún se está leyendo; sus eventos se añadirán cuando termine"},
};

// The messages differ in how much of a calendar is lost, and a translation must keep that
// difference. calFileTooLarge, calZoneRefused, calTooManyRules and calNotACalendar say it was not
// read. calTookTooLong and calReadingFailed say the reading did not finish and nothing is shown.
// calFileEndsEarly says the complete events are shown, calRepeatsCutShort concerns only some
// repeats on one day, and calStillReading says the events will follow.
constexpr TextEntry calendarImportTextsItalian[] = {
    {u"calHeroSub", u"Scegli eventi di qualsiasi giorno. Ognuno viene registrato con la sua data e ora, su "
                    u"un'attività che hai già o su una nuova attività in un progetto."},
    {u"pickATask", u"Scegli un'attività"},
    {u"calNewTaskSection", u"Nuova attività nel progetto"},
    {u"calExistingSection", u"Attività che hai già"},
    {u"calNewTaskIn", u"Nuova attività in %@"},
    {u"calLogged", u"Registrato"},
    {u"calNotOver", u"Non ancora finito"},
    {u"calReaderMissing", u"Impossibile caricare il lettore dei calendari"},
    {u"calMoreEvents", u"Altri %ld eventi di questo giorno non sono elencati"},
    {u"calFileTooLarge", u"«%@» non è stato letto: supera i %ld MB"},
    {u"calZoneRefused", u"«%@» non è stato letto: il suo fuso orario «%@» cambia troppo spesso"},
    {u"calRepeatsCutShort", u"Alcune ripetizioni di %@ in «%@» non sono state calcolate per questo giorno"},
    {u"calQuotedTitle", u"«%@»"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ e altri %ld"},
    {u"calTooManyRules",
     u"«%@» non è stato letto: ha più regole di ripetizione di quante se ne possano calcolare"},
    {u"calFileEndsEarly", u"«%@» è incompleto (troncato): vengono mostrati solo i suoi eventi completi"},
    {u"calNotACalendar", u"«%@» non è stato letto: non è un file iCalendar"},
    {u"calTookTooLong", u"La lettura di «%@» ha richiesto troppo tempo; non mostrato"},
    {u"calReadingFailed", u"Impossibile leggere «%@» (la lettura si è interrotta); non mostrato"},
    {u"calStillReading", u"«%@» è ancora in lettura; i suoi eventi verranno aggiunti al termine"},
};

// The wording is European Portuguese, with "registado" and "ficheiro", and addresses the user as
// "tu"; new entries should match. calMoreEvents begins with "Mais %ld" where English begins with
// the number itself: a marker may move within its sentence as long as it does not pass another
// one.
constexpr TextEntry calendarImportTextsPortuguese[] = {
    {u"calHeroSub", u"Escolhe eventos de qualquer dia. Cada um é registado na sua própria data e hora, numa "
                    u"tarefa que já tens ou numa nova tarefa de um projeto."},
    {u"pickATask", u"Escolhe uma tarefa"},
    {u"calNewTaskSection", u"Nova tarefa no projeto"},
    {u"calExistingSection", u"Tarefa que já tens"},
    {u"calNewTaskIn", u"Nova tarefa em %@"},
    {u"calLogged", u"Registado"},
    {u"calNotOver", u"Ainda não terminou"},
    {u"calReaderMissing", u"Não foi possível carregar o leitor de calendários"},
    {u"calMoreEvents", u"Mais %ld eventos deste dia não estão na lista"},
    {u"calFileTooLarge", u"«%@» não foi lido: tem mais de %ld MB"},
    {u"calZoneRefused", u"«%@» não foi lido: o seu fuso horário «%@» muda com demasiada frequência"},
    {u"calRepeatsCutShort", u"Algumas repetições de %@ em «%@» não puderam ser calculadas para este dia"},
    {u"calQuotedTitle", u"«%@»"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ e mais %ld"},
    {u"calTooManyRules", u"«%@» não foi lido: tem mais regras de repetição do que é possível calcular"},
    {u"calFileEndsEarly", u"«%@» está incompleto (cortado): só são mostrados os seus eventos completos"},
    {u"calNotACalendar", u"«%@» não foi lido: não é um ficheiro iCalendar"},
    {u"calTookTooLong", u"A leitura de «%@» demorou demasiado; não é mostrado"},
    {u"calReadingFailed", u"«%@» não pôde ser lido (a leitura parou); não é mostrado"},
    {u"calStillReading", u"«%@» ainda está a ser lido; os seus eventos serão acrescentados quando terminar"},
};

// Word order differs a good deal from English, yet the markers keep theirs: calRepeatsCutShort
// puts the calendar name in brackets after the titles, so titles still come first and the calendar
// second. The separator is the Japanese comma with no space after it, so two titles read 「A」、「B」.
// calHeroSub is split in the middle of the word プロジェクト; the two literals join without a gap, so no
// space may be added at the break.
constexpr TextEntry calendarImportTextsJapanese[] = {
    {u"calHeroSub", u"任意の日の予定を選んでください。各予定はそれぞれの日時で、既存のタスクまたはプロジェク"
                    u"ト内の新しいタスクに記録されます。"},
    {u"pickATask", u"タスクを選択"},
    {u"calNewTaskSection", u"プロジェクトに新しいタスク"},
    {u"calExistingSection", u"既存のタスク"},
    {u"calNewTaskIn", u"%@ に新しいタスク"},
    {u"calLogged", u"記録済み"},
    {u"calNotOver", u"まだ終わっていません"},
    {u"calReaderMissing", u"カレンダーの読み込み機能を読み込めませんでした"},
    {u"calMoreEvents", u"この日のほかの %ld 件の予定は一覧に表示されていません"},
    {u"calFileTooLarge", u"「%@」は読み込まれませんでした: %ld MB を超えています"},
    {u"calZoneRefused", u"「%@」は読み込まれませんでした: タイムゾーン「%@」の変更が多すぎます"},
    {u"calRepeatsCutShort", u"%@（カレンダー「%@」）の繰り返しの一部はこの日について算出できませんでした"},
    {u"calQuotedTitle", u"「%@」"},
    {u"calTitleSeparator", u"、"},
    {u"calTitlesAndMore", u"%@ ほか %ld 件"},
    {u"calTooManyRules", u"「%@」は読み込まれませんでした: 算出できる数を超える繰り返しルールがあります"},
    {u"calFileEndsEarly", u"「%@」は不完全です（途中で切れています）: 完全な予定のみ表示しています"},
    {u"calNotACalendar", u"「%@」は読み込まれませんでした: iCalendar ファイルではありません"},
    {u"calTookTooLong", u"「%@」は読み込みに時間がかかりすぎたため表示されません"},
    {u"calReadingFailed", u"「%@」は読み込めませんでした（読み込みが停止しました）。表示されません"},
    {u"calStillReading", u"「%@」はまだ読み込み中です。完了すると予定が追加されます"},
};

// Several Thai messages put the verb before the calendar name, as calTooManyRules does, but the
// name is still the first marker. Thai is written without spaces between words and uses a space to
// part phrases, so the spaces in these texts carry meaning and should not be tidied away.
// calTitlesAndMore has a counting word after the number, so text follows its last marker, unlike
// the Dutch "%@ en nog %ld", which ends on the number.
constexpr TextEntry calendarImportTextsThai[] = {
    {u"calHeroSub",
     u"เลือกกิจกรรมจากวันใดก็ได้ แต่ละรายการจะบันทึกตามวันและเวลาของตัวเอง ลงในงานที่คุณมีอยู่แล้วหรืองานใหม่ในโปรเจกต์"},
    {u"pickATask", u"เลือกงาน"},
    {u"calNewTaskSection", u"งานใหม่ในโปรเจกต์"},
    {u"calExistingSection", u"งานที่คุณมีอยู่แล้ว"},
    {u"calNewTaskIn", u"งานใหม่ใน %@"},
    {u"calLogged", u"บันทึกแล้ว"},
    {u"calNotOver", u"ยังไม่สิ้นสุด"},
    {u"calReaderMissing", u"ไม่สามารถโหลดตัวอ่านปฏิทินได้"},
    {u"calMoreEvents", u"ยังมีอีก %ld กิจกรรมในวันนี้ที่ไม่ได้แสดงในรายการ"},
    {u"calFileTooLarge", u"ไม่ได้อ่าน “%@”: ไฟล์ใหญ่กว่า %ld MB"},
    {u"calZoneRefused", u"ไม่ได้อ่าน “%@”: เขตเวลา “%@” เปลี่ยนบ่อยเกินไป"},
    {u"calRepeatsCutShort", u"ไม่สามารถคำนวณการทำซ้ำบางส่วนของ %@ ใน “%@” สำหรับวันนี้ได้"},
    {u"calQuotedTitle", u"“%@”"},
    {u"calTitleSeparator", u", "},
    {u"calTitlesAndMore", u"%@ และอีก %ld รายการ"},
    {u"calTooManyRules", u"ไม่ได้อ่าน “%@”: มีกฎการทำซ้ำมากเกินกว่าที่จะคำนวณได้"},
    {u"calFileEndsEarly", u"“%@” ไม่สมบูรณ์ (ถูกตัดกลางคัน): แสดงเฉพาะกิจกรรมที่สมบูรณ์เท่านั้น"},
    {u"calNotACalendar", u"ไม่ได้อ่าน “%@”: ไม่ใช่ไฟล์ iCalendar"},
    {u"calTookTooLong", u"การอ่าน “%@” ใช้เวลานานเกินไป จึงไม่แสดง"},
    {u"calReadingFailed", u"ไม่สามารถอ่าน “%@” ได้ (การอ่านหยุดลง) จึงไม่แสดง"},
    {u"calStillReading", u"ยังอ่าน “%@” อยู่ กิจกรรมของปฏิทินนี้จะถูกเพิ่มเมื่ออ่านเสร็จ"},
};

} // namespace

// Returns the whole set of tables rather than one text, so the key and the language are chosen by
// the caller. The markers are not the ones QString::arg replaces, which are %1 to %99; arg would
// leave %@ and %ld standing in the message.
const LanguageTables& calendarImportLocales()
{
    // The static is built once, on the first call, and C++ makes other threads that arrive
    // meanwhile wait until it is ready. The arrays are matched to languages by their place in this
    // list alone, so swapping the Spanish and Italian ones would show Italian to Spanish users. A
    // new key goes into the nine arrays and needs no change here; a new language needs a place in
    // InterfaceLanguages as well.
    static const LanguageTables tables = makeLanguageTables(InterfaceLanguages{
        calendarImportTextsEnglish, calendarImportTextsDutch, calendarImportTextsGerman,
        calendarImportTextsFrench, calendarImportTextsSpanish, calendarImportTextsItalian,
        calendarImportTextsPortuguese, calendarImportTextsJapanese, calendarImportTextsThai});
    return tables;
}
