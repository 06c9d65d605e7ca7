/*
 * Supplies the menu bar's texts in nine languages, under four keys that each array repeats.
 * menuBarLocales() builds the tables on its first call and returns the same ones afterwards. Qt
 * takes the "&" as a mark and does not draw it.
 */
#include "text/FeatureTexts.h"

namespace {

// The main window's menu bar: its menus' titles and the quit entry, each with
// the "&" before its keyboard letter, and File's entry for a new project.

constexpr TextEntry menuBarTextsEnglish[] = {
    {u"menuFile", u"&File"},
    {u"menuHelp", u"&Help"},
    {u"menuNewProject", u"New project (by details)."},
    {u"menuQuit", u"&Quit Vornelo"},
};

constexpr TextEntry menuBarTextsDutch[] = {
    {u"menuFile", u"&Bestand"},
    {u"menuHelp", u"&Help"},
    {u"menuNewProject", u"Nieuw project (met details)."},
    {u"menuQuit", u"Vornelo &afsluiten"},
};

constexpr TextEntry menuBarTextsGerman[] = {
    {u"menuFile", u"&Datei"},
    {u"menuHelp", u"&Hilfe"},
    {u"menuNewProject", u"Neues Projekt (mit Details)."},
    {u"menuQuit", u"Vornelo &beenden"},
};

constexpr TextEntry menuBarTextsFrench[] = {
    {u"menuFile", u"&Fichier"},
    {u"menuHelp", u"&Aide"},
    {u"menuNewProject", u"Nouveau projet (avec détails)."},
    {u"menuQuit", u"&Quitter Vornelo"},
};

// File and Help share the menu bar, so their letters should differ: "&Archivo" takes A, and
// "A&yuda" marks its y.
constexpr TextEntry menuBarTextsSpanish[] = {
    {u"menuFile", u"&Archivo"},
    {u"menuHelp", u"A&yuda"},
    {u"menuNewProject", u"Nuevo proyecto (con detalles)."},
    {u"menuQuit", u"&Salir de Vornelo"},
};

constexpr TextEntry menuBarTextsItalian[] = {
    {u"menuFile", u"&File"},
    {u"menuHelp", u"&Aiuto"},
    {u"menuNewProject", u"Nuovo progetto (con dettagli)."},
    {u"menuQuit", u"&Esci da Vornelo"},
};

constexpr TextEntry menuBarTextsPortuguese[] = {
    {u"menuFile", u"&Ficheiro"},
    {u"menuHelp", u"A&juda"},
    {u"menuNewProject", u"Novo projeto (com detalhes)."},
    {u"menuQuit", u"&Sair do Vornelo"},
};

// The Japanese words contain no Latin letter to mark, so one follows in brackets: F, H and Q, as
// in English. The Thai array does the same.
constexpr TextEntry menuBarTextsJapanese[] = {
    {u"menuFile", u"ファイル(&F)"},
    {u"menuHelp", u"ヘルプ(&H)"},
    {u"menuNewProject", u"新規プロジェクト（詳細を入力）"},
    {u"menuQuit", u"Vornelo を終了(&Q)"},
};

constexpr TextEntry menuBarTextsThai[] = {
    {u"menuFile", u"ไฟล์(&F)"},
    {u"menuHelp", u"วิธีใช้(&H)"},
    {u"menuNewProject", u"โปรเจกต์ใหม่ (ระบุรายละเอียด)"},
    {u"menuQuit", u"ออกจาก Vornelo(&Q)"},
};

} // namespace

const LanguageTables& menuBarLocales()
{
    // Position alone ties an array to its language, so keep this order when editing the list.
    static const LanguageTables tables = makeLanguageTables(InterfaceLanguages{
        menuBarTextsEnglish, menuBarTextsDutch, menuBarTextsGerman, menuBarTextsFrench, menuBarTextsSpanish,
        menuBarTextsItalian, menuBarTextsPortuguese, menuBarTextsJapanese, menuBarTextsThai});
    return tables;
}
