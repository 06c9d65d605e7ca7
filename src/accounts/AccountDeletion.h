#pragma once

#include "backend/NetworkSession.h"
#include "backend/Supabase.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class AuthStore;

// Deletes the signed-in user's account through the backend function
// "/functions/v1/delete-account" and turns the answer into an outcome that
// the deletion panel shows. When the account is gone it forgets the user's
// local AI consent and ends the session on this machine.
namespace AccountDeletion {

enum class Outcome {
    deleted,     // the backend confirmed the deletion
    signInAgain, // no token and signed out, or the backend answered 401
    offline,     // no token while still signed in, or no connection
    failed,      // every other answer or error
};

// The text shown for an outcome, in Loc::currentCode().
QString message(Outcome outcome);

// The word the deletion function requires in the body before it deletes anything.
inline constexpr const char* confirmationWord = "DELETE";

// Sends a request and returns the answer, or throws (TransferError when no answer came).
using Send = std::function<QCoro::Task<HttpAnswer>(Supabase::PreparedRequest)>;

// The deletion request on `backend`: POST with the anonymous key and the bearer token.
Supabase::PreparedRequest request(const BackendAddress& backend, const QString& token);

// The transfer the application uses: its own session, failing at once
// without a network (90 s without data, 120 s in all).
QCoro::Task<HttpAnswer> live(Supabase::PreparedRequest request);

Outcome outcome(int status, const QByteArray& data);
Outcome outcome(const std::exception_ptr& error);

// One attempt: sends the request, maps the answer, calls `onDeleted` for `deleted`.
QCoro::Task<Outcome> perform(BackendAddress backend, QString token, Send send,
                             std::function<void()> onDeleted);

// At most one deletion at a time: a call while one runs shares its outcome
// and its closures are not used.
QCoro::Task<Outcome> run(BackendAddress backend, std::function<QCoro::Task<std::optional<QString>>()> token,
                         std::function<bool()> isSignedIn, Send send, std::function<void()> onDeleted);

// The entry point of the deletion panel: a token with more than 120 s left
// from `auth`, and on success the user's AI consent forgotten and the
// session ended through `auth`.
QCoro::Task<Outcome> deleteAccount(AuthStore& auth, Send send = live);

} // namespace AccountDeletion
