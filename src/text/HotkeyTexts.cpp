/*
 * Holds the sentences that tell the user whether the system-wide shortcut works, in nine
 * languages. Each table has the same four keys: one for a working shortcut and three for the ways
 * it can be unavailable, namely a Wayland session, another application holding the keys, or the
 * session in general. hotkeyLocales gathers the tables on its first call, and hotkeyText reads
 * them from there. The shortcut is written out in all 36 texts, so changing the key combination
 * means editing each of them.
 */
#include "text/FeatureTexts.h"

namespace {

// Whether the system-wide Ctrl+Alt+Space works, as the About sheet says it.

constexpr TextEntry hotkeyTextsEnglish[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Space starts or stops the timer from any application."},
    {u"hotkeyWayland",
     u"Ctrl+Alt+Space is not available: a Wayland session keeps other applications' keys to "
     u"themselves."},
    {u"hotkeyRefused", u"Ctrl+Alt+Space is not available: another application already uses it."},
    {u"hotkeyOff", u"Ctrl+Alt+Space is not available in this session."},
};

// The space bar is named as Dutch users know it, "Spatie". Long texts are split into adjacent
// literals that the compiler joins as they stand, so the blank before the closing quote is needed
// to keep the words apart.
constexpr TextEntry hotkeyTextsDutch[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Spatie start of stopt de timer vanuit elke app."},
    {u"hotkeyWayland", u"Ctrl+Alt+Spatie is niet beschikbaar: een Wayland-sessie houdt de toetsen van andere "
                       u"apps voor zichzelf."},
    {u"hotkeyRefused", u"Ctrl+Alt+Spatie is niet beschikbaar: een andere app gebruikt deze toetsen al."},
    {u"hotkeyOff", u"Ctrl+Alt+Spatie is niet beschikbaar in deze sessie."},
};

// German renames both Ctrl and Space: "Strg+Alt+Leertaste". Accented letters stand in the source
// as they are, from this table on, so the file must be saved and compiled as UTF-8.
constexpr TextEntry hotkeyTextsGerman[] = {
    {u"hotkeyOn", u"Strg+Alt+Leertaste startet oder stoppt den Timer aus jeder App."},
    {u"hotkeyWayland",
     u"Strg+Alt+Leertaste ist nicht verfügbar: Eine Wayland-Sitzung gibt die Tasten anderer "
     u"Apps nicht weiter."},
    {u"hotkeyRefused",
     u"Strg+Alt+Leertaste ist nicht verfügbar: Eine andere App verwendet diese Tasten bereits."},
    {u"hotkeyOff", u"Strg+Alt+Leertaste ist in dieser Sitzung nicht verfügbar."},
};

// French puts a space before the colon, unlike the other tables; keep it when editing.
constexpr TextEntry hotkeyTextsFrench[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Espace démarre ou arrête le minuteur depuis n'importe quelle application."},
    {u"hotkeyWayland",
     u"Ctrl+Alt+Espace n'est pas disponible : une session Wayland ne transmet pas les touches "
     u"des autres applications."},
    {u"hotkeyRefused", u"Ctrl+Alt+Espace n'est pas disponible : une autre application l'utilise déjà."},
    {u"hotkeyOff", u"Ctrl+Alt+Espace n'est pas disponible dans cette session."},
};

// The key is "Espacio" here, close to the French "Espace" and the Portuguese "Espaço"; take care
// when copying lines between these tables.
constexpr TextEntry hotkeyTextsSpanish[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Espacio inicia o detiene el temporizador desde cualquier aplicación."},
    {u"hotkeyWayland",
     u"Ctrl+Alt+Espacio no está disponible: una sesión Wayland no comparte las teclas de otras "
     u"aplicaciones."},
    {u"hotkeyRefused", u"Ctrl+Alt+Espacio no está disponible: otra aplicación ya lo usa."},
    {u"hotkeyOff", u"Ctrl+Alt+Espacio no está disponible en esta sesión."},
};

// The shortcut reads "Ctrl+Alt+Spazio" in all four texts; keep them alike, since they describe one
// key combination.
constexpr TextEntry hotkeyTextsItalian[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Spazio avvia o ferma il timer da qualsiasi applicazione."},
    {u"hotkeyWayland", u"Ctrl+Alt+Spazio non è disponibile: una sessione Wayland non condivide i tasti delle "
                       u"altre applicazioni."},
    {u"hotkeyRefused", u"Ctrl+Alt+Spazio non è disponibile: un'altra applicazione lo usa già."},
    {u"hotkeyOff", u"Ctrl+Alt+Spazio non è disponibile in questa sessione."},
};

// The wording is European Portuguese, as in "partilha" and "aplicação"; new texts should keep to
// that variety.
constexpr TextEntry hotkeyTextsPortuguese[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Espaço inicia ou para o temporizador a partir de qualquer aplicação."},
    {u"hotkeyWayland",
     u"Ctrl+Alt+Espaço não está disponível: uma sessão Wayland não partilha as teclas de outras "
     u"aplicações."},
    {u"hotkeyRefused", u"Ctrl+Alt+Espaço não está disponível: outra aplicação já o usa."},
    {u"hotkeyOff", u"Ctrl+Alt+Espaço não está disponível nesta sessão."},
};

// The reasons follow as a second sentence instead of after a colon, and hotkeyOff names the
// session before the shortcut. Code that shows these texts cannot count on the shortcut coming
// first.
constexpr TextEntry hotkeyTextsJapanese[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Space で、どのアプリからでもタイマーを開始・停止できます。"},
    {u"hotkeyWayland",
     u"Ctrl+Alt+Space は使えません。Wayland セッションでは他のアプリのキー入力を受け取れません。"},
    {u"hotkeyRefused", u"Ctrl+Alt+Space は使えません。別のアプリがすでに使っています。"},
    {u"hotkeyOff", u"このセッションでは Ctrl+Alt+Space は使えません。"},
};

// Thai sentences carry no closing full stop, so the missing punctuation is intended. As in
// Japanese, "Space" stays in Latin letters.
constexpr TextEntry hotkeyTextsThai[] = {
    {u"hotkeyOn", u"Ctrl+Alt+Space เริ่มหรือหยุดตัวจับเวลาได้จากทุกแอป"},
    {u"hotkeyWayland", u"ใช้ Ctrl+Alt+Space ไม่ได้: เซสชัน Wayland ไม่ส่งต่อปุ่มของแอปอื่น"},
    {u"hotkeyRefused", u"ใช้ Ctrl+Alt+Space ไม่ได้: มีแอปอื่นใช้ปุ่มนี้อยู่แล้ว"},
    {u"hotkeyOff", u"ใช้ Ctrl+Alt+Space ไม่ได้ในเซสชันนี้"},
};

} // namespace

const LanguageTables& hotkeyLocales()
{
    // The tables are passed without language codes, so position alone ties each one to its
    // language. They all have the same type, and swapping two would compile and show, say, Spanish
    // users Italian text.
    static const LanguageTables tables = makeLanguageTables(InterfaceLanguages{
        hotkeyTextsEnglish, hotkeyTextsDutch, hotkeyTextsGerman, hotkeyTextsFrench, hotkeyTextsSpanish,
        hotkeyTextsItalian, hotkeyTextsPortuguese, hotkeyTextsJapanese, hotkeyTextsThai});
    return tables;
}
