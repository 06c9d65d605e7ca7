/*
 * Holds the texts about AI consent, the AI settings and account deletion in nine interface
 * languages, and hands them out as one set of language tables. Each language has its own constant
 * array of pairs, a key and its text, and the arrays carry the same 26 keys in the same order. The
 * single function below the arrays passes them on in a fixed language order, builds the tables at
 * its first call and returns that same object from then on. A new text therefore needs an entry in
 * all nine arrays, and a new language needs an array and a place in that list.
 */
#include "text/FeatureTexts.h"

namespace {

// The AI consent dialog, the "AI is off" notices, the AI card of the settings and
// the account card with account deletion.

constexpr TextEntry consentTextsEnglish[] = {
    {u"aiConsentTitle", u"Before you use AI"},
    {u"aiConsentIntro", u"Some features on this computer use AI services from other companies. Here is what "
                        u"we send, and to whom."},
    {u"aiConsentSpeech",
     u"Speech recognition turns your voice and your meetings into text on this computer, with a speech model "
     u"installed on it. Your audio is not sent anywhere."},
    {u"aiConsentClaude",
     u"Text features, such as turning what you say or type into projects and tasks, the standup, the weekly "
     u"recap, project briefs and invoice designs, use Claude by Anthropic. If Claude Code is set up on this "
     u"computer, they run on your own Claude subscription; otherwise they go through the Vornelo server."},
    {u"aiConsentOwnKey", u"If you add your own key from Anthropic, OpenAI or Google in Settings, your "
                         u"requests go straight to that company. The key stays in your desktop's keyring."},
    {u"aiConsentWhat", u"Only what a feature needs is sent: your recording, text or file, the names of your "
                       u"projects, tasks and clients, and for summaries your hours and amounts."},
    {u"aiConsentTraining",
     u"Through the Vornelo server, Anthropic does not use your data to train its models. With your own "
     u"Claude subscription or your own key, that company's terms apply."},
    {u"aiConsentFoot", u"Without AI, timers, projects and invoices work as usual. You can allow AI later "
                       u"from any AI feature, and turn it off again in Settings."},
    {u"aiConsentAllow", u"Allow AI"},
    {u"aiConsentNotNow", u"Not now"},
    {u"aiConsentOffTitle", u"AI is off"},
    {u"aiConsentOffBody", u"You chose not to send data to the AI services, so voice input, meeting "
                          u"transcripts and AI texts are off. Allow AI to use them."},
    {u"aiSettingsTitle", u"AI features"},
    {u"aiSettingsOn",
     u"AI is on. Your voice, text or files go to the AI services only when you use an AI feature."},
    {u"aiSettingsOff", u"AI is off. Voice input, meeting transcripts and AI texts do not run, and nothing is "
                       u"sent to the AI services."},
    {u"aiSettingsPrivacy", u"Read the privacy policy"},
    {u"accountTitle", u"Account"},
    {u"deleteAccount", u"Delete account"},
    {u"deleteAccountConfirm", u"Your account and all your data are deleted permanently. This cannot be "
                              u"undone. If you own a team, its projects are deleted for its members too."},
    {u"deleteAccountPermanent", u"Delete permanently"},
    {u"accountDeletedTitle", u"Account deleted"},
    {u"accountDeletedBody", u"Your account and all your data have been deleted."},
    {u"deleteAccountFailed", u"Your account was not deleted. Try again in a moment."},
    {u"deleteAccountOffline", u"No connection. Your account was not deleted. Try again when you are online."},
    {u"deleteAccountSignInAgain",
     u"Your session has expired, so your account was not deleted. Sign in again and retry."},
    {u"deleteAccountSignIn", u"Sign in again"},
};

// The keys stay in English in this and the following arrays; only the second half of a pair is
// translated. A key is plain text to the compiler, so a misspelt one still builds and simply
// becomes a different key. Long texts are written as adjacent literals that the compiler joins
// without adding anything, so each piece but the last ends with its own blank: "computer, " and
// "dan draaien" would otherwise run together. The reader is addressed with the informal "je", and
// "AI", "standup" and "timers" are kept as Dutch loanwords. "Account" equals the English text on
// purpose of the language, not for want of a translation.
constexpr TextEntry consentTextsDutch[] = {
    {u"aiConsentTitle", u"Voordat je AI gebruikt"},
    {u"aiConsentIntro",
     u"Sommige functies op deze computer gebruiken AI-diensten van andere bedrijven. Hieronder "
     u"staat wat we sturen en naar wie."},
    {u"aiConsentSpeech",
     u"De spraakherkenning zet je spraak en je vergaderingen om in tekst op deze computer zelf, met een "
     u"spraakmodel dat erop geïnstalleerd is. Je audio gaat nergens heen."},
    {u"aiConsentClaude",
     u"Tekstfuncties, zoals van wat je zegt of typt projecten en taken maken, de standup, het weekoverzicht, "
     u"projectbriefings en factuurontwerpen, gebruiken Claude van Anthropic. Staat Claude Code op deze "
     u"computer, "
     u"dan draaien ze op je eigen Claude-abonnement; anders gaan ze via de server van Vornelo."},
    {u"aiConsentOwnKey",
     u"Vul je in Instellingen je eigen sleutel van Anthropic, OpenAI of Google in, dan gaan je verzoeken "
     u"rechtstreeks naar dat bedrijf. De sleutel blijft in de sleutelring van je bureaublad."},
    {u"aiConsentWhat", u"We sturen alleen wat een functie nodig heeft: je opname, tekst of bestand, de namen "
                       u"van je projecten, taken en klanten, en voor samenvattingen je uren en bedragen."},
    {u"aiConsentTraining",
     u"Via de server van Vornelo gebruikt Anthropic je gegevens niet om modellen te trainen. Met je eigen "
     u"Claude-abonnement of je eigen sleutel gelden de voorwaarden van dat bedrijf."},
    {u"aiConsentFoot", u"Zonder AI werken timers, projecten en facturen gewoon. Je kunt AI later toestaan "
                       u"via elke AI-functie, en in Instellingen weer uitzetten."},
    {u"aiConsentAllow", u"AI toestaan"},
    {u"aiConsentNotNow", u"Niet nu"},
    {u"aiConsentOffTitle", u"AI staat uit"},
    {u"aiConsentOffBody", u"Je hebt gekozen geen gegevens naar de AI-diensten te sturen, dus spraakinvoer, "
                          u"meeting-transcripten en AI-teksten staan uit. Sta AI toe om ze te gebruiken."},
    {u"aiSettingsTitle", u"AI-functies"},
    {u"aiSettingsOn", u"AI staat aan. Je spraak, tekst of bestanden gaan alleen naar de AI-diensten als je "
                      u"een AI-functie gebruikt."},
    {u"aiSettingsOff", u"AI staat uit. Spraakinvoer, meeting-transcripten en AI-teksten werken niet, en er "
                       u"gaat niets naar de AI-diensten."},
    {u"aiSettingsPrivacy", u"Lees de privacyverklaring"},
    {u"accountTitle", u"Account"},
    {u"deleteAccount", u"Account verwijderen"},
    {u"deleteAccountConfirm",
     u"Je account en al je gegevens worden definitief verwijderd. Dit kan niet ongedaan worden gemaakt. Ben "
     u"je eigenaar van een team, dan verdwijnen de projecten van dat team ook voor de leden."},
    {u"deleteAccountPermanent", u"Definitief verwijderen"},
    {u"accountDeletedTitle", u"Account verwijderd"},
    {u"accountDeletedBody", u"Je account en al je gegevens zijn verwijderd."},
    {u"deleteAccountFailed", u"Je account is niet verwijderd. Probeer het zo nog eens."},
    {u"deleteAccountOffline",
     u"Geen verbinding. Je account is niet verwijderd. Probeer het opnieuw zodra je online bent."},
    {u"deleteAccountSignInAgain",
     u"Je sessie is verlopen, dus je account is niet verwijderd. Log opnieuw in en probeer het nog eens."},
    {u"deleteAccountSignIn", u"Opnieuw inloggen"},
};

// German writes "KI" for AI and joins it to nouns with a hyphen, as in "KI-Dienste" and
// "KI-Funktion", and addresses the reader as "du". The product name Claude Code is split over two
// literals in aiConsentClaude, so the blank that ends the first piece is part of the name. The
// button aiConsentAllow and the last sentence of aiConsentOffBody use the same verb, "erlauben"
// and "Erlaube", so that the notice points to the button by its own word; the other languages keep
// this pairing too, and changing one text means changing the other.
constexpr TextEntry consentTextsGerman[] = {
    {u"aiConsentTitle", u"Bevor du KI nutzt"},
    {u"aiConsentIntro", u"Einige Funktionen auf diesem Computer nutzen KI-Dienste anderer Unternehmen. Hier "
                        u"steht, was wir senden und an wen."},
    {u"aiConsentSpeech",
     u"Die Spracherkennung wandelt deine Stimme und deine Meetings auf diesem Computer in Text um, mit einem "
     u"darauf installierten Sprachmodell. Deine Audiodaten werden nirgendwohin gesendet."},
    {u"aiConsentClaude",
     u"Textfunktionen wie das Umwandeln von Gesagtem oder Getipptem in Projekte und Aufgaben, das Stand-up, "
     u"der Wochenrückblick, Projektbriefings und Rechnungsdesigns nutzen Claude von Anthropic. Ist Claude "
     u"Code auf diesem Computer eingerichtet, laufen sie über dein eigenes Claude-Abo; sonst gehen sie über "
     u"den "
     u"Vornelo-Server."},
    {u"aiConsentOwnKey", u"Wenn du in den Einstellungen einen eigenen Schlüssel von Anthropic, OpenAI oder "
                         u"Google hinterlegst, gehen deine Anfragen direkt an dieses Unternehmen. Der "
                         u"Schlüssel bleibt im Schlüsselbund deiner Arbeitsumgebung."},
    {u"aiConsentWhat",
     u"Es wird nur gesendet, was eine Funktion braucht: deine Aufnahme, dein Text oder deine Datei, die "
     u"Namen deiner Projekte, Aufgaben und Kunden und für Zusammenfassungen deine Stunden und Beträge."},
    {u"aiConsentTraining",
     u"Über den Vornelo-Server nutzt Anthropic deine Daten nicht zum Trainieren seiner Modelle. Mit deinem "
     u"eigenen Claude-Abo oder deinem eigenen Schlüssel gelten die Bedingungen des jeweiligen Unternehmens."},
    {u"aiConsentFoot", u"Ohne KI funktionieren Timer, Projekte und Rechnungen wie gewohnt. Du kannst KI "
                       u"später über jede KI-Funktion erlauben und in den Einstellungen wieder ausschalten."},
    {u"aiConsentAllow", u"KI erlauben"},
    {u"aiConsentNotNow", u"Nicht jetzt"},
    {u"aiConsentOffTitle", u"KI ist aus"},
    {u"aiConsentOffBody",
     u"Du hast entschieden, keine Daten an die KI-Dienste zu senden, daher sind Spracheingabe, "
     u"Meeting-Transkripte und KI-Texte aus. Erlaube KI, um sie zu nutzen."},
    {u"aiSettingsTitle", u"KI-Funktionen"},
    {u"aiSettingsOn", u"KI ist an. Deine Stimme, Texte oder Dateien gehen nur an die KI-Dienste, wenn du "
                      u"eine KI-Funktion nutzt."},
    {u"aiSettingsOff", u"KI ist aus. Spracheingabe, Meeting-Transkripte und KI-Texte laufen nicht, und es "
                       u"wird nichts an die KI-Dienste gesendet."},
    {u"aiSettingsPrivacy", u"Datenschutzerklärung lesen"},
    {u"accountTitle", u"Konto"},
    {u"deleteAccount", u"Konto löschen"},
    {u"deleteAccountConfirm",
     u"Dein Konto und alle deine Daten werden endgültig gelöscht. Das kann nicht rückgängig gemacht werden. "
     u"Wenn dir ein Team gehört, werden seine Projekte auch für die Mitglieder gelöscht."},
    {u"deleteAccountPermanent", u"Endgültig löschen"},
    {u"accountDeletedTitle", u"Konto gelöscht"},
    {u"accountDeletedBody", u"Dein Konto und alle deine Daten wurden gelöscht."},
    {u"deleteAccountFailed", u"Dein Konto wurde nicht gelöscht. Versuche es gleich noch einmal."},
    {u"deleteAccountOffline",
     u"Keine Verbindung. Dein Konto wurde nicht gelöscht. Versuche es erneut, wenn du online bist."},
    {u"deleteAccountSignInAgain", u"Deine Sitzung ist abgelaufen, daher wurde dein Konto nicht gelöscht. "
                                  u"Melde dich erneut an und versuche es noch einmal."},
    {u"deleteAccountSignIn", u"Erneut anmelden"},
};

// French addresses the reader formally, with "vous", where the Dutch, German, Spanish, Italian and
// Portuguese arrays use the informal form; a new entry should keep to that. "IA" is feminine and
// takes an elided article, hence "L'IA est désactivée" and "services d'IA". The apostrophes are
// the straight character, which needs no escape inside a double-quoted literal. A space stands
// before the colon and the semicolon, as French typography asks, so it is not a typing slip to be
// removed. "Réglages" is the word for the settings in both aiConsentOwnKey and aiConsentFoot.
constexpr TextEntry consentTextsFrench[] = {
    {u"aiConsentTitle", u"Avant d'utiliser l'IA"},
    {u"aiConsentIntro",
     u"Certaines fonctions sur cet ordinateur utilisent des services d'IA d'autres entreprises. "
     u"Voici ce que nous envoyons, et à qui."},
    {u"aiConsentSpeech",
     u"La reconnaissance vocale transforme votre voix et vos réunions en texte sur cet ordinateur, avec un "
     u"modèle vocal qui y est installé. Votre audio n'est envoyé nulle part."},
    {u"aiConsentClaude",
     u"Les fonctions de texte, comme transformer ce que vous dites ou tapez en projets et en tâches, le "
     u"point quotidien, le récapitulatif hebdomadaire, les briefs de projet et les modèles de facture, "
     u"utilisent Claude d'Anthropic. Si Claude Code est configuré sur cet ordinateur, elles passent par "
     u"votre propre "
     u"abonnement Claude ; sinon, elles passent par le serveur de Vornelo."},
    {u"aiConsentOwnKey",
     u"Si vous ajoutez votre propre clé Anthropic, OpenAI ou Google dans les Réglages, vos requêtes vont "
     u"directement à cette entreprise. La clé reste dans le trousseau de clés de votre bureau."},
    {u"aiConsentWhat",
     u"Seul ce dont une fonction a besoin est envoyé : votre enregistrement, texte ou fichier, les noms de "
     u"vos projets, tâches et clients, et pour les résumés vos heures et vos montants."},
    {u"aiConsentTraining",
     u"Via le serveur de Vornelo, Anthropic n'utilise pas vos données pour entraîner ses modèles. Avec votre "
     u"propre abonnement Claude ou votre propre clé, les conditions de cette entreprise s'appliquent."},
    {u"aiConsentFoot",
     u"Sans IA, les minuteurs, les projets et les factures fonctionnent normalement. Vous pouvez autoriser "
     u"l'IA plus tard depuis n'importe quelle fonction d'IA, et la désactiver à nouveau dans les Réglages."},
    {u"aiConsentAllow", u"Autoriser l'IA"},
    {u"aiConsentNotNow", u"Pas maintenant"},
    {u"aiConsentOffTitle", u"L'IA est désactivée"},
    {u"aiConsentOffBody", u"Vous avez choisi de ne pas envoyer de données aux services d'IA : la saisie "
                          u"vocale, les transcriptions de réunions et les textes d'IA sont donc désactivés. "
                          u"Autorisez l'IA pour les utiliser."},
    {u"aiSettingsTitle", u"Fonctions d'IA"},
    {u"aiSettingsOn", u"L'IA est activée. Votre voix, vos textes ou vos fichiers ne sont envoyés aux "
                      u"services d'IA que lorsque vous utilisez une fonction d'IA."},
    {u"aiSettingsOff", u"L'IA est désactivée. La saisie vocale, les transcriptions de réunions et les textes "
                       u"d'IA ne fonctionnent pas, et rien n'est envoyé aux services d'IA."},
    {u"aiSettingsPrivacy", u"Lire la politique de confidentialité"},
    {u"accountTitle", u"Compte"},
    {u"deleteAccount", u"Supprimer le compte"},
    {u"deleteAccountConfirm",
     u"Votre compte et toutes vos données sont supprimés définitivement. Cette action est irréversible. Si "
     u"vous possédez une équipe, ses projets sont aussi supprimés pour ses membres."},
    {u"deleteAccountPermanent", u"Supprimer définitivement"},
    {u"accountDeletedTitle", u"Compte supprimé"},
    {u"accountDeletedBody", u"Votre compte et toutes vos données ont été supprimés."},
    {u"deleteAccountFailed", u"Votre compte n'a pas été supprimé. Réessayez dans un instant."},
    {u"deleteAccountOffline",
     u"Pas de connexion. Votre compte n'a pas été supprimé. Réessayez une fois en ligne."},
    {u"deleteAccountSignInAgain",
     u"Votre session a expiré, votre compte n'a donc pas été supprimé. Reconnectez-vous et réessayez."},
    {u"deleteAccountSignIn", u"Se reconnecter"},
};

// This is the Spanish of Spain, as "ordenador" shows, which agrees with the "es_ES" that
// moneyLocale picks for amounts. The reader is addressed as "tú", also in imperatives such as
// "Inténtalo" and "Permite". The three messages for a deletion that did not go through,
// deleteAccountFailed, deleteAccountOffline and deleteAccountSignInAgain, each say outright that
// the account has not been deleted and then what to do next: wait a moment, get a connection, or
// sign in again. Keep both parts when rewording, since the cause alone would leave the reader
// unsure whether the account still exists.
constexpr TextEntry consentTextsSpanish[] = {
    {u"aiConsentTitle", u"Antes de usar la IA"},
    {u"aiConsentIntro",
     u"Algunas funciones de este ordenador usan servicios de IA de otras empresas. Esto es lo "
     u"que enviamos y a quién."},
    {u"aiConsentSpeech", u"El reconocimiento de voz convierte tu voz y tus reuniones en texto en este "
                         u"ordenador, con un modelo de "
                         u"voz instalado en él. Tu audio no se envía a ningún sitio."},
    {u"aiConsentClaude",
     u"Las funciones de texto, como convertir lo que dices o escribes en proyectos y tareas, el standup, el "
     u"resumen semanal, los briefings de proyecto y los diseños de factura, usan Claude de Anthropic. Si "
     u"Claude Code está configurado en este ordenador, funcionan con tu propia suscripción de Claude; si no, "
     u"pasan "
     u"por el servidor de Vornelo."},
    {u"aiConsentOwnKey",
     u"Si añades tu propia clave de Anthropic, OpenAI o Google en Ajustes, tus solicitudes van directamente "
     u"a esa empresa. La clave se queda en el depósito de claves de tu escritorio."},
    {u"aiConsentWhat",
     u"Solo se envía lo que necesita una función: tu grabación, texto o archivo, los nombres de tus "
     u"proyectos, tareas y clientes y, para los resúmenes, tus horas e importes."},
    {u"aiConsentTraining",
     u"A través del servidor de Vornelo, Anthropic no usa tus datos para entrenar sus modelos. Con tu propia "
     u"suscripción de Claude o tu propia clave, se aplican las condiciones de esa empresa."},
    {u"aiConsentFoot",
     u"Sin IA, los temporizadores, los proyectos y las facturas funcionan como siempre. Puedes permitir la "
     u"IA más tarde desde cualquier función de IA y volver a desactivarla en Ajustes."},
    {u"aiConsentAllow", u"Permitir IA"},
    {u"aiConsentNotNow", u"Ahora no"},
    {u"aiConsentOffTitle", u"La IA está desactivada"},
    {u"aiConsentOffBody",
     u"Elegiste no enviar datos a los servicios de IA, así que la entrada por voz, las transcripciones de "
     u"reuniones y los textos de IA están desactivados. Permite la IA para usarlos."},
    {u"aiSettingsTitle", u"Funciones de IA"},
    {u"aiSettingsOn", u"La IA está activada. Tu voz, tus textos o tus archivos solo van a los servicios de "
                      u"IA cuando usas una función de IA."},
    {u"aiSettingsOff", u"La IA está desactivada. La entrada por voz, las transcripciones de reuniones y los "
                       u"textos de IA no funcionan, y no se envía nada a los servicios de IA."},
    {u"aiSettingsPrivacy", u"Leer la política de privacidad"},
    {u"accountTitle", u"Cuenta"},
    {u"deleteAccount", u"Eliminar cuenta"},
    {u"deleteAccountConfirm",
     u"Tu cuenta y todos tus datos se eliminan de forma permanente. Esto no se puede deshacer. Si eres "
     u"propietario de un equipo, sus proyectos también se eliminan para sus miembros."},
    {u"deleteAccountPermanent", u"Eliminar definitivamente"},
    {u"accountDeletedTitle", u"Cuenta eliminada"},
    {u"accountDeletedBody", u"Tu cuenta y todos tus datos se han eliminado."},
    {u"deleteAccountFailed", u"Tu cuenta no se ha eliminado. Inténtalo de nuevo en un momento."},
    {u"deleteAccountOffline",
     u"Sin conexión. Tu cuenta no se ha eliminado. Inténtalo de nuevo cuando tengas conexión."},
    {u"deleteAccountSignInAgain", u"Tu sesión ha caducado, así que tu cuenta no se ha eliminado. Vuelve a "
                                  u"iniciar sesión e inténtalo de nuevo."},
    {u"deleteAccountSignIn", u"Iniciar sesión de nuevo"},
};

// Italian keeps "Account" and "standup" as loanwords, so accountTitle is the same as in English
// and Dutch; a check for untranslated texts cannot go by equality with the English array. "IA" is
// feminine here as well: "L'IA è attiva", "L'IA è disattivata". aiSettingsOn and aiSettingsOff
// describe the two states of one setting, and the off text names the same three things as
// aiConsentOffBody: voice input, meeting transcripts and AI texts. When a feature joins or leaves
// that list, both texts change, in every language.
constexpr TextEntry consentTextsItalian[] = {
    {u"aiConsentTitle", u"Prima di usare l'IA"},
    {u"aiConsentIntro",
     u"Alcune funzioni su questo computer usano servizi di IA di altre aziende. Ecco cosa inviamo e a chi."},
    {u"aiConsentSpeech",
     u"Il riconoscimento vocale trasforma la tua voce e le tue riunioni in testo su questo computer, con un "
     u"modello vocale installato. Il tuo audio non viene inviato da nessuna parte."},
    {u"aiConsentClaude",
     u"Le funzioni di testo, come trasformare ciò che dici o scrivi in progetti e attività, lo standup, il "
     u"riepilogo settimanale, i brief di progetto e i design delle fatture, usano Claude di Anthropic. Se "
     u"Claude Code è configurato su questo computer, funzionano con il tuo abbonamento Claude; altrimenti "
     u"passano "
     u"dal server di Vornelo."},
    {u"aiConsentOwnKey",
     u"Se aggiungi la tua chiave di Anthropic, OpenAI o Google nelle Impostazioni, le tue richieste vanno "
     u"direttamente a quell'azienda. La chiave resta nel portachiavi del tuo desktop."},
    {u"aiConsentWhat",
     u"Viene inviato solo ciò che serve a una funzione: la registrazione, il testo o il file, i nomi dei "
     u"tuoi progetti, attività e clienti e, per i riepiloghi, le tue ore e i tuoi importi."},
    {u"aiConsentTraining",
     u"Tramite il server di Vornelo, Anthropic non usa i tuoi dati per addestrare i suoi modelli. Con il tuo "
     u"abbonamento Claude o la tua chiave valgono le condizioni di quell'azienda."},
    {u"aiConsentFoot", u"Senza IA, timer, progetti e fatture funzionano come sempre. Puoi consentire l'IA in "
                       u"seguito da qualsiasi funzione di IA e disattivarla di nuovo nelle Impostazioni."},
    {u"aiConsentAllow", u"Consenti l'IA"},
    {u"aiConsentNotNow", u"Non ora"},
    {u"aiConsentOffTitle", u"L'IA è disattivata"},
    {u"aiConsentOffBody",
     u"Hai scelto di non inviare dati ai servizi di IA, quindi input vocale, trascrizioni delle riunioni e "
     u"testi IA sono disattivati. Consenti l'IA per usarli."},
    {u"aiSettingsTitle", u"Funzioni di IA"},
    {u"aiSettingsOn",
     u"L'IA è attiva. La tua voce, i testi o i file vanno ai servizi di IA solo quando usi una funzione IA."},
    {u"aiSettingsOff", u"L'IA è disattivata. Input vocale, trascrizioni delle riunioni e testi IA non "
                       u"funzionano e nulla viene inviato ai servizi di IA."},
    {u"aiSettingsPrivacy", u"Leggi l'informativa sulla privacy"},
    {u"accountTitle", u"Account"},
    {u"deleteAccount", u"Elimina account"},
    {u"deleteAccountConfirm",
     u"Il tuo account e tutti i tuoi dati vengono eliminati definitivamente. Questa operazione non può "
     u"essere annullata. Se possiedi un team, i suoi progetti vengono eliminati anche per i membri."},
    {u"deleteAccountPermanent", u"Elimina definitivamente"},
    {u"accountDeletedTitle", u"Account eliminato"},
    {u"accountDeletedBody", u"Il tuo account e tutti i tuoi dati sono stati eliminati."},
    {u"deleteAccountFailed", u"Il tuo account non è stato eliminato. Riprova tra poco."},
    {u"deleteAccountOffline",
     u"Nessuna connessione. Il tuo account non è stato eliminato. Riprova quando sei online."},
    {u"deleteAccountSignInAgain",
     u"La sessione è scaduta, quindi il tuo account non è stato eliminato. Accedi di nuovo e riprova."},
    {u"deleteAccountSignIn", u"Accedi di nuovo"},
};

// This is European Portuguese, with "ficheiro", "equipa" and the informal "tu" in forms such as
// "usares" and "Tenta", which agrees with the "pt_PT" that moneyLocale picks for each language
// starting with "pt". Brazilian wording would stand out among these texts. The consent texts state
// facts about where data goes: which companies get it, that the reader's own subscription or key
// changes the route and the terms, and that the key stays in the desktop's keyring. Those facts
// are repeated in each language, so a change in what the program does has to be carried into all
// nine arrays.
constexpr TextEntry consentTextsPortuguese[] = {
    {u"aiConsentTitle", u"Antes de usares a IA"},
    {u"aiConsentIntro",
     u"Algumas funcionalidades neste computador usam serviços de IA de outras empresas. Eis o "
     u"que enviamos e a quem."},
    {u"aiConsentSpeech", u"O reconhecimento de voz converte a tua voz e as tuas reuniões em texto neste "
                         u"computador, com um modelo "
                         u"de voz nele instalado. O teu áudio não é enviado para lado nenhum."},
    {u"aiConsentClaude",
     u"As funcionalidades de texto, como transformar o que dizes ou escreves em projetos e tarefas, o "
     u"standup, o resumo semanal, os briefings de projeto e os designs de fatura, usam o Claude da "
     u"Anthropic. Se o Claude Code estiver configurado neste computador, funcionam com a tua própria "
     u"subscrição do "
     u"Claude; caso contrário, passam pelo servidor do Vornelo."},
    {u"aiConsentOwnKey",
     u"Se adicionares a tua própria chave da Anthropic, OpenAI ou Google nas Definições, os teus pedidos vão "
     u"diretamente para essa empresa. A chave fica no porta-chaves do teu ambiente de trabalho."},
    {u"aiConsentWhat",
     u"Só é enviado o que uma funcionalidade precisa: a tua gravação, texto ou ficheiro, os nomes dos teus "
     u"projetos, tarefas e clientes e, para os resumos, as tuas horas e valores."},
    {u"aiConsentTraining",
     u"Através do servidor do Vornelo, a Anthropic não usa os teus dados para treinar os seus modelos. Com a "
     u"tua própria subscrição do Claude ou a tua própria chave, aplicam-se os termos dessa empresa."},
    {u"aiConsentFoot",
     u"Sem IA, os temporizadores, projetos e faturas funcionam normalmente. Podes permitir a IA mais tarde a "
     u"partir de qualquer funcionalidade de IA e desativá-la de novo nas Definições."},
    {u"aiConsentAllow", u"Permitir IA"},
    {u"aiConsentNotNow", u"Agora não"},
    {u"aiConsentOffTitle", u"A IA está desligada"},
    {u"aiConsentOffBody",
     u"Optaste por não enviar dados aos serviços de IA, por isso a entrada por voz, as transcrições de "
     u"reuniões e os textos de IA estão desativados. Permite a IA para os usares."},
    {u"aiSettingsTitle", u"Funções de IA"},
    {u"aiSettingsOn", u"A IA está ativada. A tua voz, texto ou ficheiros só vão para os serviços de IA "
                      u"quando usas uma funcionalidade de IA."},
    {u"aiSettingsOff", u"A IA está desativada. A entrada por voz, as transcrições de reuniões e os textos de "
                       u"IA não funcionam, e nada é enviado para os serviços de IA."},
    {u"aiSettingsPrivacy", u"Ler a política de privacidade"},
    {u"accountTitle", u"Conta"},
    {u"deleteAccount", u"Eliminar conta"},
    {u"deleteAccountConfirm",
     u"A tua conta e todos os teus dados são eliminados permanentemente. Isto não pode ser anulado. Se fores "
     u"proprietário de uma equipa, os projetos dela também são eliminados para os membros."},
    {u"deleteAccountPermanent", u"Eliminar definitivamente"},
    {u"accountDeletedTitle", u"Conta eliminada"},
    {u"accountDeletedBody", u"A tua conta e todos os teus dados foram eliminados."},
    {u"deleteAccountFailed", u"A tua conta não foi eliminada. Tenta novamente daqui a pouco."},
    {u"deleteAccountOffline",
     u"Sem ligação. A tua conta não foi eliminada. Tenta novamente quando estiveres online."},
    {u"deleteAccountSignInAgain", u"A tua sessão expirou, por isso a tua conta não foi eliminada. Inicia "
                                  u"sessão novamente e tenta outra vez."},
    {u"deleteAccountSignIn", u"Iniciar sessão novamente"},
};

// Japanese puts no blanks between words, so the literals may break anywhere, even inside a word:
// the pieces ending in "プロジェク" and starting with "ト概要" join to "プロジェクト概要". A blank added at such a
// break, as the European arrays need, would show up as a gap in the middle of a word. The one
// exception is the piece that ends in "Claude ", whose blank belongs to the name Claude Code.
// Commas, full stops and colons are the full-width Japanese characters. The texts are UTF-16
// literals, so the source has to be read in the encoding it was saved in, or these characters come
// out garbled.
constexpr TextEntry consentTextsJapanese[] = {
    {u"aiConsentTitle", u"AIを使う前に"},
    {u"aiConsentIntro",
     u"このコンピューターの一部の機能は、他社のAIサービスを利用します。何を誰に送るのかを以下に示します。"},
    {u"aiConsentSpeech",
     u"音声認識は、このコンピューターにインストールされた音声モデルを使い、あなたの声や会議を"
     u"このコンピューター上でテキストに変換します。音声はどこにも送信されません。"},
    {u"aiConsentClaude",
     u"話したり入力したりした内容をプロジェクトやタスクに変換する機能、スタンドアップ、週次まとめ、プロジェク"
     u"ト概要、請求書デザインなどのテキスト機能は、AnthropicのClaudeを使用します。このコンピューターにClaude "
     u"Codeが設定されている場合はご自身のClaudeサブスクリプションで動作し、そうでない場合はVorneloのサーバを"
     u"経由します。"},
    {u"aiConsentOwnKey", u"設定でAnthropic、OpenAI、Googleのご自身のキーを追加すると、リクエストはその会社に"
                         u"直接送られます。キーはデスクトップのキーリングに保存されます。"},
    {u"aiConsentWhat", u"送信するのは機能に必要なものだけです：録音・テキスト・ファイル、プロジェクト・タスク"
                       u"・顧客の名前、そして要約の場合は作業時間と金額です。"},
    {u"aiConsentTraining",
     u"Vorneloのサーバ経由の場合、Anthropicはあなたのデータをモデルの学習に使用しません。ご自身のClaudeサブス"
     u"クリプションやキーを使う場合は、その会社の規約が適用されます。"},
    {u"aiConsentFoot", u"AIを使わなくても、タイマー、プロジェクト、請求書は通常どおり使えます。AIは後からどの"
                       u"AI機能からでも許可でき、設定でいつでもオフに戻せます。"},
    {u"aiConsentAllow", u"AIを許可"},
    {u"aiConsentNotNow", u"今はしない"},
    {u"aiConsentOffTitle", u"AIはオフです"},
    {u"aiConsentOffBody", u"AIサービスにデータを送信しないことを選択したため、音声入力、会議の文字起こし、AI"
                          u"テキストはオフになっています。使うにはAIを許可してください。"},
    {u"aiSettingsTitle", u"AI機能"},
    {u"aiSettingsOn",
     u"AIはオンです。音声・テキスト・ファイルがAIサービスに送られるのは、AI機能を使ったときだけです。"},
    {u"aiSettingsOff",
     u"AIはオフです。音声入力、会議の文字起こし、AIテキストは動作せず、AIサービスには何も送信されません。"},
    {u"aiSettingsPrivacy", u"プライバシーポリシーを読む"},
    {u"accountTitle", u"アカウント"},
    {u"deleteAccount", u"アカウントを削除"},
    {u"deleteAccountConfirm",
     u"アカウントとすべてのデータが完全に削除されます。この操作は取り消せません。チームのオーナーの場合、その"
     u"チームのプロジェクトはメンバーからも削除されます。"},
    {u"deleteAccountPermanent", u"完全に削除"},
    {u"accountDeletedTitle", u"アカウントを削除しました"},
    {u"accountDeletedBody", u"アカウントとすべてのデータを削除しました。"},
    {u"deleteAccountFailed", u"アカウントは削除されませんでした。しばらくしてからもう一度お試しください。"},
    {u"deleteAccountOffline",
     u"接続がありません。アカウントは削除されませんでした。オンラインになってからもう一度お試しください。"},
    {u"deleteAccountSignInAgain", u"セッションの有効期限が切れたため、アカウントは削除されませんでした。もう"
                                  u"一度サインインしてやり直してください。"},
    {u"deleteAccountSignIn", u"もう一度サインイン"},
};

// Thai does not separate words with blanks but uses them between phrases and sentences, where
// other languages have a full stop. The blanks inside these texts are therefore punctuation, and
// each piece of a split text but the last ends with one; without it two phrases would run
// together. Vowel and tone signs are separate characters that combine with the consonant before
// them, so a literal should not be split between a consonant and its signs, and a text cannot be
// cut at an arbitrary character count. Latin names and "AI" stand with blanks around them where
// they meet Thai words.
constexpr TextEntry consentTextsThai[] = {
    {u"aiConsentTitle", u"ก่อนใช้ AI"},
    {u"aiConsentIntro", u"ฟีเจอร์บางอย่างบนคอมพิวเตอร์เครื่องนี้ใช้บริการ AI ของบริษัทอื่น ต่อไปนี้คือสิ่งที่เราส่งและส่งให้ใคร"},
    {u"aiConsentSpeech", u"ระบบรู้จำเสียงพูดจะแปลงเสียงและการประชุมของคุณเป็นข้อความบนคอมพิวเตอร์เครื่องนี้ "
                         u"โดยใช้โมเดลเสียงที่ติดตั้งไว้ในเครื่อง เสียงของคุณจะไม่ถูกส่งไปที่ใด"},
    {u"aiConsentClaude",
     u"ฟีเจอร์ข้อความ เช่น การเปลี่ยนสิ่งที่คุณพูดหรือพิมพ์ให้เป็นโปรเจกต์และงาน สแตนด์อัป สรุปรายสัปดาห์ บรีฟโปรเจกต์ "
     u"และการออกแบบใบแจ้งหนี้ ใช้ Claude ของ Anthropic หากตั้งค่า Claude Code ไว้บนคอมพิวเตอร์เครื่องนี้ "
     u"ฟีเจอร์เหล่านี้จะทำงานผ่านการสมัครใช้ Claude ของคุณเอง มิฉะนั้นจะผ่านเซิร์ฟเวอร์ของ Vornelo"},
    {u"aiConsentOwnKey", u"หากคุณเพิ่มคีย์ของคุณเองจาก Anthropic, OpenAI หรือ Google ในการตั้งค่า "
                         u"คำขอของคุณจะส่งตรงไปยังบริษัทนั้น คีย์จะเก็บอยู่ในพวงกุญแจของเดสก์ท็อปของคุณ"},
    {u"aiConsentWhat", u"เราส่งเฉพาะสิ่งที่ฟีเจอร์ต้องใช้: เสียงบันทึก ข้อความ หรือไฟล์ของคุณ ชื่อโปรเจกต์ งาน และลูกค้า "
                       u"และสำหรับสรุปคือชั่วโมงและจำนวนเงินของคุณ"},
    {u"aiConsentTraining", u"เมื่อผ่านเซิร์ฟเวอร์ของ Vornelo ทาง Anthropic จะไม่ใช้ข้อมูลของคุณฝึกโมเดล หากใช้การสมัครใช้ "
                           u"Claude หรือคีย์ของคุณเอง จะเป็นไปตามเงื่อนไขของบริษัทนั้น"},
    {u"aiConsentFoot", u"หากไม่ใช้ AI ตัวจับเวลา โปรเจกต์ และใบแจ้งหนี้ก็ยังทำงานตามปกติ คุณอนุญาต AI ภายหลังได้จากฟีเจอร์ AI "
                       u"ใดก็ได้ และปิดอีกครั้งได้ในการตั้งค่า"},
    {u"aiConsentAllow", u"อนุญาต AI"},
    {u"aiConsentNotNow", u"ไว้ทีหลัง"},
    {u"aiConsentOffTitle", u"AI ปิดอยู่"},
    {u"aiConsentOffBody", u"คุณเลือกไม่ส่งข้อมูลไปยังบริการ AI จึงปิดการป้อนด้วยเสียง บันทึกถอดความการประชุม และข้อความจาก AI "
                          u"ไว้ อนุญาต AI เพื่อใช้งาน"},
    {u"aiSettingsTitle", u"ฟีเจอร์ AI"},
    {u"aiSettingsOn", u"AI เปิดอยู่ เสียง ข้อความ หรือไฟล์ของคุณจะส่งไปยังบริการ AI เฉพาะเมื่อคุณใช้ฟีเจอร์ AI เท่านั้น"},
    {u"aiSettingsOff",
     u"AI ปิดอยู่ การป้อนด้วยเสียง บันทึกถอดความการประชุม และข้อความจาก AI จะไม่ทำงาน และจะไม่มีการส่งข้อมูลใดไปยังบริการ AI"},
    {u"aiSettingsPrivacy", u"อ่านนโยบายความเป็นส่วนตัว"},
    {u"accountTitle", u"บัญชี"},
    {u"deleteAccount", u"ลบบัญชี"},
    {u"deleteAccountConfirm", u"บัญชีและข้อมูลทั้งหมดของคุณจะถูกลบอย่างถาวร การดำเนินการนี้ย้อนกลับไม่ได้ หากคุณเป็นเจ้าของทีม "
                              u"โปรเจกต์ของทีมจะถูกลบสำหรับสมาชิกด้วย"},
    {u"deleteAccountPermanent", u"ลบถาวร"},
    {u"accountDeletedTitle", u"ลบบัญชีแล้ว"},
    {u"accountDeletedBody", u"บัญชีและข้อมูลทั้งหมดของคุณถูกลบแล้ว"},
    {u"deleteAccountFailed", u"ยังไม่ได้ลบบัญชีของคุณ ลองอีกครั้งในอีกสักครู่"},
    {u"deleteAccountOffline", u"ไม่มีการเชื่อมต่อ ยังไม่ได้ลบบัญชีของคุณ ลองอีกครั้งเมื่อคุณออนไลน์"},
    {u"deleteAccountSignInAgain", u"เซสชันของคุณหมดอายุ จึงยังไม่ได้ลบบัญชี ลงชื่อเข้าใช้อีกครั้งแล้วลองใหม่"},
    {u"deleteAccountSignIn", u"ลงชื่อเข้าใช้อีกครั้ง"},
};

} // namespace

// The only name this file gives to the rest of the program; the arrays above are in an unnamed
// namespace and can be reached only through the tables returned here. The function takes no
// language: it returns the tables for all nine, and choosing among them is left to the caller.
const LanguageTables& consentLocales()
{
    // Built at the first call and kept until the program ends; if several threads arrive together,
    // C++ lets one build it while the others wait. The arrays are compile-time constants, so they
    // are ready even when the first call comes during the start-up of another static object. The
    // order of the list decides which language a text counts as: English, Dutch, German, French,
    // Spanish, Italian, Portuguese, Japanese, Thai. The arrays all have the same type and length,
    // so two in swapped places still compile, and German readers, say, would then get French
    // texts.
    static const LanguageTables tables = makeLanguageTables(InterfaceLanguages{
        consentTextsEnglish, consentTextsDutch, consentTextsGerman, consentTextsFrench, consentTextsSpanish,
        consentTextsItalian, consentTextsPortuguese, consentTextsJapanese, consentTextsThai});
    // A reference to the one static object, so a call after the first costs next to nothing,
    // copies no texts, and the caller may hold on to the result without owning it.
    return tables;
}
