#include "AuthPages.h"

using namespace Qt::StringLiterals;

namespace AuthPages {

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray page(const QString& title, const QString& content, const QString& script = {})
{
    const QString html = uR"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%1</title>
<style>
body { font-family: system-ui, sans-serif; background: #f4f1ec; color: #1d1b18; margin: 0; }
main { max-width: 420px; margin: 64px auto; background: #fff; border-radius: 12px; padding: 28px 32px;
       box-shadow: 0 2px 12px rgba(0, 0, 0, 0.08); }
h1 { font-size: 22px; margin: 0 0 12px; }
p { line-height: 1.5; }
label { display: block; font-size: 13px; font-weight: 600; margin: 14px 0 4px; }
input[type=email], input[type=text], input[type=password] { width: 100%; box-sizing: border-box;
       padding: 10px 12px; border: 1px solid #d8d2c8; border-radius: 8px; font-size: 14px; }
button { margin-top: 20px; width: 100%; padding: 11px; border: 0; border-radius: 8px; background: #2f6f5e;
         color: #fff; font-size: 15px; font-weight: 600; cursor: pointer; }
.error { color: #b3261e; }
.note { color: #6b655c; font-size: 13px; }
</style>
</head>
<body>
<main>
%2
</main>
%3
</body>
</html>
)"_s.arg(escaped(title), content, script);
    return html.toUtf8();
}

QString errorLine(const QString& error)
{
    return error.isEmpty() ? QString() : uR"(<p class="error" id="error">%1</p>)"_s.arg(escaped(error));
}

QString hiddenField(const QString& name, const QString& value)
{
    return uR"(<input type="hidden" name="%1" value="%2">)"_s.arg(name, escaped(value));
}

QString providerTitle(const QString& provider)
{
    return provider == u"apple"_s ? u"Apple"_s : u"Google"_s;
}

} // namespace

QByteArray providerSignIn(const SignInRequest& request, const QString& error)
{
    const QString title = u"Sign in with "_s + providerTitle(request.provider);
    const QString content = uR"(<h1>%1</h1>
<p class="note">Local test sign-in: no password is asked. Enter the e-mail address that the provider would report.</p>
%2
<form method="post" action="/auth/v1/authorize">
%3%4%5%6
<label for="email">E-mail address</label>
<input type="email" id="email" name="email" required value="%7">
<label for="name">Name (optional)</label>
<input type="text" id="name" name="name" value="%8">
<button type="submit">Sign in</button>
</form>
)"_s.arg(escaped(title), errorLine(error), hiddenField(u"provider"_s, request.provider),
         hiddenField(u"redirect_to"_s, request.redirectTo),
         hiddenField(u"code_challenge"_s, request.codeChallenge),
         hiddenField(u"code_challenge_method"_s, request.codeChallengeMethod), escaped(request.email),
         escaped(request.name));
    return page(title, content);
}

QByteArray emailConfirmed()
{
    const QString content = uR"(<h1 id="title">Your e-mail address is confirmed</h1>
<p id="text">You can close this page, return to Vornelo and sign in.</p>
)"_s;
    const QString script = uR"(<script>
const fragment = new URLSearchParams(window.location.hash.substring(1));
if (fragment.get("error")) {
  document.getElementById("title").textContent = "This link cannot be used";
  document.getElementById("text").textContent =
    (fragment.get("error_description") || "The link is invalid or has expired.") +
    " Ask Vornelo to send a new confirmation e-mail.";
}
</script>)"_s;
    return page(u"E-mail confirmed"_s, content, script);
}

QByteArray passwordReset(const QString& accessToken, const QString& error)
{
    const QString content = uR"(<h1>Choose a new password</h1>
%1
<form method="post" action="/auth/reset">
<input type="hidden" id="access_token" name="access_token" value="%2">
<label for="password">New password</label>
<input type="password" id="password" name="password" required minlength="6" autocomplete="new-password">
<label for="password_confirm">Repeat the new password</label>
<input type="password" id="password_confirm" name="password_confirm" required minlength="6" autocomplete="new-password">
<button type="submit">Save password</button>
</form>
)"_s.arg(errorLine(error), escaped(accessToken));
    const QString script = uR"(<script>
const fragment = new URLSearchParams(window.location.hash.substring(1));
const field = document.getElementById("access_token");
if (!field.value && fragment.get("access_token")) {
  field.value = fragment.get("access_token");
}
if (fragment.get("error")) {
  document.querySelector("h1").insertAdjacentHTML("afterend", '<p class="error"></p>');
  document.querySelector("p.error").textContent =
    (fragment.get("error_description") || "The link is invalid or has expired.") + " Ask for a new reset e-mail.";
}
history.replaceState(null, "", window.location.pathname);
</script>)"_s;
    return page(u"Reset your password"_s, content, script);
}

QByteArray message(const QString& title, const QString& text)
{
    return page(title, uR"(<h1>%1</h1>
<p>%2</p>
)"_s.arg(escaped(title), escaped(text)));
}

} // namespace AuthPages
