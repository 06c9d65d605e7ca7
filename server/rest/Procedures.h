#pragma once

#include "core/HttpServer.h"

#include <QJsonObject>
#include <QString>

class ChangeRecorder;
class Database;

// The remote procedures under "rest/v1/rpc/": next_invoice_number,
// peek_invoice_number, void_invoice and invite_team_member_by_email. Each runs in one transaction
// as the calling user; unknown names or arguments answer PGRST202.
class Procedures
{
public:
    Procedures(Database& db, ChangeRecorder& recorder) : m_db(db), m_recorder(recorder) {}

    HttpResponse call(const QString& name, const QJsonObject& arguments, const QString& userId);

private:
    // The caller's next invoice number for this year: "2026-0001", "2026-0002", ...
    // above every number of that form the caller already used.
    HttpResponse nextInvoiceNumber(const QString& userId);
    // The number that nextInvoiceNumber would hand out now, without taking it.
    HttpResponse peekInvoiceNumber(const QString& userId);
    // Voids an invoice that the caller may change; its time entries and trips
    // become free to bill again. Voiding a void invoice changes nothing.
    HttpResponse voidInvoice(const QJsonObject& arguments, const QString& userId);
    // Invites an existing account into a team; the membership stays pending
    // until the invitee accepts it. Owners and editors invite; only owners
    // make owners. Answers {"status": "invited" | "already_member" |
    // "no_account", "user_id": null}.
    HttpResponse inviteTeamMember(const QJsonObject& arguments, const QString& userId);

    Database& m_db;
    ChangeRecorder& m_recorder;
};
