#pragma once

#include "core/HttpServer.h"

struct AuthParts;
namespace AuthPages {
struct SignInRequest;
}

// What a browser meets: the provider sign-in page behind "authorize", the
// mail links of "verify", and the site pages "/auth/confirmed" and
// "/auth/reset".
class BrowserFlows
{
public:
    explicit BrowserFlows(AuthParts& parts) : m_parts(parts) {}

    // GET shows the sign-in form; POST (the form) signs the address in and
    // redirects to redirect_to with "code". Throws AuthFailure for a bad request.
    // The form signs anyone in as any account: it is served only with the
    // test sign-in option; otherwise the browser returns to redirect_to with
    // the provider's refusal ("error", "error_code", "error_description").
    HttpResponse authorize(const HttpRequest& request);
    // Uses a mail link: confirms the address, or opens a recovery session and
    // leads to the reset page with the session in the fragment.
    HttpResponse verify(const HttpRequest& request);
    HttpResponse confirmedPage(const HttpRequest& request);
    HttpResponse resetPage(const HttpRequest& request);

private:
    HttpResponse completeSignIn(const AuthPages::SignInRequest& signIn);
    HttpResponse providerUnavailable(const AuthPages::SignInRequest& signIn);
    HttpResponse resetPassword(const HttpRequest& request);

    AuthParts& m_parts;
};
