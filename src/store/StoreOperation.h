#pragma once

#include "accounts/AuthStore.h"
#include "store/Alive.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class AppStore;

// The frame of one backend call that the store makes for the signed-in
// user: a fresh token, the guards of the coroutine lifetime rule, and the
// failure in the error banner.
namespace StoreOperation {

// The area an operation runs for, its store and the session, held weakly,
// with the account and the store's session (AppStore::session) the
// operation started under. Made before the first `co_await`; true while all
// of them are still there, nobody else has signed in and the session has
// not ended. Every read that fills the store checks it before it puts its
// rows or its failure there: what comes back for an ended session is
// dropped, also when the same account signed in again meanwhile.
class Guard
{
public:
    Guard(QObject* area, AppStore* store, AuthStore& auth);

    explicit operator bool() const;

    // Shows `failure` in the store's error banner while the guard holds.
    void fail(const QString& failure) const;
    // Takes an earlier failure of the operation that `failurePrefix` names out
    // of the banner while the guard holds, now that it succeeded.
    void succeed(const QString& failurePrefix) const;
    // A call that shows `notice` in the banner while the guard holds, for a
    // write that waits for its answer (CheckedInsert's `waiting`).
    std::function<void()> notice(QString notice) const;
    // Takes `notice` out of the banner while it still shows it.
    void withdraw(const QString& notice) const;

private:
    Alive<QObject, AppStore, AuthStore> m_alive;
    SameAccount m_account;
    AppStore* m_store; // touched only while `m_alive` holds
    quint64 m_session;
};

// What an operation of several calls writes with: a fresh token and the
// signed-in user's id.
struct SignedIn
{
    QString token;
    QString userId;
};

// A fresh token and the signed-in user's id; none when there is no token or
// user, or the session is gone meanwhile. The caller makes its own guards
// before awaiting it and checks them after.
QCoro::Task<std::optional<SignedIn>> signedIn(AuthStore& auth);

template <typename Call>
constexpr bool takesUserId = std::is_invocable_v<Call&, QString, QString>;

template <typename Call>
using CallTask = typename std::conditional_t<takesUserId<Call>, std::invoke_result<Call&, QString, QString>,
                                             std::invoke_result<Call&, QString>>::type;

template <typename Call>
using Answer = typename CallTask<Call>::value_type;

// What a failure is kept in besides the error banner: nothing.
struct KeepNothing
{
    void operator()(const QString&) const {}
};

// Runs `call` with a fresh token (and, when it takes two arguments, the
// signed-in user's id) and hands back its answer, or none when there is no
// token or user, the call failed, or the guard stopped holding meanwhile. A
// failure is shown as `failurePrefix` followed by the error's text, after
// `keep` was handed that text (an area that shows a load's own error); a
// success takes an earlier failure of the same prefix out of the banner.
//
// An answer comes back only while the guard holds, and the awaiting
// coroutine resumes at once: it may apply the answer to its area before
// it awaits anything else. `call` and `keep` are taken by value and live in
// this frame; `call` is a plain function that returns the backend client's
// task (never a coroutine lambda, whose captures would not outlive it), and
// `keep` is called only while the guard holds.
template <typename Call, typename Keep = KeepNothing>
QCoro::Task<std::optional<Answer<Call>>> run(QObject* area, AppStore* store, AuthStore& auth,
                                             QString failurePrefix, Call call, Keep keep = {})
{
    const Guard guard(area, store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return std::nullopt;
    std::optional<QString> userId;
    if constexpr (takesUserId<Call>) {
        userId = auth.userId();
        if (!userId)
            co_return std::nullopt;
    }
    QString failure;
    try {
        std::optional<Answer<Call>> answer;
        if constexpr (takesUserId<Call>)
            answer = co_await call(*token, *userId);
        else
            answer = co_await call(*token);
        if (!guard)
            co_return std::nullopt;
        guard.succeed(failurePrefix);
        co_return answer;
    } catch (...) {
        failure = StoreTexts::failure(failurePrefix);
    }
    if (guard)
        keep(failure);
    guard.fail(failure);
    co_return std::nullopt;
}

// Deletes the row `id` of `table`; true when it is gone (also when it was
// gone already) while the guard holds. A delete the row rules refuse and a
// failed one are shown after `failurePrefix`; a success takes an earlier
// failure of the same prefix out of the banner.
QCoro::Task<bool> deleteRow(QObject* area, AppStore* store, AuthStore& auth, QString failurePrefix,
                            QString table, QString id);

} // namespace StoreOperation
