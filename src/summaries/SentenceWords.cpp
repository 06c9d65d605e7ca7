#include "summaries/SentenceWords.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

const QStringList& sentenceWordsEnglish()
{
    static const QStringList words = {
        u"a"_s,        u"about"_s,    u"after"_s,      u"afterwards"_s, u"again"_s,     u"all"_s,
        u"almost"_s,   u"also"_s,     u"altogether"_s, u"an"_s,         u"and"_s,       u"another"_s,
        u"any"_s,      u"around"_s,   u"as"_s,         u"at"_s,         u"because"_s,   u"before"_s,
        u"besides"_s,  u"both"_s,     u"but"_s,        u"by"_s,         u"client"_s,    u"clients"_s,
        u"compared"_s, u"complete"_s, u"completed"_s,  u"continue"_s,   u"continued"_s, u"continuing"_s,
        u"daily"_s,    u"day"_s,      u"days"_s,       u"done"_s,       u"during"_s,    u"each"_s,
        u"earned"_s,   u"earnings"_s, u"either"_s,     u"else"_s,       u"every"_s,     u"everything"_s,
        u"finish"_s,   u"finished"_s, u"finishing"_s,  u"first"_s,      u"fix"_s,       u"fixed"_s,
        u"focus"_s,    u"focused"_s,  u"for"_s,        u"from"_s,       u"good"_s,      u"great"_s,
        u"he"_s,       u"her"_s,      u"here"_s,       u"his"_s,        u"hours"_s,     u"however"_s,
        u"i"_s,        u"in"_s,       u"into"_s,       u"it"_s,         u"its"_s,       u"just"_s,
        u"keep"_s,     u"last"_s,     u"later"_s,      u"less"_s,       u"meanwhile"_s, u"meeting"_s,
        u"meetings"_s, u"minutes"_s,  u"more"_s,       u"moreover"_s,   u"most"_s,      u"mostly"_s,
        u"much"_s,     u"my"_s,       u"next"_s,       u"no"_s,         u"none"_s,      u"nor"_s,
        u"not"_s,      u"nothing"_s,  u"now"_s,        u"of"_s,         u"on"_s,        u"once"_s,
        u"one"_s,      u"only"_s,     u"or"_s,         u"other"_s,      u"our"_s,       u"overall"_s,
        u"over"_s,     u"past"_s,     u"plan"_s,       u"planned"_s,    u"plans"_s,     u"previous"_s,
        u"priority"_s, u"progress"_s, u"project"_s,    u"projects"_s,   u"review"_s,    u"reviewed"_s,
        u"roughly"_s,  u"she"_s,      u"since"_s,      u"so"_s,         u"some"_s,      u"spend"_s,
        u"spent"_s,    u"start"_s,    u"started"_s,    u"still"_s,      u"task"_s,      u"tasks"_s,
        u"than"_s,     u"that"_s,     u"the"_s,        u"their"_s,      u"then"_s,      u"there"_s,
        u"these"_s,    u"they"_s,     u"this"_s,       u"those"_s,      u"though"_s,    u"through"_s,
        u"time"_s,     u"to"_s,       u"today"_s,      u"together"_s,   u"tomorrow"_s,  u"total"_s,
        u"tracked"_s,  u"tracking"_s, u"two"_s,        u"under"_s,      u"until"_s,     u"up"_s,
        u"we"_s,       u"week"_s,     u"weekly"_s,     u"well"_s,       u"what"_s,      u"when"_s,
        u"while"_s,    u"with"_s,     u"without"_s,    u"work"_s,       u"worked"_s,    u"working"_s,
        u"wrap"_s,     u"wrapped"_s,  u"yesterday"_s,  u"yet"_s,        u"you"_s,       u"your"_s,
    };
    return words;
}

const QStringList& sentenceWordsDutch()
{
    static const QStringList words = {
        u"aan"_s,      u"afgerond"_s,  u"afronden"_s,  u"al"_s,       u"alle"_s,      u"alleen"_s,
        u"als"_s,      u"andere"_s,    u"bezig"_s,     u"besteed"_s,  u"bij"_s,       u"daar"_s,
        u"daarna"_s,   u"daarnaast"_s, u"dag"_s,       u"dagen"_s,    u"dan"_s,       u"dat"_s,
        u"de"_s,       u"deze"_s,      u"die"_s,       u"dit"_s,      u"door"_s,      u"doorgaan"_s,
        u"een"_s,      u"eerst"_s,     u"eerste"_s,    u"en"_s,       u"er"_s,        u"geen"_s,
        u"gepland"_s,  u"gewerkt"_s,   u"goed"_s,      u"het"_s,      u"hier"_s,      u"hij"_s,
        u"hun"_s,      u"ik"_s,        u"in"_s,        u"je"_s,       u"jij"_s,       u"jouw"_s,
        u"klant"_s,    u"klanten"_s,   u"klaar"_s,     u"maar"_s,     u"meer"_s,      u"meest"_s,
        u"meeste"_s,   u"met"_s,       u"mijn"_s,      u"minder"_s,   u"morgen"_s,    u"na"_s,
        u"naar"_s,     u"niet"_s,      u"niets"_s,     u"nog"_s,      u"nu"_s,        u"of"_s,
        u"om"_s,       u"ons"_s,       u"onze"_s,      u"ook"_s,      u"op"_s,        u"over"_s,
        u"overleg"_s,  u"project"_s,   u"projecten"_s, u"taak"_s,     u"taken"_s,     u"te"_s,
        u"tijd"_s,     u"toen"_s,      u"totaal"_s,    u"tot"_s,      u"u"_s,         u"uren"_s,
        u"uw"_s,       u"van"_s,       u"verder"_s,    u"verdiend"_s, u"verdiende"_s, u"vergadering"_s,
        u"voltooid"_s, u"voor"_s,      u"vorige"_s,    u"we"_s,       u"week"_s,      u"werk"_s,
        u"werken"_s,   u"wij"_s,       u"ze"_s,        u"zij"_s,
    };
    return words;
}

const QStringList& sentenceWordsFrench()
{
    static const QStringList words = {
        u"à"_s,       u"après"_s,   u"aucun"_s, u"aucune"_s,  u"aujourd'hui"_s, u"aussi"_s,  u"avant"_s,
        u"avec"_s,    u"ce"_s,      u"cela"_s,  u"ces"_s,     u"cette"_s,       u"client"_s, u"dans"_s,
        u"de"_s,      u"demain"_s,  u"des"_s,   u"du"_s,      u"elle"_s,        u"en"_s,     u"encore"_s,
        u"enfin"_s,   u"ensuite"_s, u"et"_s,    u"hier"_s,    u"il"_s,          u"ils"_s,    u"je"_s,
        u"la"_s,      u"le"_s,      u"les"_s,   u"mais"_s,    u"moins"_s,       u"nous"_s,   u"on"_s,
        u"ou"_s,      u"par"_s,     u"pas"_s,   u"plus"_s,    u"pour"_s,        u"projet"_s, u"puis"_s,
        u"rien"_s,    u"semaine"_s, u"son"_s,   u"sur"_s,     u"tâche"_s,       u"tâches"_s, u"temps"_s,
        u"terminé"_s, u"total"_s,   u"tout"_s,  u"travail"_s, u"travaillé"_s,   u"un"_s,     u"une"_s,
        u"vos"_s,     u"votre"_s,   u"vous"_s,
    };
    return words;
}

const QStringList& sentenceWordsSpanish()
{
    static const QStringList words = {
        u"a"_s,       u"además"_s, u"ahora"_s,   u"al"_s,      u"ayer"_s,      u"cliente"_s,  u"con"_s,
        u"de"_s,      u"del"_s,    u"después"_s, u"durante"_s, u"el"_s,        u"ella"_s,     u"en"_s,
        u"esta"_s,    u"este"_s,   u"esto"_s,    u"hoy"_s,     u"la"_s,        u"las"_s,      u"lo"_s,
        u"los"_s,     u"mañana"_s, u"más"_s,     u"menos"_s,   u"nada"_s,      u"ninguna"_s,  u"ninguno"_s,
        u"no"_s,      u"o"_s,      u"para"_s,    u"pero"_s,    u"por"_s,       u"proyecto"_s, u"semana"_s,
        u"sin"_s,     u"su"_s,     u"tarea"_s,   u"tareas"_s,  u"terminado"_s, u"tiempo"_s,   u"total"_s,
        u"trabajo"_s, u"tu"_s,     u"un"_s,      u"una"_s,     u"y"_s,         u"ya"_s,
    };
    return words;
}

const QStringList& sentenceWordsItalian()
{
    static const QStringList words = {
        u"a"_s,       u"al"_s,      u"alla"_s,     u"anche"_s,  u"che"_s,    u"cliente"_s,   u"con"_s,
        u"da"_s,      u"dei"_s,     u"del"_s,      u"della"_s,  u"di"_s,     u"domani"_s,    u"dopo"_s,
        u"durante"_s, u"e"_s,       u"è"_s,        u"gli"_s,    u"i"_s,      u"ieri"_s,      u"il"_s,
        u"in"_s,      u"la"_s,      u"le"_s,       u"lo"_s,     u"ma"_s,     u"meno"_s,      u"nella"_s,
        u"nessun"_s,  u"nessuna"_s, u"niente"_s,   u"non"_s,    u"o"_s,      u"oggi"_s,      u"per"_s,
        u"più"_s,     u"poi"_s,     u"progetto"_s, u"questa"_s, u"questo"_s, u"settimana"_s, u"su"_s,
        u"tempo"_s,   u"totale"_s,  u"un"_s,       u"una"_s,    u"lavoro"_s, u"attività"_s,
    };
    return words;
}

const QStringList& sentenceWordsPortuguese()
{
    static const QStringList words = {
        u"a"_s,      u"amanhã"_s,   u"ao"_s,   u"as"_s,      u"cliente"_s, u"com"_s,     u"da"_s,
        u"de"_s,     u"depois"_s,   u"do"_s,   u"durante"_s, u"e"_s,       u"ela"_s,     u"ele"_s,
        u"em"_s,     u"esta"_s,     u"este"_s, u"isso"_s,    u"hoje"_s,    u"mais"_s,    u"mas"_s,
        u"menos"_s,  u"na"_s,       u"nada"_s, u"nenhum"_s,  u"nenhuma"_s, u"no"_s,      u"não"_s,
        u"o"_s,      u"ontem"_s,    u"os"_s,   u"ou"_s,      u"para"_s,    u"por"_s,     u"projeto"_s,
        u"semana"_s, u"sem"_s,      u"seu"_s,  u"sua"_s,     u"tarefa"_s,  u"tarefas"_s, u"tempo"_s,
        u"total"_s,  u"trabalho"_s, u"um"_s,   u"uma"_s,     u"você"_s,    u"já"_s,
    };
    return words;
}

// The weekdays and months as the language writes them, long and short.
void addCalendarWords(QSet<QString>& words, const QLocale& locale)
{
    for (int day = 1; day <= 7; ++day) {
        for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            words.insert(locale.dayName(day, format).toLower());
            words.insert(locale.standaloneDayName(day, format).toLower());
        }
    }
    for (int month = 1; month <= 12; ++month) {
        for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            words.insert(locale.monthName(month, format).toLower());
            words.insert(locale.standaloneMonthName(month, format).toLower());
        }
    }
}

QSet<QString> makeSentenceWords(const QStringList& list, const QLocale& locale)
{
    QSet<QString> words(list.cbegin(), list.cend());
    addCalendarWords(words, locale);
    return words;
}

} // namespace

const QSet<QString>& sentenceWords(const QString& languageCode)
{
    static const QHash<QString, QSet<QString>> byLanguage = {
        {u"en"_s, makeSentenceWords(sentenceWordsEnglish(), QLocale(QLocale::English))},
        {u"nl"_s, makeSentenceWords(sentenceWordsDutch(), QLocale(QLocale::Dutch))},
        {u"fr"_s, makeSentenceWords(sentenceWordsFrench(), QLocale(QLocale::French))},
        {u"es"_s, makeSentenceWords(sentenceWordsSpanish(), QLocale(QLocale::Spanish))},
        {u"it"_s, makeSentenceWords(sentenceWordsItalian(), QLocale(QLocale::Italian))},
        {u"pt"_s, makeSentenceWords(sentenceWordsPortuguese(), QLocale(QLocale::Portuguese))},
    };
    static const QSet<QString> none;
    const auto found = byLanguage.constFind(languageCode);
    return found == byLanguage.cend() ? none : *found;
}

} // namespace WorkSummary
