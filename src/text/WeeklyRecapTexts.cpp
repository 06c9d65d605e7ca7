#include "text/FeatureTexts.h"

namespace {

// The weekly recap, its menu entry and its copy button.

constexpr TextEntry weeklyRecapTextsEnglish[] = {
    {u"weeklyRecap", u"Weekly recap"},
    {u"menuWeeklyRecap", u"Weekly recap."},
    {u"recapHero",
     u"Written from your own tracked time of the last 7 days, compared with the 7 days before."},
    {u"recapDrafting", u"Writing your recap…"},
    {u"recapRegenerate", u"Write again"},
    {u"recapFacts", u"Your week in numbers"},
    {u"recapThisWeek", u"Last 7 days"},
    {u"recapPrevWeek", u"The 7 days before"},
    {u"recapDaysWorked", u"Days worked"},
    {u"recapEarned", u"Earned"},
    {u"recapCardNote", u"Covers all your tracked work of the last 7 days, not only this task."},
    {u"copy", u"Copy"},
    {u"copied", u"Copied"},
};

constexpr TextEntry weeklyRecapTextsDutch[] = {
    {u"weeklyRecap", u"Weekoverzicht"},
    {u"menuWeeklyRecap", u"Weekoverzicht."},
    {u"recapHero", u"Geschreven uit je eigen geregistreerde tijd van de afgelopen 7 dagen, vergeleken met de "
                   u"7 dagen ervoor."},
    {u"recapDrafting", u"Je weekoverzicht wordt geschreven…"},
    {u"recapRegenerate", u"Opnieuw schrijven"},
    {u"recapFacts", u"Je week in cijfers"},
    {u"recapThisWeek", u"Afgelopen 7 dagen"},
    {u"recapPrevWeek", u"De 7 dagen ervoor"},
    {u"recapDaysWorked", u"Dagen gewerkt"},
    {u"recapEarned", u"Verdiend"},
    {u"recapCardNote",
     u"Gaat over al je geregistreerde werk van de afgelopen 7 dagen, niet alleen over deze taak."},
    {u"copy", u"Kopiëren"},
    {u"copied", u"Gekopieerd"},
};

constexpr TextEntry weeklyRecapTextsGerman[] = {
    {u"weeklyRecap", u"Wochenrückblick"},
    {u"menuWeeklyRecap", u"Wochenrückblick."},
    {u"recapHero",
     u"Erstellt aus deiner eigenen erfassten Zeit der letzten 7 Tage, verglichen mit den 7 Tagen davor."},
    {u"recapDrafting", u"Dein Rückblick wird geschrieben…"},
    {u"recapRegenerate", u"Neu schreiben"},
    {u"recapFacts", u"Deine Woche in Zahlen"},
    {u"recapThisWeek", u"Letzte 7 Tage"},
    {u"recapPrevWeek", u"Die 7 Tage davor"},
    {u"recapDaysWorked", u"Arbeitstage"},
    {u"recapEarned", u"Verdient"},
    {u"recapCardNote", u"Umfasst deine gesamte erfasste Arbeit der letzten 7 Tage, nicht nur diese Aufgabe."},
    {u"copy", u"Kopieren"},
    {u"copied", u"Kopiert"},
};

constexpr TextEntry weeklyRecapTextsFrench[] = {
    {u"weeklyRecap", u"Récap de la semaine"},
    {u"menuWeeklyRecap", u"Récap de la semaine."},
    {u"recapHero",
     u"Rédigé à partir de votre propre temps suivi des 7 derniers jours, comparé aux 7 jours précédents."},
    {u"recapDrafting", u"Rédaction de votre récap…"},
    {u"recapRegenerate", u"Réécrire"},
    {u"recapFacts", u"Votre semaine en chiffres"},
    {u"recapThisWeek", u"7 derniers jours"},
    {u"recapPrevWeek", u"Les 7 jours précédents"},
    {u"recapDaysWorked", u"Jours travaillés"},
    {u"recapEarned", u"Gagné"},
    {u"recapCardNote", u"Couvre tout votre travail suivi des 7 derniers jours, pas seulement cette tâche."},
    {u"copy", u"Copier"},
    {u"copied", u"Copié"},
};

constexpr TextEntry weeklyRecapTextsSpanish[] = {
    {u"weeklyRecap", u"Resumen semanal"},
    {u"menuWeeklyRecap", u"Resumen semanal."},
    {u"recapHero", u"Escrito a partir de tu propio tiempo registrado de los últimos 7 días, comparado con "
                   u"los 7 días anteriores."},
    {u"recapDrafting", u"Escribiendo tu resumen…"},
    {u"recapRegenerate", u"Volver a escribir"},
    {u"recapFacts", u"Tu semana en cifras"},
    {u"recapThisWeek", u"Últimos 7 días"},
    {u"recapPrevWeek", u"Los 7 días anteriores"},
    {u"recapDaysWorked", u"Días trabajados"},
    {u"recapEarned", u"Ganado"},
    {u"recapCardNote", u"Incluye todo tu trabajo registrado de los últimos 7 días, no solo esta tarea."},
    {u"copy", u"Copiar"},
    {u"copied", u"Copiado"},
};

constexpr TextEntry weeklyRecapTextsItalian[] = {
    {u"weeklyRecap", u"Riepilogo settimanale"},
    {u"menuWeeklyRecap", u"Riepilogo settimanale."},
    {u"recapHero", u"Scritto a partire dal tuo tempo registrato negli ultimi 7 giorni, confrontato con i 7 "
                   u"giorni precedenti."},
    {u"recapDrafting", u"Scrittura del riepilogo…"},
    {u"recapRegenerate", u"Riscrivi"},
    {u"recapFacts", u"La tua settimana in numeri"},
    {u"recapThisWeek", u"Ultimi 7 giorni"},
    {u"recapPrevWeek", u"I 7 giorni precedenti"},
    {u"recapDaysWorked", u"Giorni lavorati"},
    {u"recapEarned", u"Guadagnato"},
    {u"recapCardNote",
     u"Include tutto il lavoro registrato negli ultimi 7 giorni, non solo questa attività."},
    {u"copy", u"Copia"},
    {u"copied", u"Copiato"},
};

constexpr TextEntry weeklyRecapTextsPortuguese[] = {
    {u"weeklyRecap", u"Resumo semanal"},
    {u"menuWeeklyRecap", u"Resumo semanal."},
    {u"recapHero", u"Escrito a partir do teu próprio tempo registado nos últimos 7 dias, comparado com os 7 "
                   u"dias anteriores."},
    {u"recapDrafting", u"A escrever o teu resumo…"},
    {u"recapRegenerate", u"Escrever de novo"},
    {u"recapFacts", u"A tua semana em números"},
    {u"recapThisWeek", u"Últimos 7 dias"},
    {u"recapPrevWeek", u"Os 7 dias anteriores"},
    {u"recapDaysWorked", u"Dias trabalhados"},
    {u"recapEarned", u"Ganho"},
    {u"recapCardNote", u"Abrange todo o teu trabalho registado nos últimos 7 dias, não só esta tarefa."},
    {u"copy", u"Copiar"},
    {u"copied", u"Copiado"},
};

constexpr TextEntry weeklyRecapTextsJapanese[] = {
    {u"weeklyRecap", u"週次まとめ"},
    {u"menuWeeklyRecap", u"週次まとめ。"},
    {u"recapHero", u"過去7日間に記録したご自身の時間から作成し、その前の7日間と比較しています。"},
    {u"recapDrafting", u"まとめを作成中…"},
    {u"recapRegenerate", u"もう一度作成"},
    {u"recapFacts", u"数字で見る1週間"},
    {u"recapThisWeek", u"過去7日間"},
    {u"recapPrevWeek", u"その前の7日間"},
    {u"recapDaysWorked", u"稼働日数"},
    {u"recapEarned", u"収入"},
    {u"recapCardNote", u"このタスクだけでなく、過去7日間に記録したすべての作業が対象です。"},
    {u"copy", u"コピー"},
    {u"copied", u"コピーしました"},
};

constexpr TextEntry weeklyRecapTextsThai[] = {
    {u"weeklyRecap", u"สรุปรายสัปดาห์"},
    {u"menuWeeklyRecap", u"สรุปรายสัปดาห์."},
    {u"recapHero", u"เขียนจากเวลาที่คุณบันทึกเองในช่วง 7 วันที่ผ่านมา เทียบกับ 7 วันก่อนหน้า"},
    {u"recapDrafting", u"กำลังเขียนสรุปของคุณ…"},
    {u"recapRegenerate", u"เขียนใหม่"},
    {u"recapFacts", u"สัปดาห์ของคุณเป็นตัวเลข"},
    {u"recapThisWeek", u"7 วันที่ผ่านมา"},
    {u"recapPrevWeek", u"7 วันก่อนหน้า"},
    {u"recapDaysWorked", u"วันที่ทำงาน"},
    {u"recapEarned", u"รายได้"},
    {u"recapCardNote", u"ครอบคลุมงานทั้งหมดที่คุณบันทึกในช่วง 7 วันที่ผ่านมา ไม่ใช่เฉพาะงานนี้"},
    {u"copy", u"คัดลอก"},
    {u"copied", u"คัดลอกแล้ว"},
};

} // namespace

const LanguageTables& weeklyRecapLocales()
{
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{weeklyRecapTextsEnglish, weeklyRecapTextsDutch, weeklyRecapTextsGerman,
                           weeklyRecapTextsFrench, weeklyRecapTextsSpanish, weeklyRecapTextsItalian,
                           weeklyRecapTextsPortuguese, weeklyRecapTextsJapanese, weeklyRecapTextsThai});
    return tables;
}
