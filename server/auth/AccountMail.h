#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class ServerContext;
class UserStore;
struct UserRecord;

// The mails of the service (sign-up confirmation and password recovery) with
// their one-time links. Nothing is sent: each mail is written to the
// auth_outbox table, and the log says to whom it went.
class AccountMail
{
public:
    enum class Kind { signup, recovery };

    AccountMail(ServerContext& context, UserStore& users) : m_context(context), m_users(users) {}

    // Throws AuthFailure 429 "over_email_send_rate_limit" when the address
    // asked for a mail of this kind less than a minute ago, whether or not one
    // went out then: the refusal is the same for every address, account or not.
    void admitRequest(const QString& email, Kind kind);
    // Notes an ask that sends no mail (no such account, or nothing to
    // confirm), so that it counts as a sent mail does.
    void noteRequestWithoutMail(const QString& email, Kind kind);
    // Writes the mail with a fresh one-time link that replaces earlier ones of
    // the same kind; the link leads to redirectTo once used. Runs inside the
    // caller's transaction.
    void send(const UserRecord& user, Kind kind, const QUrl& redirectTo);
    // Uses up a one-time link token; the user id when it was valid. Runs
    // inside the caller's transaction.
    std::optional<QString> redeem(const QString& token, Kind kind);

    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString& name);

private:
    ServerContext& m_context;
    UserStore& m_users;
};
