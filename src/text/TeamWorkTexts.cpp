/*
 * Supplies the nine-language wording for what happens when teammates share tasks: someone else's
 * running timer, a refused change, an edit that crossed another one, and the end of a membership.
 * Each array holds the same eleven keys, and teamWorkLocales joins them into one object built on
 * its first call. Some entries are whole messages with {name}, {task}, {team} or {field} in them;
 * others, such as fieldTitle, are short pieces meant to be put into a sentence. A piece and its
 * sentence must therefore be translated together.
 */
#include "text/FeatureTexts.h"

namespace {

// A team at work: whose timer runs, whose hours, what the rules refused, and
// a membership that ended.

constexpr TextEntry teamWorkTextsEnglish[] = {
    {u"runningBy", u"Running: {name}"},
    {u"aTeammate", u"a teammate"},
    {u"formerMember", u"Former member"},
    {u"runByOther",
     u"{name} is running a timer on this task, so it was left as it is. It can be changed once "
     u"their timer is stopped."},
    {u"timerNoLongerYours",
     u"The timer of “{task}” could not be stopped here: the task can no longer be changed by you. If you "
     u"left "
     u"its team or your role there changed, the team stopped your timer then and kept the time as yours."},
    {u"leftTeam",
     u"You are no longer in the team “{team}”, so its projects are no longer shown here. A timer "
     u"of yours on them was stopped and its time kept as yours."},
    {u"writeRefused", u"This was not saved: your role in its team lets you view it, not change it. What is "
                      u"saved is shown again."},
    {u"fieldTitle", u"title"},
    {u"fieldDescription", u"description"},
    {u"refusedReason", u"your role in its team lets you view it, not change it."},
    {u"changedMeanwhile",
     u"The {field} was changed elsewhere while you were editing it. Your text was saved; the other was:"},
};

// In changedMeanwhile the article belongs to the sentence and the field words come bare and in
// lower case: "De {field} is elders gewijzigd" with "titel" gives "De titel is elders gewijzigd".
// English works the same way with "The {field}". It fits here because "titel" and "beschrijving"
// both take "de"; a field word that takes "het" would need another sentence. The message ends with
// a colon in every language, as the other version of the text is to follow it.
constexpr TextEntry teamWorkTextsDutch[] = {
    {u"runningBy", u"Loopt: {name}"},
    {u"aTeammate", u"een teamlid"},
    {u"formerMember", u"Oud-lid"},
    {u"runByOther", u"{name} heeft een timer lopen op deze taak, dus die is gelaten zoals hij was. Hij kan "
                    u"worden gewijzigd zodra die timer is gestopt."},
    {u"timerNoLongerYours",
     u"De timer van “{task}” kon hier niet worden gestopt: je kunt de taak niet meer wijzigen. Als je het "
     u"team "
     u"hebt verlaten of je rol daar is gewijzigd, heeft het team je timer toen gestopt en de tijd als de "
     u"jouwe bewaard."},
    {u"leftTeam", u"Je zit niet meer in het team “{team}”, dus de projecten ervan staan hier niet meer. Een "
                  u"timer van jou daarop is gestopt en de tijd is als de jouwe bewaard."},
    {u"writeRefused",
     u"Dit is niet opgeslagen: met je rol in het team mag je dit bekijken, niet wijzigen. Wat "
     u"is opgeslagen, staat er weer."},
    {u"fieldTitle", u"titel"},
    {u"fieldDescription", u"beschrijving"},
    {u"refusedReason", u"met je rol in het team mag je dit bekijken, niet wijzigen."},
    {u"changedMeanwhile",
     u"De {field} is elders gewijzigd terwijl jij die bewerkte. Jouw tekst is opgeslagen; de andere was:"},
};

// German moves the article into the field word, because it changes with the noun's gender: "Der
// Titel" and "Die Beschreibung" fill "{field} wurde anderswo geändert". The words are capitalised
// since {field} opens the sentence. Copying the bare English form here would give "Titel wurde",
// without its article. refusedReason also starts with a capital here, while the English, Dutch,
// French, Spanish, Italian and Portuguese ones start in lower case.
constexpr TextEntry teamWorkTextsGerman[] = {
    {u"runningBy", u"Läuft: {name}"},
    {u"aTeammate", u"ein Teammitglied"},
    {u"formerMember", u"Ehemaliges Mitglied"},
    {u"runByOther",
     u"{name} hat einen Timer für diese Aufgabe laufen, deshalb blieb sie unverändert. Sie lässt "
     u"sich ändern, sobald dieser Timer gestoppt ist."},
    {u"timerNoLongerYours", u"Der Timer von „{task}“ konnte hier nicht gestoppt werden: Du kannst die "
                            u"Aufgabe nicht mehr ändern. Wenn "
                            u"du ihr Team verlassen hast oder sich deine Rolle geändert hat, hat das Team "
                            u"deinen Timer dabei gestoppt "
                            u"und die Zeit als deine behalten."},
    {u"leftTeam", u"Du bist nicht mehr im Team „{team}“, deshalb werden seine Projekte hier nicht mehr "
                  u"angezeigt. Ein Timer von dir darin wurde gestoppt und die Zeit als deine behalten."},
    {u"writeRefused", u"Das wurde nicht gespeichert: Mit deiner Rolle im Team darfst du es ansehen, nicht "
                      u"ändern. Der gespeicherte Stand wird wieder angezeigt."},
    {u"fieldTitle", u"Der Titel"},
    {u"fieldDescription", u"Die Beschreibung"},
    {u"refusedReason", u"Mit deiner Rolle im Team darfst du es ansehen, nicht ändern."},
    {u"changedMeanwhile", u"{field} wurde anderswo geändert, während deiner Bearbeitung. Dein Text wurde "
                          u"gespeichert; der andere war:"},
};

// As in German, the field words bring their own article and capital because {field} comes first in
// changedMeanwhile. In runByOther the feminine "elle" and "laissée" refer to "tâche", not to the
// person in {name}, so they hold for anybody's name. The quotation marks around {task} and {team},
// with their inner spaces, are part of the text; the value filled in should come without quotes.
constexpr TextEntry teamWorkTextsFrench[] = {
    {u"runningBy", u"En cours : {name}"},
    {u"aTeammate", u"un membre de l'équipe"},
    {u"formerMember", u"Ancien membre"},
    {u"runByOther",
     u"{name} a un minuteur en cours sur cette tâche, elle a donc été laissée telle quelle. Elle "
     u"pourra être modifiée une fois ce minuteur arrêté."},
    {u"timerNoLongerYours", u"Le minuteur de « {task} » n'a pas pu être arrêté ici : vous ne pouvez plus "
                            u"modifier cette tâche. Si vous "
                            u"avez quitté son équipe ou si votre rôle y a changé, l'équipe a alors arrêté "
                            u"votre minuteur et gardé le "
                            u"temps à votre nom."},
    {u"leftTeam",
     u"Vous ne faites plus partie de l'équipe « {team} », ses projets ne sont donc plus affichés "
     u"ici. Un minuteur à vous sur ces projets a été arrêté et son temps gardé à votre nom."},
    {u"writeRefused", u"Ce n'est pas enregistré : votre rôle dans l'équipe vous permet de le voir, pas de le "
                      u"modifier. La version enregistrée est de nouveau affichée."},
    {u"fieldTitle", u"Le titre"},
    {u"fieldDescription", u"La description"},
    {u"refusedReason", u"votre rôle dans l'équipe vous permet de le voir, pas de le modifier."},
    {u"changedMeanwhile", u"{field} a été modifiée ailleurs pendant votre modification. Votre texte est "
                          u"enregistré ; l'autre était :"},
};

// Long texts are split over several adjacent literals, which the compiler joins with nothing in
// between. Each piece therefore ends with the space that the next word needs: "Si dejaste su " and
// "equipo o cambió" become "Si dejaste su equipo o cambió". When a text is rewrapped, that space
// has to move along with the break. "se cambió" has no gender, so changedMeanwhile fits both "El
// título" and "La descripción".
constexpr TextEntry teamWorkTextsSpanish[] = {
    {u"runningBy", u"En curso: {name}"},
    {u"aTeammate", u"un miembro del equipo"},
    {u"formerMember", u"Exmiembro"},
    {u"runByOther",
     u"{name} tiene un temporizador en marcha en esta tarea, así que se dejó como estaba. Se podrá "
     u"cambiar cuando ese temporizador se detenga."},
    {u"timerNoLongerYours",
     u"El temporizador de «{task}» no se pudo detener aquí: ya no puedes cambiar esta tarea. Si dejaste su "
     u"equipo o cambió tu rol en él, el equipo detuvo entonces tu temporizador y guardó el tiempo como "
     u"tuyo."},
    {u"leftTeam", u"Ya no estás en el equipo «{team}», así que sus proyectos ya no se muestran aquí. Un "
                  u"temporizador tuyo en ellos se detuvo y su tiempo se guardó como tuyo."},
    {u"writeRefused",
     u"No se guardó: tu rol en el equipo te permite verlo, no cambiarlo. Se muestra de nuevo "
     u"lo guardado."},
    {u"fieldTitle", u"El título"},
    {u"fieldDescription", u"La descripción"},
    {u"refusedReason", u"tu rol en el equipo te permite verlo, no cambiarlo."},
    {u"changedMeanwhile",
     u"{field} se cambió en otro lugar mientras editabas. Tu texto se guardó; el otro era:"},
};

// timerNoLongerYours and leftTeam both tell the reader that the tracked time is kept as theirs,
// but they answer different events. The first follows an attempt to stop a timer on a task the
// reader can no longer change, and gives leaving the team or a changed role as possible causes.
// The second states plainly that the membership ended. The "if" in the first should survive any
// rewording, since the cause is not known there.
constexpr TextEntry teamWorkTextsItalian[] = {
    {u"runningBy", u"In corso: {name}"},
    {u"aTeammate", u"un membro del team"},
    {u"formerMember", u"Ex membro"},
    {u"runByOther",
     u"{name} ha un timer in corso su questa attività, quindi è stata lasciata com'era. Si potrà "
     u"cambiare quando quel timer sarà fermato."},
    {u"timerNoLongerYours",
     u"Il timer di «{task}» non è stato fermato qui: non puoi più modificare l'attività. Se hai lasciato il "
     u"suo "
     u"team o il tuo ruolo è cambiato, il team ha fermato allora il tuo timer e tenuto il tempo come tuo."},
    {u"leftTeam", u"Non sei più nel team «{team}», quindi i suoi progetti non sono più mostrati qui. Un tuo "
                  u"timer su di essi è stato fermato e il tempo tenuto come tuo."},
    {u"writeRefused", u"Non è stato salvato: il tuo ruolo nel team ti permette di vederlo, non di cambiarlo. "
                      u"Viene mostrato di nuovo ciò che è salvato."},
    {u"fieldTitle", u"Il titolo"},
    {u"fieldDescription", u"La descrizione"},
    {u"refusedReason", u"il tuo ruolo nel team ti permette di vederlo, non di cambiarlo."},
    {u"changedMeanwhile",
     u"{field} è stato cambiato altrove durante la tua modifica. Il tuo testo è salvato; l'altro era:"},
};

// writeRefused is a complete message: it says that nothing was saved, why, and that the saved
// state is shown again. refusedReason is only the middle part, the reason, written to follow other
// words. The two share their wording in each language, so a change to one usually calls for the
// same change in the other.
constexpr TextEntry teamWorkTextsPortuguese[] = {
    {u"runningBy", u"Em curso: {name}"},
    {u"aTeammate", u"um membro da equipa"},
    {u"formerMember", u"Ex-membro"},
    {u"runByOther", u"{name} tem um temporizador a correr nesta tarefa, por isso ficou como estava. Pode ser "
                    u"alterada quando esse temporizador parar."},
    {u"timerNoLongerYours",
     u"O temporizador de «{task}» não pôde ser parado aqui: já não pode alterar esta tarefa. Se saiu da "
     u"equipa "
     u"ou o seu papel mudou, a equipa parou então o seu temporizador e guardou o tempo como seu."},
    {u"leftTeam", u"Já não está na equipa «{team}», por isso os seus projetos já não aparecem aqui. Um "
                  u"temporizador seu neles foi parado e o tempo guardado como seu."},
    {u"writeRefused",
     u"Não foi guardado: o seu papel na equipa permite ver, não alterar. O que está guardado "
     u"aparece de novo."},
    {u"fieldTitle", u"O título"},
    {u"fieldDescription", u"A descrição"},
    {u"refusedReason", u"o seu papel na equipa permite ver, não alterar."},
    {u"changedMeanwhile",
     u"{field} foi alterada noutro lado enquanto editava. O seu texto foi guardado; o outro era:"},
};

// Here the pieces of a long text join without a space, since Japanese does not put spaces between
// words. Some breaks fall inside a phrase: "「{task}" and "」のタイマーを" become "「{task}」のタイマーを", and
// "保存され" continues with "ている". Adding a space at such a break, as the European tables need, would
// show up as a gap in the sentence. {field} stands mid-sentence before "が", so the field words
// need neither article nor capital: "タイトル" gives "タイトルが別の場所で変更されました".
constexpr TextEntry teamWorkTextsJapanese[] = {
    {u"runningBy", u"実行中: {name}"},
    {u"aTeammate", u"チームメンバー"},
    {u"formerMember", u"元メンバー"},
    {u"runByOther",
     u"{name} がこのタスクでタイマーを動かしているため、変更していません。そのタイマーが止まると"
     u"変更できます。"},
    {u"timerNoLongerYours",
     u"「{task}"
     u"」のタイマーをここで止められませんでした。このタスクはもう変更できません。チームを抜けたか役割が"
     u"変わった場合は、その時にチームがタイマーを止め、時間はあなたのものとして残っています。"},
    {u"leftTeam",
     u"チーム「{team}」のメンバーではなくなったため、そのプロジェクトはここに表示されません。その"
     u"プロジェクトで動いていたあなたのタイマーは止められ、時間はあなたのものとして残っています。"},
    {u"writeRefused",
     u"保存されませんでした。チームでのあなたの役割では閲覧のみで、変更はできません。保存され"
     u"ている内容を再表示しています。"},
    {u"fieldTitle", u"タイトル"},
    {u"fieldDescription", u"説明"},
    {u"refusedReason", u"チームでのあなたの役割では閲覧のみで、変更はできません。"},
    {u"changedMeanwhile",
     u"あなたが編集している間に{field}"
     u"が別の場所で変更されました。あなたのテキストは保存されました。もう一方のテキスト:"},
};

// In changedMeanwhile {field} touches the next word on purpose: "ชื่อ" gives
// "ชื่อถูกเปลี่ยนจากที่อื่น", as Thai does not separate words with spaces. The joins between
// literals vary for the same reason. In timerNoLongerYours the first piece ends with a space
// because a new clause starts there, while in leftTeam the break falls inside a clause and has
// none.
constexpr TextEntry teamWorkTextsThai[] = {
    {u"runningBy", u"กำลังจับเวลา: {name}"},
    {u"aTeammate", u"สมาชิกทีม"},
    {u"formerMember", u"อดีตสมาชิก"},
    {u"runByOther", u"{name} กำลังจับเวลางานนี้อยู่ จึงไม่ได้เปลี่ยนแปลง เปลี่ยนได้เมื่อหยุดตัวจับเวลานั้นแล้ว"},
    {u"timerNoLongerYours",
     u"หยุดตัวจับเวลาของ “{task}” ที่นี่ไม่ได้ เพราะคุณแก้ไขงานนี้ไม่ได้แล้ว หากคุณออกจากทีมหรือบทบาทของคุณเปลี่ยน "
     u"ทีมได้หยุดตัวจับเวลาของคุณในตอนนั้นและเก็บเวลาไว้เป็นของคุณ"},
    {u"leftTeam", u"คุณไม่ได้อยู่ในทีม “{team}” แล้ว จึงไม่แสดงโปรเจกต์ของทีมนี้อีก ตัวจับเวลาของคุณในโปรเจกต์เหล่านั้น"
                  u"ถูกหยุดและเก็บเวลาไว้เป็นของคุณ"},
    {u"writeRefused", u"ไม่ได้บันทึก: บทบาทของคุณในทีมดูได้อย่างเดียว แก้ไขไม่ได้ แสดงสิ่งที่บันทึกไว้อีกครั้ง"},
    {u"fieldTitle", u"ชื่อ"},
    {u"fieldDescription", u"คำอธิบาย"},
    {u"refusedReason", u"บทบาทของคุณในทีมดูได้อย่างเดียว แก้ไขไม่ได้"},
    {u"changedMeanwhile", u"{field}ถูกเปลี่ยนจากที่อื่นระหว่างที่คุณกำลังแก้ไข ข้อความของคุณบันทึกแล้ว ข้อความอีกฉบับคือ:"},
};

} // namespace

// Hands out the texts of all nine languages at once; choosing a language and filling the
// placeholders is left to the caller. The arrays themselves cannot be named outside this source
// file.
const LanguageTables& teamWorkLocales()
{
    // Runs once, on the first call, even when several threads arrive together. The arrays are
    // matched to languages by their place in the braces, in the order English, Dutch, German,
    // French, Spanish, Italian, Portuguese, Japanese, Thai, the same order as in
    // teamInviteLocales. As each array has eleven entries and so the same type, the compiler
    // cannot notice two of them being swapped.
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{teamWorkTextsEnglish, teamWorkTextsDutch, teamWorkTextsGerman, teamWorkTextsFrench,
                           teamWorkTextsSpanish, teamWorkTextsItalian, teamWorkTextsPortuguese,
                           teamWorkTextsJapanese, teamWorkTextsThai});
    // No copy is made: callers share the static object, which is const and so can be read from
    // several places.
    return tables;
}
