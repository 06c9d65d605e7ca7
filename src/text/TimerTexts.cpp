/*
 * Supplies the label and the help text of the button that stops the timer and completes its task,
 * in nine languages. Each language has its own small array with the same two keys, and a single
 * function gathers them into tables on its first call. There is no lookup function here: callers
 * take the tables and can pass them to lookUpText().
 */
#include "text/FeatureTexts.h"

namespace {

// The running timer's stop-and-done button.

constexpr TextEntry timerTextsEnglish[] = {
    {u"stopAndComplete", u"Stop and mark done"},
    {u"stopAndCompleteHelp", u"Stops the timer, saves the time and marks the task as done."},
};

constexpr TextEntry timerTextsDutch[] = {
    {u"stopAndComplete", u"Stop en rond af"},
    {u"stopAndCompleteHelp", u"Stopt de timer, bewaart de tijd en rondt de taak af."},
};

constexpr TextEntry timerTextsGerman[] = {
    {u"stopAndComplete", u"Stoppen und erledigen"},
    {u"stopAndCompleteHelp", u"Stoppt den Timer, speichert die Zeit und markiert die Aufgabe als erledigt."},
};

constexpr TextEntry timerTextsFrench[] = {
    {u"stopAndComplete", u"Arrêter et terminer"},
    {u"stopAndCompleteHelp", u"Arrête le minuteur, enregistre le temps et marque la tâche comme terminée."},
};

constexpr TextEntry timerTextsSpanish[] = {
    {u"stopAndComplete", u"Detener y completar"},
    {u"stopAndCompleteHelp", u"Detiene el temporizador, guarda el tiempo y marca la tarea como completada."},
};

constexpr TextEntry timerTextsItalian[] = {
    {u"stopAndComplete", u"Ferma e completa"},
    {u"stopAndCompleteHelp", u"Ferma il timer, salva il tempo e segna l'attività come completata."},
};

constexpr TextEntry timerTextsPortuguese[] = {
    {u"stopAndComplete", u"Parar e concluir"},
    {u"stopAndCompleteHelp", u"Para o temporizador, guarda o tempo e marca a tarefa como concluída."},
};

constexpr TextEntry timerTextsJapanese[] = {
    {u"stopAndComplete", u"停止して完了にする"},
    {u"stopAndCompleteHelp", u"タイマーを止めて時間を保存し、タスクを完了にします。"},
};

constexpr TextEntry timerTextsThai[] = {
    {u"stopAndComplete", u"หยุดและทำเครื่องหมายว่าเสร็จ"},
    {u"stopAndCompleteHelp", u"หยุดตัวจับเวลา บันทึกเวลา และทำเครื่องหมายว่างานเสร็จแล้ว"},
};

} // namespace

const LanguageTables& timerLocales()
{
    // The arrays are matched to languages by position alone, in the member order of
    // InterfaceLanguages. All members have the same type, so swapping two arrays would still
    // compile and show, say, French texts under "es". Naming the struct picks the nine-language
    // overload, which attaches the codes.
    static const LanguageTables tables = makeLanguageTables(InterfaceLanguages{
        timerTextsEnglish, timerTextsDutch, timerTextsGerman, timerTextsFrench, timerTextsSpanish,
        timerTextsItalian, timerTextsPortuguese, timerTextsJapanese, timerTextsThai});
    return tables;
}
