#include "Procedures.h"

#include "ChangeRecorder.h"
#include "ColumnValue.h"
#include "PgError.h"
#include "RestSchema.h"
#include "RowRules.h"
#include "core/Database.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

struct Signature
{
    QString name;
    QStringList parameters;
};

const QList<Signature>& signatures()
{
    static const QList<Signature> known{
        {QStringLiteral("next_invoice_number"), {}},
        {QStringLiteral("peek_invoice_number"), {}},
        {QStringLiteral("void_invoice"), {QStringLiteral("p_invoice_id")}},
        {QStringLiteral("invite_team_member_by_email"),
         {QStringLiteral("team_id_param"), QStringLiteral("invitee_email"), QStringLiteral("member_role")}},
    };
    return known;
}

// PostgREST finds a function by its name and the names of the arguments sent.
void requireSignature(const QString& name, const QJsonObject& arguments)
{
    const QStringList sent = arguments.keys();
    for (const Signature& signature : signatures()) {
        if (signature.name != name) {
            continue;
        }
        if (QSet<QString>(sent.begin(), sent.end()) ==
            QSet<QString>(signature.parameters.begin(), signature.parameters.end())) {
            return;
        }
        throw PgError(404, QStringLiteral("PGRST202"),
                      QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                          .arg(name, sent.join(QStringLiteral(", "))),
                      {},
                      QStringLiteral("Perhaps you meant to call the function public.%1(%2)")
                          .arg(name, signature.parameters.join(QStringLiteral(", "))));
    }
    throw PgError(404, QStringLiteral("PGRST202"),
                  QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                      .arg(name, sent.join(QStringLiteral(", "))));
}

QString textArgument(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isString()) {
        throw PgError::database(
            QStringLiteral("22P02"),
            QStringLiteral("argument %1 must be a text, got %2").arg(name, ColumnValue::compactJson(value)));
    }
    return value.toString();
}

QString uuidArgument(const QJsonObject& arguments, const QString& name)
{
    const ColumnInfo uuid{name, ColumnType::uuid, QStringLiteral("uuid"), false, {}};
    return std::get<QString>(ColumnValue::fromText(uuid, textArgument(arguments, name)));
}

qint64 highestNumber(Database& db, const QString& userId, int year)
{
    qint64 highest = 0;
    Statement counter = db.prepare(
        QStringLiteral("SELECT last_number FROM invoice_number_counters WHERE user_id = ?1 AND year = ?2"));
    counter.bind(1, userId).bind(2, year);
    if (counter.step()) {
        highest = counter.integer(0);
    }
    const QString prefix = QStringLiteral("%1-").arg(year);
    Statement used = db.prepare(QStringLiteral(
        "SELECT number FROM invoices WHERE user_id = ?1 AND substr(number, 1, length(?2)) = ?2"));
    used.bind(1, userId).bind(2, prefix);
    // Only numbers of up to 18 digits count: one more than any of them still fits.
    static const QRegularExpression counted(QStringLiteral("^[0-9]{1,18}$"));
    while (used.step()) {
        const QString digits = used.text(0).mid(prefix.size());
        if (counted.match(digits).hasMatch()) {
            highest = std::max(highest, digits.toLongLong());
        }
    }
    return highest;
}

HttpResponse answer(const QJsonValue& value)
{
    return HttpResponse::json(200, value);
}

QString invoiceNumberText(int year, qint64 number)
{
    return QStringLiteral("%1-").arg(year) + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace

HttpResponse Procedures::call(const QString& name, const QJsonObject& arguments, const QString& userId)
{
    requireSignature(name, arguments);
    HttpResponse response;
    try {
        if (name == QStringLiteral("next_invoice_number")) {
            response = nextInvoiceNumber(userId);
        } else if (name == QStringLiteral("peek_invoice_number")) {
            response = peekInvoiceNumber(userId);
        } else if (name == QStringLiteral("void_invoice")) {
            response = voidInvoice(arguments, userId);
        } else {
            response = inviteTeamMember(arguments, userId);
        }
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, name == QStringLiteral("void_invoice")
                                             ? QStringLiteral("invoices")
                                             : QStringLiteral("team_members"));
    }
    m_recorder.publish();
    return response;
}

HttpResponse Procedures::nextInvoiceNumber(const QString& userId)
{
    const int year = QDate::currentDate().year();
    Transaction transaction(m_db);
    const qint64 next = highestNumber(m_db, userId, year) + 1;
    m_db.prepare(QStringLiteral("INSERT INTO invoice_number_counters (user_id, year, last_number) "
                                "VALUES (?1, ?2, ?3) ON CONFLICT (user_id, year) "
                                "DO UPDATE SET last_number = excluded.last_number"))
        .bind(1, userId)
        .bind(2, year)
        .bind(3, next)
        .run();
    transaction.commit();
    return answer(invoiceNumberText(year, next));
}

HttpResponse Procedures::peekInvoiceNumber(const QString& userId)
{
    const int year = QDate::currentDate().year();
    return answer(invoiceNumberText(year, highestNumber(m_db, userId, year) + 1));
}

HttpResponse Procedures::voidInvoice(const QJsonObject& arguments, const QString& userId)
{
    const QString invoiceId = uuidArgument(arguments, QStringLiteral("p_invoice_id"));
    const RowRules::Policy* rules = RowRules::policy(QStringLiteral("invoices"));
    Transaction transaction(m_db);
    QString status;
    {
        Statement find = m_db.prepare(
            QStringLiteral("SELECT t0.status, (%1) FROM invoices AS t0 WHERE t0.id = ?2 AND (%2)")
                .arg(rules->update(QStringLiteral("t0")), rules->read(QStringLiteral("t0"))));
        find.bind(1, userId).bind(2, invoiceId);
        if (!find.step()) {
            throw PgError(404, QStringLiteral("P0002"),
                          QStringLiteral("invoice %1 not found").arg(invoiceId));
        }
        if (find.integer(1) == 0) {
            throw PgError::database(
                QStringLiteral("42501"),
                QStringLiteral("permission denied: the invoice may not be changed by this user"));
        }
        status = find.text(0);
    }
    if (status != QStringLiteral("void")) {
        // The schema's trigger releases the invoice's entry and trip links.
        m_db.prepare(QStringLiteral("UPDATE invoices SET status = 'void', updated_at = "
                                    "row_stamp_after(updated_at) WHERE id = ?1"))
            .bind(1, invoiceId)
            .run();
    }
    transaction.commit();
    return HttpResponse::noContent(204);
}

HttpResponse Procedures::inviteTeamMember(const QJsonObject& arguments, const QString& userId)
{
    const QString teamId = uuidArgument(arguments, QStringLiteral("team_id_param"));
    const QString email = textArgument(arguments, QStringLiteral("invitee_email")).trimmed().toLower();
    const QString role = textArgument(arguments, QStringLiteral("member_role"));
    static const QStringList roles{QStringLiteral("owner"), QStringLiteral("editor"),
                                   QStringLiteral("viewer")};
    if (!roles.contains(role)) {
        throw PgError::database(QStringLiteral("22P02"),
                                QStringLiteral("invalid input value for enum team_role: \"%1\"").arg(role));
    }
    Transaction transaction(m_db);
    bool owner = false;
    bool editor = false;
    {
        Statement standing = m_db.prepare(QStringLiteral(
            "SELECT t.owner_id = ?1, (SELECT role FROM team_members WHERE team_id = t.id AND user_id = ?1 "
            "AND accepted_at IS NOT NULL) FROM teams t WHERE t.id = ?2"));
        standing.bind(1, userId).bind(2, teamId);
        if (standing.step()) {
            owner = standing.integer(0) != 0 || standing.text(1) == QStringLiteral("owner");
            editor = standing.text(1) == QStringLiteral("editor");
        }
    }
    if (!owner && !editor) {
        throw PgError::database(QStringLiteral("42501"),
                                QStringLiteral("only the team owner and editors can invite members"));
    }
    if (role == QStringLiteral("owner") && !owner) {
        throw PgError::database(QStringLiteral("42501"),
                                QStringLiteral("only team owners can invite owners"));
    }

    // The answer never carries the invitee's user id: an address does not
    // become an account's id this way.
    const auto outcome = [](const char* status) {
        return answer(QJsonObject{{QStringLiteral("status"), QLatin1String(status)},
                                  {QStringLiteral("user_id"), QJsonValue::Null}});
    };
    QString inviteeId;
    QString inviteeEmail;
    {
        Statement account = m_db.prepare(QStringLiteral("SELECT id, email FROM auth_users WHERE email = ?1"));
        account.bind(1, email);
        if (!account.step()) {
            return outcome("no_account");
        }
        inviteeId = account.text(0);
        inviteeEmail = account.text(1);
    }
    Statement member =
        m_db.prepare(QStringLiteral("SELECT 1 FROM team_members WHERE team_id = ?1 AND user_id = ?2"));
    member.bind(1, teamId).bind(2, inviteeId);
    const bool alreadyMember = member.step();
    member.reset();
    if (alreadyMember) {
        return outcome("already_member");
    }
    // Pending until the invitee accepts it by setting accepted_at on its own membership.
    m_db.prepare(
            QStringLiteral("INSERT INTO team_members (team_id, user_id, email, role, invited_at, invited_by) "
                           "VALUES (?1, ?2, ?3, ?4, %1, ?5)")
                .arg(RestSchema::nowExpression()))
        .bind(1, teamId)
        .bind(2, inviteeId)
        .bind(3, inviteeEmail)
        .bind(4, role)
        .bind(5, userId)
        .run();
    transaction.commit();
    return outcome("invited");
}
