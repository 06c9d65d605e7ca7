/*
 * Builds request bodies, prices and error objects in memory and compares what the store and
 * pricing code makes of them with literal text or numbers. Body tests fill a struct, run its
 * toJson and compare the JSON. Table-driven tests come in pairs: Qt Test runs the slot ending in
 * _data first, then calls the slot of the same name once per row, which fetches the columns by
 * name. Failures are made as exception pointers and passed to the functions that turn them into
 * outcomes or messages. The language is set to English before the first test, because messages are
 * compared word for word.
 */
#include "backend/SupabaseError.h"
#include "pricing/Earnings.h"
#include "pricing/PriceColumns.h"
#include "records/Json.h"
#include "records/UserDefaults.h"
#include "store/InvoiceArea.h"
#include "store/InvoiceBodies.h"
#include "store/ProjectArea.h"
#include "store/ProjectBodies.h"
#include "store/TeamArea.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// The request bodies of project, task price, team and invoice writes, the
// pricing they are made from, and the messages of failed writes.
class StoreBodiesTest : public QObject
{
    Q_OBJECT

private:
    // QJsonObject keeps its keys sorted, so the expected strings list keys alphabetically,
    // whatever order toJson inserts them in. Compact output has no spaces, and whole numbers print
    // without a fraction, as in 1500.
    static QString json(const QJsonObject& object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    // Wraps the error without throwing it, since the functions under test take an exception_ptr.
    // The body is passed as raw text, so rows can use JSON or plain words.
    static std::exception_ptr httpError(qint64 status, const QString& body)
    {
        return std::make_exception_ptr(SupabaseError::httpStatus(status, body));
    }

private slots:
    void initTestCase()
    {
        UserDefaults::open().setValue(u"ui_language"_s, u"en"_s);
        Loc::shared().setLang(u"en"_s);
    }

    void projectBodiesCarryExactlyTheirKeys()
    {
        // The empty braces are the team, description, rate, billing and total. Unset values must
        // be missing from an insert, not sent as null, so just three keys remain.
        ProjectInsert bare{u"u1"_s, {}, u"Site"_s, {}, {}, ProjectStatus::active, {}, {}};
        QCOMPARE(json(bare.toJson()), uR"({"name":"Site","status":"active","user_id":"u1"})"_s);

        // The fixed price 1500 beats the rate 80, which leaves hourlyRate empty. That is why the
        // expected body below has no hourly_rate key.
        const Earnings::PriceColumns fixed = Earnings::projectPriceColumns(80, 1500);
        ProjectInsert priced{u"u1"_s,       u"t1"_s,          u"Site"_s,
                             u"d"_s,        fixed.hourlyRate, ProjectStatus::active,
                             fixed.billing, fixed.totalPrice};
        QCOMPARE(json(priced.toJson()),
                 uR"({"billing":{"amount":1500,"model":"fixed"},"description":"d",)"
                 uR"("name":"Site","status":"active","team_id":"t1","total_price":1500,)"
                 uR"("user_id":"u1"})"_s);

        // In a patch a missing key leaves the column as it is, while null overwrites it.
        // ProjectPatch therefore writes just the fields that were set, but ProjectTeamPatch writes
        // team_id even when empty, which takes the project out of its team.
        ProjectPatch rename;
        rename.name = u"New"_s;
        QCOMPARE(json(rename.toJson()), uR"({"name":"New"})"_s);
        QCOMPARE(json(ProjectTeamPatch{}.toJson()), uR"({"team_id":null})"_s);
        QCOMPARE(json(ProjectTeamPatch{u"t9"_s}.toJson()), uR"({"team_id":"t9"})"_s);

        // A price write names all three price columns, so a value left from an earlier pricing
        // model is overwritten with null. The 60 stays inside billing and is not copied to
        // hourly_rate.
        Billing hourly;
        hourly.unit_price = 60;
        QCOMPARE(
            json(Earnings::ProjectBillingWrite{hourly, std::nullopt}.toJson()),
            uR"({"billing":{"model":"hourly","unit_price":60},"hourly_rate":null,"total_price":null})"_s);
        QCOMPARE(json(Earnings::taskPriceColumns(std::nullopt, 250).toJson()),
                 uR"({"billing":{"amount":250,"model":"fixed"},"hourly_rate":null,"total_price":250})"_s);
        // With no price at all the three keys are still present as null, which clears a price
        // stored earlier.
        QCOMPARE(json(Earnings::PriceColumns{}.toJson()),
                 uR"({"billing":null,"hourly_rate":null,"total_price":null})"_s);
    }

    // Each row gives one rate and fixed price, then the expected result for a project and for a
    // task. The two differ in the rate-only row: a project gets the plain rate with no billing, a
    // task gets hourly billing as well as the rate.
    void priceColumns_data()
    {
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<std::optional<double>>("fixed");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("task");
        // Row values must have exactly the column's type, so an empty cell needs a typed optional;
        // a bare std::nullopt has a type of its own.
        const std::optional<double> none;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinite = std::numeric_limits<double>::infinity();
        QTest::newRow("fixed price wins") << std::optional(80.0) << std::optional(1500.0)
                                          << u"fixed 1500, total 1500"_s << u"fixed 1500, total 1500"_s;
        QTest::newRow("rate only") << std::optional(62.5) << none << u"rate 62.5"_s
                                   << u"hourly 62.5, rate 62.5"_s;
        // A rate of 0 counts as no price: the result is empty, not hourly billing at 0.
        QTest::newRow("zero rate") << std::optional(0.0) << none << u""_s << u""_s;
        QTest::newRow("negative rate, zero price")
            << std::optional(-5.0) << std::optional(0.0) << u""_s << u""_s;
        // JSON has no form for NaN or infinity, so both must be dropped before a body is made.
        QTest::newRow("not finite") << std::optional(nan) << std::optional(infinite) << u""_s << u""_s;
        QTest::newRow("nothing") << none << none << u""_s << u""_s;
    }

    void priceColumns()
    {
        QFETCH(std::optional<double>, rate);
        QFETCH(std::optional<double>, fixed);
        QFETCH(QString, project);
        QFETCH(QString, task);
        // Flattens the three columns into one string in a fixed order, so a single comparison also
        // catches a column that should have been empty. Absent columns add nothing, and no price
        // gives an empty string. A model other than fixed is labelled hourly and read from
        // unit_price.
        auto describe = [](const Earnings::PriceColumns& price) {
            QStringList parts;
            if (price.billing) {
                parts.append(price.billing->model == BillingModel::fixed
                                 ? u"fixed %1"_s.arg(price.billing->amount.value())
                                 : u"hourly %1"_s.arg(price.billing->unit_price.value()));
            }
            if (price.hourlyRate)
                parts.append(u"rate %1"_s.arg(*price.hourlyRate));
            if (price.totalPrice)
                parts.append(u"total %1"_s.arg(*price.totalPrice));
            return parts.join(u", "_s);
        };
        QCOMPARE(describe(Earnings::projectPriceColumns(rate, fixed)), project);
        QCOMPARE(describe(Earnings::taskPriceColumns(rate, fixed)), task);
    }

    void billingAmount_data()
    {
        QTest::addColumn<QString>("billing");
        // The rows write qint64(...) because a plain int literal would not match this column's
        // type.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("legacyRate");
        QTest::addColumn<double>("amount");
        // 5400 s are 1.5 h, and 1.5 x 60 = 90. The legacy rate of 10 is ignored because billing
        // has its own.
        QTest::newRow("hourly at its rate")
            << uR"({"model":"hourly","unit_price":60})"_s << qint64(5400) << 10.0 << 90.0;
        QTest::newRow("hourly without a rate takes the legacy rate")
            << uR"({"model":"hourly"})"_s << qint64(3600) << 45.0 << 45.0;
        // A stored unit price of 0 is treated like a missing one, so one hour costs the legacy 45,
        // not 0.
        QTest::newRow("hourly rate 0 takes the legacy rate")
            << uR"({"model":"hourly","unit_price":0})"_s << qint64(3600) << 45.0 << 45.0;
        QTest::newRow("fixed ignores time")
            << uR"({"model":"fixed","amount":1500})"_s << qint64(99999) << 60.0 << 1500.0;
        // 12.5 x 4 = 50; the time is 0 and plays no part.
        QTest::newRow("per unit") << uR"({"model":"per_unit","unit_price":12.5,"unit_quantity":4})"_s
                                  << qint64(0) << 60.0 << 50.0;
        // With no day_hours a day counts as 8 hours, so 4 hours are half a day: 0.5 x 400 = 200.
        QTest::newRow("daily on 8 hours")
            << uR"({"model":"daily","day_rate":400})"_s << qint64(4 * 3600) << 0.0 << 200.0;
        // An explicit 0 is not replaced by the default of 8. The amount is 0, where a plain
        // division by the day's hours would have no finite result.
        QTest::newRow("daily without hours per day")
            << uR"({"model":"daily","day_rate":400,"day_hours":0})"_s << qint64(4 * 3600) << 0.0 << 0.0;
        // The order of steps shows here: 0 h x 60 = 0 is raised to the minimum 75, then the
        // surcharge makes it 100. Adding the surcharge before the minimum would give 75.
        QTest::newRow("minimum charge with no time")
            << uR"({"model":"hourly","unit_price":60,"min_charge":75,"surcharge":25})"_s << qint64(0) << 0.0
            << 100.0;
        // The percentage applies after materials are added: 100 + 20 = 120, less 10% (12), is 108.
        // Taken from the amount alone it would give 110.
        QTest::newRow("discount percent of the running total")
            << uR"({"model":"fixed","amount":100,"materials":20,"discount":10,"discount_is_pct":true})"_s
            << qint64(0) << 0.0 << 108.0;
        // 100 - 150 would be -50; the result stops at 0.
        QTest::newRow("discount amount never below zero")
            << uR"({"model":"fixed","amount":100,"discount":150})"_s << qint64(0) << 0.0 << 0.0;
    }

    void billingAmount()
    {
        QFETCH(QString, billing);
        QFETCH(qint64, seconds);
        QFETCH(double, legacyRate);
        QFETCH(double, amount);
        // Billing is parsed from JSON instead of filled field by field, so the rows also cover how
        // missing keys are read.
        const Billing parsed = Billing::fromJson(QJsonDocument::fromJson(billing.toUtf8()).object());
        QCOMPARE(Earnings::amount(parsed, seconds, legacyRate), amount);
    }

    void changedColumnsLeaveOutWhatDidNotChange()
    {
        Project loaded;
        loaded.id = u"p"_s;
        loaded.name = u"Site"_s;
        loaded.hourly_rate = 60;
        loaded.team_id = u"t1"_s;
        Project edited = loaded;
        edited.name = u"Site 2"_s;
        // The rate 60 and team t1 are equal on both sides and stay out of the body, so saving a
        // rename does not write them again.
        QCOMPARE(json(changedColumns(loaded, edited).toJson()), uR"({"name":"Site 2"})"_s);
        // The comparison is still with the project as loaded, not with the previous patch, so the
        // earlier name change appears again beside the new rate and status.
        edited.hourly_rate = 70;
        edited.status = ProjectStatus::completed;
        QCOMPARE(json(changedColumns(loaded, edited).toJson()),
                 uR"({"hourly_rate":70,"name":"Site 2","status":"completed"})"_s);
        QCOMPARE(json(changedColumns(loaded, loaded).toJson()), u"{}"_s);
    }

    // An empty accepted column means the address is refused. Accepted ones come back trimmed and
    // in lower case.
    void inviteEmail_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted");
        QTest::newRow("shortest, capitals and a trailing space") << u"A@B.C "_s << u"a@b.c"_s;
        QTest::newRow("outer line break") << u"\n me@example.com\t"_s << u"me@example.com"_s;
        QTest::newRow("domain without a dot") << u"me@example"_s << QString();
        QTest::newRow("domain starting with a dot") << u"me@.example.com"_s << QString();
        QTest::newRow("domain ending with a dot") << u"me@example.com."_s << QString();
        QTest::newRow("nothing before the at") << u"@example.com"_s << QString();
        QTest::newRow("two at signs, adjacent") << u"me@@example.com"_s << QString();
        QTest::newRow("two at signs apart") << u"me@x@example.com"_s << QString();
        // Whitespace is trimmed at the ends, but inside the address it causes a refusal and is not
        // removed.
        QTest::newRow("space inside") << u"my name@example.com"_s << QString();
        QTest::newRow("empty") << u"  "_s << QString();
    }

    void inviteEmail()
    {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        // A refused address is an empty optional; value_or turns it into the empty string used in
        // the table.
        QCOMPARE(TeamArea::inviteEmail(typed).value_or(QString()), accepted);
    }

    // The rows show two levels: the error code picks a general outcome, and known wording in the
    // message picks a narrower one. Code 23514 alone means teamFull, yet with different messages
    // it gives declinedBefore, tooManyOpen or inviteeTooMany.
    void inviteOutcomeFromError_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        // The enum travels as an int, which Qt Test can print when a comparison fails.
        QTest::addColumn<int>("outcome");
        using O = TeamArea::InviteOutcome;
        QTest::newRow("insufficient privilege")
            << httpError(403, uR"({"code":"42501"})"_s) << int(O::notAllowed);
        QTest::newRow("check violation") << httpError(400, uR"({"code":"23514"})"_s) << int(O::teamFull);
        QTest::newRow("no procedure") << httpError(404, uR"({"code":"PGRST202"})"_s) << int(O::unavailable);
        QTest::newRow("no function") << httpError(404, uR"({"code":"42883"})"_s) << int(O::unavailable);
        // This body is not JSON, so there is no code to read. The wording alone must decide,
        // whatever its case.
        QTest::newRow("member limit in capitals, no code")
            << httpError(400, u"TEAM MEMBER LIMIT REACHED"_s) << int(O::teamFull);
        QTest::newRow("another code") << httpError(409, uR"({"code":"23505"})"_s) << int(O::failed);
        QTest::newRow("declined twice")
            << httpError(
                   400,
                   uR"({"code":"23514","message":"invitation refused: this account declined your invitations"})"_s)
            << int(O::declinedBefore);
        // This message and the next row's both start with "invitation limit reached:", so the
        // words after the colon must tell the inviter's limit from the invitee's.
        QTest::newRow("too many of the inviter's open")
            << httpError(
                   400,
                   uR"({"code":"23514","message":"invitation limit reached: too many invitations of this account wait for an answer"})"_s)
            << int(O::tooManyOpen);
        QTest::newRow("too many of the invitee's open")
            << httpError(
                   400,
                   uR"({"code":"23514","message":"invitation limit reached: an account has at most 20 open invitations"})"_s)
            << int(O::inviteeTooMany);
        // The code alone would give notAllowed, as in the first row; the message must win over it.
        QTest::newRow("owner by an editor")
            << httpError(403, uR"({"code":"42501","message":"only team owners can invite owners"})"_s)
            << int(O::ownerOnly);
        // A refused connection brings no HTTP status and no body, so it ends in the general failed
        // outcome.
        QTest::newRow("no answer") << std::make_exception_ptr(
                                          TransferError(QNetworkReply::ConnectionRefusedError, u"refused"_s))
                                   << int(O::failed);
    }

    void inviteOutcomeFromError()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(int, outcome);
        QCOMPARE(int(TeamArea::outcomeFrom(error)), outcome);
    }

    void inviteMessages()
    {
        using O = TeamArea::InviteOutcome;
        QCOMPARE(TeamArea::message(O::sent, u"a@b.c"_s), u"a@b.c is invited to this team."_s);
        QCOMPARE(TeamArea::message(O::alreadyMember, u"a@b.c"_s), u"a@b.c is already in this team."_s);
        QCOMPARE(TeamArea::message(O::alreadyInvited, u"a@b.c"_s),
                 u"a@b.c is already invited to this team; the invitation is pending."_s);
        // This message and the two after it do not contain the address, although it is passed in.
        QCOMPARE(TeamArea::message(O::noAccount, u"a@b.c"_s),
                 u"No Vornelo account uses that email yet. Ask them to sign up first."_s);
        QCOMPARE(TeamArea::message(O::invalidEmail, u"x"_s), u"Enter a valid email."_s);
        QCOMPARE(TeamArea::message(O::failed, u"x"_s), u"Could not send the invite. Try again."_s);
    }

    void invoiceBodiesCarryExactlyTheirKeys()
    {
        InvoiceInsert invoice;
        invoice.user_id = u"u"_s;
        invoice.number = u"2026-0001"_s;
        invoice.issued_at = u"2026-12-13"_s;
        invoice.currency = u"EUR"_s;
        invoice.subtotal = 100;
        invoice.vat_amount = 21;
        invoice.total = 121;
        // Keys are compared without values, to show that optional fields left unset add no key.
        // The status was not set above but must still be sent, as draft.
        QCOMPARE(invoice.toJson().keys(),
                 QStringList({u"currency"_s, u"issued_at"_s, u"number"_s, u"status"_s, u"subtotal"_s,
                              u"total"_s, u"user_id"_s, u"vat_amount"_s}));
        QCOMPARE(invoice.toJson().value(u"status"_s), QJsonValue(u"draft"_s));

        InvoiceLineInsert line;
        line.invoice_id = u"i"_s;
        line.title = u"Work"_s;
        line.quantity = 2;
        line.unit_price = 50;
        line.amount = 100;
        line.order_index = 3;
        QCOMPARE(json(line.toJson()), uR"({"amount":100,"invoice_id":"i","order_index":3,"quantity":2,)"
                                      uR"("title":"Work","unit_price":50})"_s);
        QCOMPARE(json(InvoiceTemplateDefaultPatch{}.toJson()), uR"({"is_default":false})"_s);
        // The enumerator cannot be called void, a C++ keyword, so its JSON text differs from its
        // name.
        QCOMPARE(json(InvoiceStatusPatch{InvoiceStatus::voided}.toJson()), uR"({"status":"void"})"_s);
        // An object with just id and trip_id is incomplete for a link. Decoding must throw, not
        // return a half-filled value.
        QVERIFY_THROWS_EXCEPTION(Json::DecodeError, InvoiceTripLink::fromJson(QJsonObject{
                                                        {u"id"_s, u"l"_s}, {u"trip_id"_s, u"t"_s}}));
    }

    void tripLinkRows()
    {
        // Repeated trips give one row each, in order of first appearance: a, b, a, c, b becomes a,
        // b, c.
        const QList<InvoiceTripInsert> rows = InvoiceSaving::invoiceTripRows(
            u"i"_s, {u"a"_s, u"b"_s, u"a"_s, u"c"_s, u"b"_s}, InvoiceStatus::draft);
        // The parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(rows, (QList<InvoiceTripInsert>{{u"i"_s, u"a"_s}, {u"i"_s, u"b"_s}, {u"i"_s, u"c"_s}}));
        // A voided invoice gets no trip rows, even when trips are passed in.
        QVERIFY(InvoiceSaving::invoiceTripRows(u"i"_s, {u"a"_s}, InvoiceStatus::voided).isEmpty());
        QVERIFY(InvoiceSaving::invoiceTripRows(u"i"_s, {}, InvoiceStatus::sent).isEmpty());
    }

    // Code 23505, a unique violation, means something is already invoiced, and the save step helps
    // decide what. The entries step gives the hours text and the trips step the trips text,
    // whatever the error says. For lines and pdf the error text is searched for the trip table or
    // column, and the hours text is the fallback.
    void saveMessages_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        const QString hours = u"Some of these hours are already on another invoice. The list was refreshed: "
                              u"check it and try again."_s;
        const QString trips = u"Some of these trips are already on another invoice. Refresh and try again."_s;
        const auto clash = [](const QString& detail) {
            return httpError(409, u"{\"code\":\"23505\",\"message\":\""_s + detail + u"\"}"_s);
        };
        QTest::newRow("entries, even naming trips")
            << clash(u"trip_id"_s) << int(InvoiceSaveStep::entries) << hours;
        QTest::newRow("trips, even naming nothing")
            << clash(u"dup"_s) << int(InvoiceSaveStep::trips) << trips;
        QTest::newRow("lines naming the trip table")
            << clash(u"invoice_trips"_s) << int(InvoiceSaveStep::lines) << trips;
        QTest::newRow("pdf naming trip_id") << clash(u"trip_id"_s) << int(InvoiceSaveStep::pdf) << trips;
        QTest::newRow("lines otherwise") << clash(u"dup"_s) << int(InvoiceSaveStep::lines) << hours;
        // Other codes are not reworded: status and raw body follow a fixed prefix, even in the
        // entries step.
        QTest::newRow("another code")
            << httpError(400, uR"({"code":"23514"})"_s) << int(InvoiceSaveStep::entries)
            << uR"(Save invoice failed: HTTP 400: {"code":"23514"})"_s;
        QTest::newRow("no answer") << std::make_exception_ptr(
                                          TransferError(QNetworkReply::TimeoutError, u"timed out"_s))
                                   << int(InvoiceSaveStep::trips) << u"Save invoice failed: timed out"_s;
    }

    void saveMessages()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(int, step);
        QFETCH(QString, message);
        QCOMPARE(InvoiceSaving::invoiceSaveMessage(error, InvoiceSaveStep(step)), message);
    }

    void voidFinalIsTheBackendsMarker()
    {
        // The marker is found inside a longer body, so text around it does not matter.
        QVERIFY(InvoiceArea::isVoidFinal(httpError(400, u"P0001 invoice_void_final: no"_s)));
        // Case matters here, unlike the member limit text of invites.
        QVERIFY(!InvoiceArea::isVoidFinal(httpError(400, u"INVOICE_VOID_FINAL"_s)));
        // The right text is not enough: the error must also be an HTTP status error. A decoding
        // error and an ordinary runtime_error with the same words are both refused.
        QVERIFY(!InvoiceArea::isVoidFinal(
            std::make_exception_ptr(SupabaseError::decoding(u"invoice_void_final"_s))));
        QVERIFY(!InvoiceArea::isVoidFinal(std::make_exception_ptr(std::runtime_error("invoice_void_final"))));
    }
};

// The moc file included below is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header; it must come after the class.
VORNELO_TEST_GUILESS_MAIN(StoreBodiesTest)
#include "tst_storebodies.moc"
