#include "text/FeatureTexts.h"

namespace {

// Why a sign-in or a confirmation mail failed, the resend-confirmation
// button, why a signed-in session ended, what became of the password of a
// remember-me sign-in, a sign-out the keyring did not finish, and one whose record could not be
// written. "{n}" and "{file}" are filled by the caller.

constexpr TextEntry signInMessageTextsEnglish[] = {
    {u"errInvalidCredentials", u"Wrong email or password."},
    {u"errEmailNotConfirmed", u"Confirm your email address first. Check your inbox and your spam folder."},
    {u"errEmailRateLimit", u"Too many emails were sent. Wait a minute, then try again."},
    {u"errRateLimit", u"Too many attempts. Wait a moment, then try again."},
    {u"errNetwork", u"No connection. Check your internet and try again."},
    {u"errServer", u"Vornelo cannot be reached right now. Try again in a moment."},
    {u"resendVerification", u"Resend confirmation email"},
    {u"resendIn", u"Resend in {n} s"},
    {u"resendSent", u"Confirmation email sent. Check your inbox and your spam folder."},
    {u"errSessionEnded",
     u"Your session has ended: the server did not accept its renewal. Sign in again to continue."},
    {u"passwordSavePending",
     u"Your password is not saved yet: the keyring (Secret Service) has not answered. You are signed in; "
     u"Vornelo saves the password once the keyring answers."},
    {u"passwordNotSaved", u"Your password was not remembered: the keyring (Secret Service) could not keep "
                          u"it, and Vornelo never stores it anywhere else."},
    {u"passwordNotKept", u"\"Remember me\" could not be kept: Vornelo was closed before the keyring (Secret "
                         u"Service) saved your password. Sign in with \"Remember me\" again to keep it."},
    {u"signOutUnfinished",
     u"Your last sign-out is not finished: the keyring (Secret Service) did not remove "
     u"the saved sign-in. That account stays signed out; Vornelo tries again at the next "
     u"start."},
    {u"signOutNotRecorded",
     u"Your sign-out could not be recorded: Vornelo cannot write its settings file ({file}). "
     u"The keyring (Secret Service) is removing the saved sign-in; if Vornelo is closed before "
     u"it has, that account is signed in again at the next start."},
};

constexpr TextEntry signInMessageTextsDutch[] = {
    {u"errInvalidCredentials", u"Onjuist e-mailadres of wachtwoord."},
    {u"errEmailNotConfirmed", u"Bevestig eerst je e-mailadres. Kijk in je inbox en in je spammap."},
    {u"errEmailRateLimit",
     u"Er zijn te veel e-mails verstuurd. Wacht een minuut en probeer het dan opnieuw."},
    {u"errRateLimit", u"Te veel pogingen. Wacht even en probeer het dan opnieuw."},
    {u"errNetwork", u"Geen verbinding. Controleer je internet en probeer het opnieuw."},
    {u"errServer", u"Vornelo is nu niet bereikbaar. Probeer het zo opnieuw."},
    {u"resendVerification", u"Stuur bevestigingsmail opnieuw"},
    {u"resendIn", u"Opnieuw versturen over {n} s"},
    {u"resendSent", u"Bevestigingsmail verstuurd. Kijk in je inbox en in je spammap."},
    {u"errSessionEnded", u"Je sessie is beëindigd: de server heeft de verlenging niet geaccepteerd. Log "
                         u"opnieuw in om verder te gaan."},
    {u"passwordSavePending",
     u"Je wachtwoord is nog niet bewaard: de sleutelbos (Secret Service) heeft niet geantwoord. Je bent "
     u"ingelogd; Vornelo bewaart het wachtwoord zodra de sleutelbos antwoordt."},
    {u"passwordNotSaved", u"Je wachtwoord is niet onthouden: de sleutelbos (Secret Service) kon het niet "
                          u"bewaren, en Vornelo bewaart het nergens anders."},
    {u"passwordNotKept",
     u"\"Onthoud mij\" kon niet worden bewaard: Vornelo werd gesloten voordat de sleutelbos "
     u"(Secret Service) je wachtwoord had bewaard. Log opnieuw in met \"Onthoud mij\" om het "
     u"te bewaren."},
    {u"signOutUnfinished",
     u"Je laatste afmelding is niet voltooid: de sleutelbos (Secret Service) heeft de "
     u"bewaarde aanmelding niet verwijderd. Dat account blijft afgemeld; Vornelo probeert "
     u"het bij de volgende start opnieuw."},
    {u"signOutNotRecorded",
     u"Je afmelding kon niet worden vastgelegd: Vornelo kan zijn instellingenbestand ({file}) "
     u"niet schrijven. De sleutelbos (Secret Service) verwijdert de bewaarde aanmelding; wordt "
     u"Vornelo gesloten voordat dat klaar is, dan wordt dat account bij de volgende start weer "
     u"aangemeld."},
};

constexpr TextEntry signInMessageTextsGerman[] = {
    {u"errInvalidCredentials", u"Falsche E-Mail-Adresse oder falsches Passwort."},
    {u"errEmailNotConfirmed",
     u"Bestätige zuerst deine E-Mail-Adresse. Sieh in deinem Posteingang und im Spam-Ordner nach."},
    {u"errEmailRateLimit",
     u"Es wurden zu viele E-Mails gesendet. Warte eine Minute und versuche es dann erneut."},
    {u"errRateLimit", u"Zu viele Versuche. Warte einen Moment und versuche es dann erneut."},
    {u"errNetwork", u"Keine Verbindung. Prüfe deine Internetverbindung und versuche es erneut."},
    {u"errServer", u"Vornelo ist gerade nicht erreichbar. Versuche es gleich noch einmal."},
    {u"resendVerification", u"Bestätigungs-E-Mail erneut senden"},
    {u"resendIn", u"Erneut senden in {n} s"},
    {u"resendSent", u"Bestätigungs-E-Mail gesendet. Sieh in deinem Posteingang und im Spam-Ordner nach."},
    {u"errSessionEnded", u"Deine Sitzung wurde beendet: Der Server hat ihre Verlängerung nicht angenommen. "
                         u"Melde dich erneut an, um fortzufahren."},
    {u"passwordSavePending",
     u"Dein Passwort ist noch nicht gespeichert: Der Schlüsselbund (Secret Service) hat nicht geantwortet. "
     u"Du bist angemeldet; Vornelo speichert das Passwort, sobald der Schlüsselbund antwortet."},
    {u"passwordNotSaved", u"Dein Passwort wurde nicht gespeichert: Der Schlüsselbund (Secret Service) konnte "
                          u"es nicht aufbewahren, und Vornelo speichert es nirgendwo sonst."},
    {u"passwordNotKept",
     u"\"Remember me\" konnte nicht beibehalten werden: Vornelo wurde beendet, bevor der "
     u"Schlüsselbund (Secret Service) dein Passwort gespeichert hatte. Melde dich erneut mit "
     u"\"Remember me\" an, um es zu behalten."},
    {u"signOutUnfinished",
     u"Deine letzte Abmeldung ist nicht abgeschlossen: Der Schlüsselbund (Secret Service) hat "
     u"die gespeicherte Anmeldung nicht entfernt. Dieses Konto bleibt abgemeldet; Vornelo "
     u"versucht es beim nächsten Start erneut."},
    {u"signOutNotRecorded",
     u"Deine Abmeldung konnte nicht festgehalten werden: Vornelo kann seine Einstellungsdatei "
     u"({file}) nicht schreiben. Der Schlüsselbund (Secret Service) entfernt die gespeicherte "
     u"Anmeldung; wird Vornelo vorher geschlossen, ist dieses Konto beim nächsten Start wieder "
     u"angemeldet."},
};

constexpr TextEntry signInMessageTextsFrench[] = {
    {u"errInvalidCredentials", u"E-mail ou mot de passe incorrect."},
    {u"errEmailNotConfirmed", u"Confirmez d'abord votre adresse e-mail. Vérifiez votre boîte de réception et "
                              u"vos courriers indésirables."},
    {u"errEmailRateLimit", u"Trop d'e-mails ont été envoyés. Attendez une minute, puis réessayez."},
    {u"errRateLimit", u"Trop de tentatives. Patientez un instant, puis réessayez."},
    {u"errNetwork", u"Pas de connexion. Vérifiez votre connexion Internet et réessayez."},
    {u"errServer", u"Vornelo est injoignable pour le moment. Réessayez dans un instant."},
    {u"resendVerification", u"Renvoyer l'e-mail de confirmation"},
    {u"resendIn", u"Renvoyer dans {n} s"},
    {u"resendSent",
     u"E-mail de confirmation envoyé. Vérifiez votre boîte de réception et vos courriers indésirables."},
    {u"errSessionEnded", u"Votre session a pris fin : le serveur n'a pas accepté son renouvellement. "
                         u"Reconnectez-vous pour continuer."},
    {u"passwordSavePending",
     u"Votre mot de passe n'est pas encore enregistré : le trousseau (Secret Service) n'a pas répondu. Vous "
     u"êtes connecté ; Vornelo enregistre le mot de passe dès que le trousseau répond."},
    {u"passwordNotSaved", u"Votre mot de passe n'a pas été mémorisé : le trousseau (Secret Service) n'a pas "
                          u"pu le conserver, et Vornelo ne l'enregistre nulle part ailleurs."},
    {u"passwordNotKept",
     u"« Remember me » n'a pas pu être conservé : Vornelo a été fermé avant que le trousseau "
     u"(Secret Service) n'enregistre votre mot de passe. Reconnectez-vous avec « Remember me » "
     u"pour le conserver."},
    {u"signOutUnfinished",
     u"Votre dernière déconnexion n'est pas terminée : le trousseau (Secret Service) n'a pas "
     u"supprimé la connexion enregistrée. Ce compte reste déconnecté ; Vornelo réessaiera au "
     u"prochain démarrage."},
    {u"signOutNotRecorded",
     u"Votre déconnexion n’a pas pu être enregistrée : Vornelo ne peut pas écrire son fichier "
     u"de réglages ({file}). Le trousseau (Secret Service) supprime la connexion enregistrée ; "
     u"si Vornelo est fermé avant, ce compte sera de nouveau connecté au prochain démarrage."},
};

constexpr TextEntry signInMessageTextsSpanish[] = {
    {u"errInvalidCredentials", u"Correo o contraseña incorrectos."},
    {u"errEmailNotConfirmed",
     u"Confirma primero tu correo electrónico. Revisa tu bandeja de entrada y la carpeta de spam."},
    {u"errEmailRateLimit", u"Se han enviado demasiados correos. Espera un minuto y vuelve a intentarlo."},
    {u"errRateLimit", u"Demasiados intentos. Espera un momento y vuelve a intentarlo."},
    {u"errNetwork", u"Sin conexión. Comprueba tu conexión a internet y vuelve a intentarlo."},
    {u"errServer", u"No se puede acceder a Vornelo ahora mismo. Inténtalo de nuevo en un momento."},
    {u"resendVerification", u"Reenviar correo de confirmación"},
    {u"resendIn", u"Reenviar en {n} s"},
    {u"resendSent", u"Correo de confirmación enviado. Revisa tu bandeja de entrada y la carpeta de spam."},
    {u"errSessionEnded",
     u"Tu sesión ha terminado: el servidor no aceptó su renovación. Vuelve a iniciar sesión para continuar."},
    {u"passwordSavePending",
     u"Tu contraseña aún no se ha guardado: el llavero (Secret Service) no ha respondido. Has iniciado "
     u"sesión; Vornelo guardará la contraseña en cuanto el llavero responda."},
    {u"passwordNotSaved", u"Tu contraseña no se ha recordado: el llavero (Secret Service) no pudo guardarla, "
                          u"y Vornelo nunca la guarda en ningún otro sitio."},
    {u"passwordNotKept",
     u"No se pudo mantener \"Remember me\": Vornelo se cerró antes de que el llavero (Secret "
     u"Service) guardara tu contraseña. Vuelve a iniciar sesión con \"Remember me\" para "
     u"conservarla."},
    {u"signOutUnfinished",
     u"Tu último cierre de sesión no ha terminado: el llavero (Secret Service) no eliminó el "
     u"inicio de sesión guardado. Esa cuenta sigue con la sesión cerrada; Vornelo lo volverá a "
     u"intentar en el próximo inicio."},
    {u"signOutNotRecorded",
     u"No se pudo registrar tu cierre de sesión: Vornelo no puede escribir su archivo de "
     u"ajustes ({file}). El llavero (Secret Service) está eliminando el inicio de sesión "
     u"guardado; si Vornelo se cierra antes, esa cuenta volverá a iniciar sesión en el próximo "
     u"inicio."},
};

constexpr TextEntry signInMessageTextsItalian[] = {
    {u"errInvalidCredentials", u"Email o password errati."},
    {u"errEmailNotConfirmed",
     u"Conferma prima il tuo indirizzo email. Controlla la posta in arrivo e la cartella spam."},
    {u"errEmailRateLimit", u"Sono state inviate troppe email. Attendi un minuto, poi riprova."},
    {u"errRateLimit", u"Troppi tentativi. Attendi un momento, poi riprova."},
    {u"errNetwork", u"Nessuna connessione. Controlla la connessione a internet e riprova."},
    {u"errServer", u"Vornelo non è raggiungibile in questo momento. Riprova tra poco."},
    {u"resendVerification", u"Invia di nuovo l'email di conferma"},
    {u"resendIn", u"Invia di nuovo tra {n} s"},
    {u"resendSent", u"Email di conferma inviata. Controlla la posta in arrivo e la cartella spam."},
    {u"errSessionEnded", u"La tua sessione è terminata: il server non ne ha accettato il rinnovo. Accedi di "
                         u"nuovo per continuare."},
    {u"passwordSavePending",
     u"La tua password non è ancora salvata: il portachiavi (Secret Service) non ha risposto. Hai eseguito "
     u"l'accesso; Vornelo salva la password non appena il portachiavi risponde."},
    {u"passwordNotSaved", u"La tua password non è stata memorizzata: il portachiavi (Secret Service) non ha "
                          u"potuto conservarla, e Vornelo non la salva da nessun'altra parte."},
    {u"passwordNotKept",
     u"Non è stato possibile mantenere \"Remember me\": Vornelo è stato chiuso prima che il "
     u"portachiavi (Secret Service) salvasse la tua password. Accedi di nuovo con \"Remember "
     u"me\" per conservarla."},
    {u"signOutUnfinished",
     u"La tua ultima disconnessione non è completa: il portachiavi (Secret Service) non ha "
     u"rimosso l'accesso salvato. Quell'account resta disconnesso; Vornelo riproverà al "
     u"prossimo avvio."},
    {u"signOutNotRecorded",
     u"Non è stato possibile registrare la tua disconnessione: Vornelo non riesce a scrivere il "
     u"suo file di impostazioni ({file}). Il portachiavi (Secret Service) sta rimuovendo "
     u"l’accesso salvato; se Vornelo viene chiuso prima, quell’account sarà di nuovo connesso "
     u"al prossimo avvio."},
};

constexpr TextEntry signInMessageTextsPortuguese[] = {
    {u"errInvalidCredentials", u"E-mail ou palavra-passe incorretos."},
    {u"errEmailNotConfirmed",
     u"Confirma primeiro o teu endereço de e-mail. Verifica a caixa de entrada e a pasta de spam."},
    {u"errEmailRateLimit", u"Foram enviados demasiados e-mails. Espera um minuto e tenta novamente."},
    {u"errRateLimit", u"Demasiadas tentativas. Espera um momento e tenta novamente."},
    {u"errNetwork", u"Sem ligação. Verifica a tua ligação à internet e tenta novamente."},
    {u"errServer", u"Não é possível contactar o Vornelo neste momento. Tenta novamente daqui a pouco."},
    {u"resendVerification", u"Reenviar e-mail de confirmação"},
    {u"resendIn", u"Reenviar dentro de {n} s"},
    {u"resendSent", u"E-mail de confirmação enviado. Verifica a caixa de entrada e a pasta de spam."},
    {u"errSessionEnded",
     u"A tua sessão terminou: o servidor não aceitou a renovação. Inicia sessão novamente para continuar."},
    {u"passwordSavePending",
     u"A tua palavra-passe ainda não foi guardada: o porta-chaves (Secret Service) não respondeu. Tens "
     u"sessão iniciada; o Vornelo guarda a palavra-passe assim que o porta-chaves responder."},
    {u"passwordNotSaved", u"A tua palavra-passe não foi memorizada: o porta-chaves (Secret Service) não a "
                          u"conseguiu guardar, e o Vornelo nunca a guarda noutro lugar."},
    {u"passwordNotKept",
     u"Não foi possível manter \"Remember me\": o Vornelo foi fechado antes de o porta-chaves "
     u"(Secret Service) guardar a tua palavra-passe. Inicia sessão de novo com \"Remember me\" "
     u"para a manter."},
    {u"signOutUnfinished",
     u"A tua última saída não terminou: o porta-chaves (Secret Service) não removeu o início "
     u"de sessão guardado. Essa conta continua com a sessão terminada; o Vornelo tenta de novo "
     u"no próximo arranque."},
    {u"signOutNotRecorded",
     u"Não foi possível registar o fim da tua sessão: o Vornelo não consegue escrever o seu "
     u"ficheiro de definições ({file}). O porta-chaves (Secret Service) está a remover o início "
     u"de sessão guardado; se o Vornelo for fechado antes, essa conta volta a iniciar sessão no "
     u"próximo arranque."},
};

constexpr TextEntry signInMessageTextsJapanese[] = {
    {u"errInvalidCredentials", u"メールアドレスまたはパスワードが正しくありません。"},
    {u"errEmailNotConfirmed",
     u"先にメールアドレスを確認してください。受信トレイと迷惑メールフォルダをご確認ください。"},
    {u"errEmailRateLimit", u"送信されたメールが多すぎます。1分待ってからもう一度お試しください。"},
    {u"errRateLimit", u"試行回数が多すぎます。しばらく待ってからもう一度お試しください。"},
    {u"errNetwork", u"接続がありません。インターネット接続を確認して、もう一度お試しください。"},
    {u"errServer", u"現在Vorneloに接続できません。しばらくしてからもう一度お試しください。"},
    {u"resendVerification", u"確認メールを再送信"},
    {u"resendIn", u"{n}秒後に再送信"},
    {u"resendSent", u"確認メールを送信しました。受信トレイと迷惑メールフォルダをご確認ください。"},
    {u"errSessionEnded", u"セッションが終了しました。サーバーがセッションの更新を受け付けませんでした。続ける"
                         u"には、もう一度サインインしてください。"},
    {u"passwordSavePending", u"パスワードはまだ保存されていません。キーリング（Secret "
                             u"Service）が応答していません。サインインは完了しています。キーリングが応答し次"
                             u"第、Vorneloがパスワードを保存します。"},
    {u"passwordNotSaved", u"パスワードは記憶されませんでした。キーリング（Secret "
                          u"Service）に保存できず、Vorneloは他の場所には保存しません。"},
    {u"passwordNotKept",
     u"「Remember me」を保持できませんでした。キーリング（Secret Service）がパスワードを"
     u"保存する前にVorneloが終了しました。保持するには「Remember me」をオンにして再度サインインして"
     u"ください。"},
    {u"signOutUnfinished",
     u"前回のサインアウトが完了していません。キーリング（Secret Service）が保存された"
     u"サインイン情報を削除しませんでした。そのアカウントはサインアウトしたままです。Vornelo"
     u"は次回の起動時に再試行します。"},
    {u"signOutNotRecorded", u"サインアウトを記録できませんでした: Vornelo が設定ファイル ({file}) "
                            u"に書き込めません。キーリング (Secret Service) "
                            u"が保存されたサインインを削除しています。完了前に Vornelo "
                            u"を閉じると、次回の起動時にそのアカウントが再びサインインされます。"},
};

constexpr TextEntry signInMessageTextsThai[] = {
    {u"errInvalidCredentials", u"อีเมลหรือรหัสผ่านไม่ถูกต้อง"},
    {u"errEmailNotConfirmed", u"ยืนยันที่อยู่อีเมลของคุณก่อน ตรวจสอบกล่องจดหมายและโฟลเดอร์สแปม"},
    {u"errEmailRateLimit", u"มีการส่งอีเมลมากเกินไป รอหนึ่งนาทีแล้วลองอีกครั้ง"},
    {u"errRateLimit", u"ลองหลายครั้งเกินไป รอสักครู่แล้วลองอีกครั้ง"},
    {u"errNetwork", u"ไม่มีการเชื่อมต่อ ตรวจสอบอินเทอร์เน็ตแล้วลองอีกครั้ง"},
    {u"errServer", u"ไม่สามารถเชื่อมต่อ Vornelo ได้ในขณะนี้ ลองอีกครั้งในอีกสักครู่"},
    {u"resendVerification", u"ส่งอีเมลยืนยันอีกครั้ง"},
    {u"resendIn", u"ส่งอีกครั้งใน {n} วินาที"},
    {u"resendSent", u"ส่งอีเมลยืนยันแล้ว ตรวจสอบกล่องจดหมายและโฟลเดอร์สแปม"},
    {u"errSessionEnded", u"เซสชันของคุณสิ้นสุดแล้ว เซิร์ฟเวอร์ไม่ยอมรับการต่ออายุเซสชัน ลงชื่อเข้าใช้อีกครั้งเพื่อดำเนินการต่อ"},
    {u"passwordSavePending", u"ยังไม่ได้บันทึกรหัสผ่านของคุณ: พวงกุญแจ (Secret Service) ไม่ตอบสนอง คุณลงชื่อเข้าใช้แล้ว "
                             u"Vornelo จะบันทึกรหัสผ่านทันทีที่พวงกุญแจตอบสนอง"},
    {u"passwordNotSaved",
     u"ไม่ได้จดจำรหัสผ่านของคุณ: พวงกุญแจ (Secret Service) เก็บไว้ไม่ได้ และ Vornelo ไม่เคยเก็บรหัสผ่านไว้ที่อื่น"},
    {u"passwordNotKept", u"ไม่สามารถคง \"Remember me\" ไว้ได้: Vornelo ถูกปิดก่อนที่พวงกุญแจ (Secret Service) "
                         u"จะบันทึกรหัสผ่านของคุณ ลงชื่อเข้าใช้อีกครั้งพร้อม \"Remember me\" เพื่อเก็บไว้"},
    {u"signOutUnfinished",
     u"การออกจากระบบครั้งล่าสุดยังไม่เสร็จ: พวงกุญแจ (Secret Service) ไม่ได้ลบการลงชื่อเข้าใช้ที่บันทึกไว้ "
     u"บัญชีนั้นยังคงออกจากระบบอยู่ Vornelo จะลองอีกครั้งเมื่อเริ่มครั้งถัดไป"},
    {u"signOutNotRecorded", u"ไม่สามารถบันทึกการออกจากระบบของคุณได้: Vornelo เขียนไฟล์การตั้งค่า ({file}) ไม่ได้ "
                            u"พวงกุญแจ (Secret Service) กำลังลบการลงชื่อเข้าใช้ที่บันทึกไว้ หากปิด Vornelo "
                            u"ก่อนที่จะเสร็จ บัญชีนั้นจะลงชื่อเข้าใช้อีกครั้งเมื่อเริ่มครั้งถัดไป"},
};

} // namespace

const LanguageTables& signInMessageLocales()
{
    static const LanguageTables tables = makeLanguageTables(
        InterfaceLanguages{signInMessageTextsEnglish, signInMessageTextsDutch, signInMessageTextsGerman,
                           signInMessageTextsFrench, signInMessageTextsSpanish, signInMessageTextsItalian,
                           signInMessageTextsPortuguese, signInMessageTextsJapanese, signInMessageTextsThai});
    return tables;
}
