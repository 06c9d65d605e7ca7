/*
 * Supplies the nine-language wording for inviting someone to a team: the hint and one message for
 * each way an invitation can end. Each constexpr array holds key and text pairs for one language.
 * teamInviteLocales gathers the arrays into one LanguageTables object, built on its first call and
 * shared by later callers. The arrays carry the same thirteen keys in the same order, so a new
 * message means a new entry in nine places. The key is what ties the translations together, so its
 * spelling has to match everywhere.
 */
#include "text/FeatureTexts.h"

namespace {

// Team invitations: the hint under the invite field and the result of an invitation.

constexpr TextEntry teamInviteTextsEnglish[] = {
    {u"inviteHint", u"The person needs a Vornelo account."},
    {u"inviteSent", u"{email} is invited to this team."},
    {u"inviteAlreadyMember", u"{email} is already in this team."},
    {u"inviteAlreadyInvited", u"{email} is already invited to this team; the invitation is pending."},
    {u"inviteNoAccount", u"No Vornelo account uses that email yet. Ask them to sign up first."},
    {u"inviteNotAllowed", u"Only the team owner and editors can invite people."},
    {u"inviteTeamFull", u"This team is full: it already has 10 members, the maximum."},
    {u"inviteUnavailable", u"Inviting by email is not available yet. Try again later."},
    {u"inviteFailed", u"Could not send the invite. Try again."},
    {u"inviteOwnerOnly", u"Only the team's owner can invite someone as an owner."},
    {u"inviteDeclinedBefore", u"{email} declined your invitations before, so you cannot invite them again."},
    {u"inviteTooManyOpen",
     u"Too many of your invitations wait for an answer. Invite more once some are answered."},
    {u"inviteeTooManyOpen", u"{email} has too many invitations waiting. Ask them to answer some first."},
};

// The same five entries carry {email} in every language: inviteSent, inviteAlreadyMember,
// inviteAlreadyInvited, inviteDeclinedBefore and inviteeTooManyOpen. The name inside the braces is
// not translated, because a filler looks for that exact text. The 10 in inviteTeamFull is typed
// into the sentence rather than filled in, so a different team limit means editing this entry in
// all nine arrays.
constexpr TextEntry teamInviteTextsDutch[] = {
    {u"inviteHint", u"Diegene heeft een Vornelo-account nodig."},
    {u"inviteSent", u"{email} is uitgenodigd voor dit team."},
    {u"inviteAlreadyMember", u"{email} zit al in dit team."},
    {u"inviteAlreadyInvited", u"{email} is al uitgenodigd voor dit team; de uitnodiging staat nog open."},
    {u"inviteNoAccount",
     u"Er is nog geen Vornelo-account met dit e-mailadres. Vraag diegene eerst een account aan te maken."},
    {u"inviteNotAllowed", u"Alleen de eigenaar en de editors van het team kunnen mensen uitnodigen."},
    {u"inviteTeamFull", u"Dit team is vol: het heeft al 10 leden, het maximum."},
    {u"inviteUnavailable", u"Uitnodigen per e-mail is nog niet beschikbaar. Probeer het later opnieuw."},
    {u"inviteFailed", u"De uitnodiging is niet verstuurd. Probeer het opnieuw."},
    {u"inviteOwnerOnly", u"Alleen de eigenaar van het team kan iemand als eigenaar uitnodigen."},
    {u"inviteDeclinedBefore",
     u"{email} heeft je uitnodigingen eerder afgeslagen, dus je kunt diegene niet opnieuw uitnodigen."},
    {u"inviteTooManyOpen",
     u"Te veel van je uitnodigingen wachten op antwoord. Nodig meer uit zodra er een paar beantwoord zijn."},
    {u"inviteeTooManyOpen",
     u"{email} heeft te veel openstaande uitnodigingen. Vraag diegene eerst een paar te beantwoorden."},
};

// Two pairs of messages are easy to mix up when translating. inviteNotAllowed says that only the
// owner and editors may invite at all, while inviteOwnerOnly limits inviting with the owner role:
// an editor who invites another editor is within both rules, but one who invites an owner breaks
// the second. inviteTooManyOpen counts the sender's own unanswered invitations, while
// inviteeTooManyOpen is about those waiting for the invited person, which is why only the latter
// names {email}.
constexpr TextEntry teamInviteTextsGerman[] = {
    {u"inviteHint", u"Die Person braucht ein Vornelo-Konto."},
    {u"inviteSent", u"{email} ist zu diesem Team eingeladen."},
    {u"inviteAlreadyMember", u"{email} ist bereits in diesem Team."},
    {u"inviteAlreadyInvited",
     u"{email} ist bereits in dieses Team eingeladen; die Einladung ist noch offen."},
    {u"inviteNoAccount",
     u"Noch kein Vornelo-Konto nutzt diese E-Mail-Adresse. Bitte die Person, sich zuerst zu registrieren."},
    {u"inviteNotAllowed",
     u"Nur die Teaminhaberin oder der Teaminhaber und Bearbeitende können Personen einladen."},
    {u"inviteTeamFull", u"Dieses Team ist voll: Es hat bereits 10 Mitglieder, das Maximum."},
    {u"inviteUnavailable", u"Einladen per E-Mail ist noch nicht verfügbar. Versuche es später erneut."},
    {u"inviteFailed", u"Die Einladung konnte nicht gesendet werden. Versuche es erneut."},
    {u"inviteOwnerOnly", u"Nur die Teaminhaberin oder der Teaminhaber kann jemanden als Inhaber einladen."},
    {u"inviteDeclinedBefore",
     u"{email} hat deine Einladungen bereits abgelehnt, daher kannst du die Person nicht erneut einladen."},
    {u"inviteTooManyOpen",
     u"Zu viele deiner Einladungen warten auf Antwort. Lade weitere ein, sobald einige beantwortet sind."},
    {u"inviteeTooManyOpen",
     u"{email} hat zu viele offene Einladungen. Bitte die Person, zuerst einige zu beantworten."},
};

// French addresses the reader as "vous", where the Dutch, German, Spanish and Italian tables use
// the informal form, so new entries here should keep to it. "invité(e)" covers both genders, since
// the text knows only an email address. The text of inviteTooManyOpen is two adjacent literals
// that the compiler joins into one string; the space after "quand" sits inside the first piece,
// and without it the words would run together.
constexpr TextEntry teamInviteTextsFrench[] = {
    {u"inviteHint", u"Cette personne a besoin d'un compte Vornelo."},
    {u"inviteSent", u"{email} est invité(e) dans cette équipe."},
    {u"inviteAlreadyMember", u"{email} fait déjà partie de cette équipe."},
    {u"inviteAlreadyInvited", u"{email} est déjà invité(e) dans cette équipe ; l'invitation est en attente."},
    {u"inviteNoAccount",
     u"Aucun compte Vornelo n'utilise encore cet e-mail. Demandez-lui de s'inscrire d'abord."},
    {u"inviteNotAllowed",
     u"Seuls le propriétaire et les éditeurs de l'équipe peuvent inviter des personnes."},
    {u"inviteTeamFull", u"Cette équipe est complète : elle compte déjà 10 membres, le maximum."},
    {u"inviteUnavailable", u"L'invitation par e-mail n'est pas encore disponible. Réessayez plus tard."},
    {u"inviteFailed", u"Impossible d'envoyer l'invitation. Réessayez."},
    {u"inviteOwnerOnly", u"Seul le propriétaire de l'équipe peut inviter quelqu'un comme propriétaire."},
    {u"inviteDeclinedBefore", u"{email} a déjà refusé vos invitations, vous ne pouvez donc plus l'inviter."},
    {u"inviteTooManyOpen", u"Trop de vos invitations attendent une réponse. Invitez-en d'autres quand "
                           u"certaines auront une réponse."},
    {u"inviteeTooManyOpen",
     u"{email} a trop d'invitations en attente. Demandez-lui d'abord d'en traiter quelques-unes."},
};

// inviteUnavailable and inviteFailed both ask for another try but differ in when: the first says
// that inviting by email does not work yet and suggests later, the second that this one invitation
// was not sent and can be tried again. The same split holds in the other languages, so the two
// should not be merged into one general error.
constexpr TextEntry teamInviteTextsSpanish[] = {
    {u"inviteHint", u"La persona necesita una cuenta de Vornelo."},
    {u"inviteSent", u"{email} ha sido invitado a este equipo."},
    {u"inviteAlreadyMember", u"{email} ya está en este equipo."},
    {u"inviteAlreadyInvited", u"{email} ya está invitado a este equipo; la invitación está pendiente."},
    {u"inviteNoAccount",
     u"Ninguna cuenta de Vornelo usa ese correo todavía. Pídele que se registre primero."},
    {u"inviteNotAllowed", u"Solo el propietario y los editores del equipo pueden invitar a personas."},
    {u"inviteTeamFull", u"Este equipo está completo: ya tiene 10 miembros, el máximo."},
    {u"inviteUnavailable", u"Invitar por correo aún no está disponible. Inténtalo más tarde."},
    {u"inviteFailed", u"No se pudo enviar la invitación. Inténtalo de nuevo."},
    {u"inviteOwnerOnly", u"Solo el propietario del equipo puede invitar a alguien como propietario."},
    {u"inviteDeclinedBefore", u"{email} ya rechazó tus invitaciones, así que no puedes volver a invitarle."},
    {u"inviteTooManyOpen",
     u"Demasiadas invitaciones tuyas esperan respuesta. Invita a más cuando se respondan algunas."},
    {u"inviteeTooManyOpen",
     u"{email} tiene demasiadas invitaciones pendientes. Pídele que responda algunas primero."},
};

// The text of inviteAlreadyInvited has two parts, that the person was invited and that the
// invitation is still pending. The second part is what sets it apart from inviteAlreadyMember,
// where the person has already joined, so it should stay when the wording is shortened.
constexpr TextEntry teamInviteTextsItalian[] = {
    {u"inviteHint", u"La persona deve avere un account Vornelo."},
    {u"inviteSent", u"{email} è stato invitato in questo team."},
    {u"inviteAlreadyMember", u"{email} è già in questo team."},
    {u"inviteAlreadyInvited", u"{email} è già stato invitato in questo team; l'invito è in sospeso."},
    {u"inviteNoAccount", u"Nessun account Vornelo usa ancora quell'email. Chiedi di registrarsi prima."},
    {u"inviteNotAllowed", u"Solo il proprietario e gli editor del team possono invitare persone."},
    {u"inviteTeamFull", u"Questo team è al completo: ha già 10 membri, il massimo."},
    {u"inviteUnavailable", u"L'invito via email non è ancora disponibile. Riprova più tardi."},
    {u"inviteFailed", u"Impossibile inviare l'invito. Riprova."},
    {u"inviteOwnerOnly", u"Solo il proprietario del team può invitare qualcuno come proprietario."},
    {u"inviteDeclinedBefore", u"{email} ha già rifiutato i tuoi inviti, quindi non puoi invitarlo di nuovo."},
    {u"inviteTooManyOpen",
     u"Troppi tuoi inviti attendono una risposta. Invitane altri quando alcuni avranno risposta."},
    {u"inviteeTooManyOpen", u"{email} ha troppi inviti in attesa. Chiedigli di rispondere prima ad alcuni."},
};

// The wording is European Portuguese, as "equipa" and "registe" show, and it addresses the reader
// formally, with "os seus convites" and "Tente". Entries added later should follow both choices,
// or one dialog would mix two tones.
constexpr TextEntry teamInviteTextsPortuguese[] = {
    {u"inviteHint", u"A pessoa precisa de uma conta Vornelo."},
    {u"inviteSent", u"{email} foi convidado para esta equipa."},
    {u"inviteAlreadyMember", u"{email} já está nesta equipa."},
    {u"inviteAlreadyInvited", u"{email} já foi convidado para esta equipa; o convite está pendente."},
    {u"inviteNoAccount", u"Ainda nenhuma conta Vornelo usa esse email. Peça que se registe primeiro."},
    {u"inviteNotAllowed", u"Só o dono e os editores da equipa podem convidar pessoas."},
    {u"inviteTeamFull", u"Esta equipa está cheia: já tem 10 membros, o máximo."},
    {u"inviteUnavailable", u"Convidar por email ainda não está disponível. Tente mais tarde."},
    {u"inviteFailed", u"Não foi possível enviar o convite. Tente novamente."},
    {u"inviteOwnerOnly", u"Só o proprietário da equipa pode convidar alguém como proprietário."},
    {u"inviteDeclinedBefore", u"{email} já recusou os seus convites, por isso não o pode convidar de novo."},
    {u"inviteTooManyOpen",
     u"Demasiados convites seus esperam resposta. Convide mais quando alguns forem respondidos."},
    {u"inviteeTooManyOpen",
     u"{email} tem demasiados convites pendentes. Peça-lhe que responda a alguns primeiro."},
};

// Japanese sets a space between {email} and the particle that follows, so an address stays
// readable next to the Japanese text: "{email} は". The placeholder opens the sentence in all five
// entries that use it, and sentences end with the full-width mark "。".
constexpr TextEntry teamInviteTextsJapanese[] = {
    {u"inviteHint", u"招待する人には Vornelo アカウントが必要です。"},
    {u"inviteSent", u"{email} をこのチームに招待しました。"},
    {u"inviteAlreadyMember", u"{email} はすでにこのチームのメンバーです。"},
    {u"inviteAlreadyInvited", u"{email} はすでにこのチームに招待されています。招待は保留中です。"},
    {u"inviteNoAccount",
     u"このメールアドレスの Vornelo アカウントはまだありません。先に登録するよう伝えてください。"},
    {u"inviteNotAllowed", u"メンバーを招待できるのはチームのオーナーと編集者だけです。"},
    {u"inviteTeamFull", u"このチームは満員です。すでに上限の 10 人のメンバーがいます。"},
    {u"inviteUnavailable", u"メールでの招待はまだ利用できません。後でもう一度お試しください。"},
    {u"inviteFailed", u"招待を送信できませんでした。もう一度お試しください。"},
    {u"inviteOwnerOnly", u"オーナーとして招待できるのはチームのオーナーだけです。"},
    {u"inviteDeclinedBefore", u"{email} は以前あなたの招待を辞退したため、再び招待できません。"},
    {u"inviteTooManyOpen", u"返事を待っている招待が多すぎます。いくつか返事が来てから招待してください。"},
    {u"inviteeTooManyOpen",
     u"{email} には返事待ちの招待が多すぎます。先にいくつか返事するよう頼んでください。"},
};

// Thai writes words without spaces and uses a space to separate clauses, so the spaces inside
// these texts act as punctuation and should not be tidied away. No entry ends with a full stop. In
// inviteSent the placeholder stands in the middle, "เชิญ {email} เข้าทีมนี้แล้ว", which works
// because the filler goes by name and not by position.
constexpr TextEntry teamInviteTextsThai[] = {
    {u"inviteHint", u"ผู้ที่ได้รับเชิญต้องมีบัญชี Vornelo"},
    {u"inviteSent", u"เชิญ {email} เข้าทีมนี้แล้ว"},
    {u"inviteAlreadyMember", u"{email} อยู่ในทีมนี้แล้ว"},
    {u"inviteAlreadyInvited", u"{email} ได้รับเชิญเข้าทีมนี้แล้ว คำเชิญยังรอการตอบรับ"},
    {u"inviteNoAccount", u"ยังไม่มีบัญชี Vornelo ที่ใช้อีเมลนี้ ขอให้เขาสมัครก่อน"},
    {u"inviteNotAllowed", u"เฉพาะเจ้าของทีมและผู้แก้ไขเท่านั้นที่เชิญคนอื่นได้"},
    {u"inviteTeamFull", u"ทีมนี้เต็มแล้ว: มีสมาชิก 10 คนซึ่งเป็นจำนวนสูงสุด"},
    {u"inviteUnavailable", u"ยังเชิญทางอีเมลไม่ได้ ลองใหม่ภายหลัง"},
    {u"inviteFailed", u"ส่งคำเชิญไม่ได้ ลองใหม่อีกครั้ง"},
    {u"inviteOwnerOnly", u"เฉพาะเจ้าของทีมเท่านั้นที่เชิญผู้อื่นเป็นเจ้าของได้"},
    {u"inviteDeclinedBefore", u"{email} เคยปฏิเสธคำเชิญของคุณแล้ว จึงเชิญอีกไม่ได้"},
    {u"inviteTooManyOpen", u"คำเชิญของคุณที่รอคำตอบมีมากเกินไป เชิญเพิ่มได้เมื่อมีคำตอบบางส่วนแล้ว"},
    {u"inviteeTooManyOpen", u"{email} มีคำเชิญที่รอคำตอบมากเกินไป โปรดขอให้ตอบบางส่วนก่อน"},
};

} // namespace

// Gives other code its only way to these texts, as the arrays above are local to this source file
// through the unnamed namespace. It takes no language: the caller gets the tables of all nine and
// picks from them.
const LanguageTables& teamInviteLocales()
{
    // A function-local static is initialised once, on the first call, and C++ makes other threads
    // wait while that happens. The arrays are compile-time constants, so they are ready even if
    // that first call comes during start-up. InterfaceLanguages takes them by position, without
    // language codes: English, Dutch, German, French, Spanish, Italian, Portuguese, Japanese,
    // Thai. All nine have the same type, thirteen TextEntry values, so swapping two still compiles
    // and would show, say, German readers the French texts.
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{teamInviteTextsEnglish, teamInviteTextsDutch, teamInviteTextsGerman,
                           teamInviteTextsFrench, teamInviteTextsSpanish, teamInviteTextsItalian,
                           teamInviteTextsPortuguese, teamInviteTextsJapanese, teamInviteTextsThai});
    // Returning a reference is sound because the static object outlives the call and stays until
    // the program shuts down.
    return tables;
}
