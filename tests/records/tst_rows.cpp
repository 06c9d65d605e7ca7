/*
 * Pins the exact JSON that records accept and write, and the exact message when they refuse a row.
 * Two large tables name a record, a row and the expected text, and one shared helper reads the
 * row, writes it back and compares. Since the output is compared as text, member order and number
 * format count as well. The smaller tests at the end cover what a round trip does not show:
 * derived answers, identity, equality and hashing.
 */
#include "JsonText.h"
#include "records/Billing.h"
#include "records/Client.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/Json.h"
#include "records/Profile.h"
#include "records/Project.h"
#include "records/Team.h"
#include "records/TimeEntry.h"
#include "support/TestMain.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Reads a row as the named record and writes it back; the text of what was
// written, or the decode error's message.
QString readAndWriteBack(const QString& record, const QByteArray& row)
{
    // Maps the name in a table row to a read and write of that type. A name without an entry
    // yields an empty function, and calling that throws std::bad_function_call, which is not
    // caught below, so a new record needs an entry before its rows can run.
    static const QMap<QString, std::function<QJsonObject(const QJsonValue&)>> roundTrips{
        {u"Project"_s, [](const QJsonValue& v) { return Project::fromJson(v).toJson(); }},
        {u"TimeEntry"_s, [](const QJsonValue& v) { return TimeEntry::fromJson(v).toJson(); }},
        {u"Team"_s, [](const QJsonValue& v) { return Team::fromJson(v).toJson(); }},
        {u"TeamMember"_s, [](const QJsonValue& v) { return TeamMember::fromJson(v).toJson(); }},
        {u"Profile"_s, [](const QJsonValue& v) { return Profile::fromJson(v).toJson(); }},
        {u"Client"_s, [](const QJsonValue& v) { return Client::fromJson(v).toJson(); }},
        {u"Invoice"_s, [](const QJsonValue& v) { return Invoice::fromJson(v).toJson(); }},
        {u"InvoiceLine"_s, [](const QJsonValue& v) { return InvoiceLine::fromJson(v).toJson(); }},
        {u"InvoiceEntryLink"_s, [](const QJsonValue& v) { return InvoiceEntryLink::fromJson(v).toJson(); }},
        {u"InvoiceTemplate"_s, [](const QJsonValue& v) { return InvoiceTemplate::fromJson(v).toJson(); }},
    };
    // Both outcomes come back as one string, which is why a single expected column can hold either
    // JSON or an error message.
    try {
        return QString::fromUtf8(Json::serialize(roundTrips.value(record)(json(row))));
    } catch (const Json::DecodeError& error) {
        return error.message();
    }
}

} // namespace

// The helper compareWrittenBack() stands above the private slots on purpose: Qt Test would run it
// as a test of its own if it were a slot.
class TestRows : public QObject
{
    Q_OBJECT

    void compareWrittenBack()
    {
        // QFETCH reads from the row that is currently running, so it works in a helper too. A
        // failed QCOMPARE returns only from the helper, therefore the calling slots do nothing
        // after the call.
        QFETCH(QString, record);
        QFETCH(QByteArray, row);
        QFETCH(QString, expected);
        QCOMPARE(readAndWriteBack(record, row), expected);
    }

private slots:
    void readsStrictlyAndWritesPresentFieldsOnly_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("expected"); // the row as written back, or the error

        // The input stays as typed and is converted when the row runs. The expected text goes
        // through jsonText() at once, error messages included, so that quotes in both are treated
        // alike.
        auto row = [](const char* name, const char* record, const char* input, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(record) << QByteArray(input)
                                << QString::fromUtf8(jsonText(expected));
        };

        // Members are in alphabetical order because QJsonObject keeps its keys sorted. Expected
        // texts have to be written that way, whatever the order in the input row.
        const char* project = "{'id':'p','name':'N','status':'active','user_id':'u'}";
        row("project minimal", "Project", "{'id':'p','user_id':'u','name':'N','status':'active'}", project);
        // An optional field that is null counts as absent and is not written back, so this row
        // ends up the same as the minimal one.
        row("project optionals null", "Project",
            "{'id':'p','user_id':'u','name':'N','status':'active','team_id':null,'description':null,"
            "'hourly_rate':null,'total_price':null,'created_at':null,'updated_at':null,'billing':null}",
            project);
        // Columns the record does not know are accepted and dropped, so a table may gain columns
        // without breaking the reader.
        row("project extra columns", "Project",
            "{'id':'p','user_id':'u','name':'N','status':'active','x':[1]}", project);
        row("project full", "Project",
            "{'id':'p','user_id':'u','team_id':'t','name':'N','description':'D','hourly_rate':80,'total_"
            "price':1200.5,"
            "'status':'completed','created_at':'c','updated_at':'u2','billing':{'model':'daily','day_rate':"
            "600,"
            "'day_hours':8}}",
            "{'billing':{'day_hours':8,'day_rate':600,'model':'daily'},'created_at':'c','description':'D',"
            "'hourly_rate':80,'id':'p','name':'N','status':'completed','team_id':'t','total_price':1200.5,"
            "'updated_at':'u2','user_id':'u'}");
        // Status texts are matched exactly, with case: 'Active' is not 'active'. An unknown value
        // is refused instead of being replaced by a default.
        row("project status unknown", "Project", "{'id':'p','user_id':'u','name':'N','status':'Active'}",
            "Project.status: unknown value 'Active'");
        row("project without name", "Project", "{'id':'p','user_id':'u','status':'active'}",
            "Project.name: missing");

        // The %1 is filled with one billing value per row, so the rows below differ in nothing
        // else. The replaced text is a temporary that lives until the call ends, which suffices
        // because row() copies it into a QByteArray.
        const char* withBilling = "{'id':'p','user_id':'u','name':'N','status':'active','billing':%1}";
        auto billingRow = [&](const char* name, const char* billing, const char* expected) {
            row(name, "Project", QByteArray(withBilling).replace("%1", billing).constData(), expected);
        };
        billingRow("billing model only", "{'model':'hourly'}",
                   "{'billing':{'model':'hourly'},'id':'p','name':'N','status':'active','user_id':'u'}");
        billingRow("billing per unit", "{'model':'per_unit','unit_label':'page','vat_rate':0.21}",
                   "{'billing':{'model':'per_unit','unit_label':'page','vat_rate':0.21},'id':'p','name':'N',"
                   "'status':'active','user_id':'u'}");
        // Errors in a nested record carry the full path from the outer one, here
        // Project.billing.model, so the message tells which part of the row was at fault.
        billingRow("billing empty", "{}", "Project.billing.model: missing");
        billingRow("billing model unknown", "{'model':'perUnit'}",
                   "Project.billing.model: unknown value 'perUnit'");
        // Flags accept only true and false. The number 1 is refused and quoted in the message,
        // while a string is named only by its kind.
        billingRow("billing percent flag as number", "{'model':'fixed','discount_is_pct':1}",
                   "Project.billing.discount_is_pct: expected true or false, got 1");
        billingRow("billing amount as text", "{'model':'fixed','amount':'100'}",
                   "Project.billing.amount: expected a number, got a string");
        // Travel settings are read leniently: an array, a text or a number becomes an empty object
        // instead of an error. Null is different and leaves the field out altogether.
        billingRow(
            "travel as array", "{'model':'hourly','travel':[1,2]}",
            "{'billing':{'model':'hourly','travel':{}},'id':'p','name':'N','status':'active','user_id':'u'}");
        billingRow(
            "travel as text", "{'model':'hourly','travel':'per_km'}",
            "{'billing':{'model':'hourly','travel':{}},'id':'p','name':'N','status':'active','user_id':'u'}");
        billingRow(
            "travel as number", "{'model':'hourly','travel':3}",
            "{'billing':{'model':'hourly','travel':{}},'id':'p','name':'N','status':'active','user_id':'u'}");
        billingRow("travel null", "{'model':'hourly','travel':null}",
                   "{'billing':{'model':'hourly'},'id':'p','name':'N','status':'active','user_id':'u'}");
        // Members of travel are kept even when unknown, down to the null inside the array, whereas
        // unknown columns of the project itself are dropped.
        billingRow("travel keeps every member",
                   "{'model':'hourly','travel':{'mode':'per_km','rate':0.23,'x':[null]}}",
                   "{'billing':{'model':'hourly','travel':{'mode':'per_km','rate':0.23,'x':[null]}},'id':'p',"
                   "'name':'N','status':'active','user_id':'u'}");

        const char* entry = "{'duration_seconds':0,'ended_at':'e','id':'i','project_id':'p','started_at':'s',"
                            "'task_id':'t','user_id':'u'}";
        // Zero is a real duration and must be written back. A check for a non-zero value in place
        // of a check for presence would lose it.
        row("entry of zero seconds", "TimeEntry",
            "{'id':'i','user_id':'u','task_id':'t','project_id':'p','started_at':'s','ended_at':'e',"
            "'duration_seconds':0,'logged_by_user_id':null}",
            entry);
        row("entry logged by another", "TimeEntry",
            "{'id':'i','user_id':'u','task_id':'t','project_id':'p','started_at':'s','ended_at':'e',"
            "'duration_seconds':90,'logged_by_user_id':'v','logged_by_email':'v@example.org'}",
            "{'duration_seconds':90,'ended_at':'e','id':'i','logged_by_email':'v@example.org',"
            "'logged_by_user_id':'v','project_id':'p','started_at':'s','task_id':'t','user_id':'u'}");
        row("entry without end", "TimeEntry",
            "{'id':'i','user_id':'u','task_id':'t','project_id':'p','started_at':'s','duration_seconds':0}",
            "TimeEntry.ended_at: missing");
        // Two different refusals for a whole number: a string fails on its kind, while 59.5 has
        // the right kind but is not whole, so the message names the limits and shows the value. It
        // is not rounded.
        row("entry duration as text", "TimeEntry",
            "{'id':'i','user_id':'u','task_id':'t','project_id':'p','started_at':'s','ended_at':'e',"
            "'duration_seconds':'60'}",
            "TimeEntry.duration_seconds: expected a whole number, got a string");
        row("entry duration fractional", "TimeEntry",
            "{'id':'i','user_id':'u','task_id':'t','project_id':'p','started_at':'s','ended_at':'e',"
            "'duration_seconds':59.5}",
            "TimeEntry.duration_seconds: expected a whole number within 64 bits, got 59.5");

        // The creation time may be absent from a team row, but the name may not.
        row("team without creation time", "Team", "{'id':'t','owner_id':'u','name':'Crew'}",
            "{'id':'t','name':'Crew','owner_id':'u'}");
        row("team without name", "Team", "{'id':'t','owner_id':'u','created_at':'c'}", "Team.name: missing");

        row("member with null times", "TeamMember",
            "{'team_id':'t','user_id':'u','email':'e','role':'editor','invited_at':null,'accepted_at':null}",
            "{'email':'e','role':'editor','team_id':'t','user_id':'u'}");
        // A member row may hide its user, so a null user_id is accepted and left out. The e-mail
        // address has no such freedom, and the next row shows the error for it: null, as distinct
        // from missing.
        row("member pending with its user hidden", "TeamMember",
            "{'team_id':'t','user_id':null,'email':'e','role':'viewer','accepted_at':null}",
            "{'email':'e','role':'viewer','team_id':'t'}");
        row("member with null e-mail", "TeamMember",
            "{'team_id':'t','user_id':'u','email':null,'role':'owner'}", "TeamMember.email: null");
        row("member role unknown", "TeamMember", "{'team_id':'t','user_id':'u','email':'e','role':'admin'}",
            "TeamMember.role: unknown value 'admin'");

        row("profile id only", "Profile", "{'id':'u'}", "{'id':'u'}");
        row("profile without id", "Profile", "{'email':'e'}", "Profile.id: missing");
        // The onboarding column is ignored even though it holds a well-formed object. It neither
        // causes an error nor comes back in the output.
        row("profile onboarding ignored", "Profile",
            "{'id':'u','onboarding':{'role':'dev'},'currency':'EUR'}", "{'currency':'EUR','id':'u'}");
        row("profile travel object", "Profile", "{'id':'u','travel':{'rate_per_km':0.23,'detect':true}}",
            "{'id':'u','travel':{'detect':true,'rate_per_km':0.23}}");
        row("profile travel null", "Profile", "{'id':'u','travel':null}", "{'id':'u'}");
        // A profile keeps its travel value as whatever JSON it was, here plain text. In a billing
        // object the same kind of value would turn into an empty object.
        row("profile travel of another kind", "Profile", "{'id':'u','travel':'none'}",
            "{'id':'u','travel':'none'}");
        row("profile rate as text", "Profile", "{'id':'u','default_hourly_rate':'50'}",
            "Profile.default_hourly_rate: expected a number, got a string");
    }

    void clientAndInvoiceRowsReadStrictly_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("expected"); // the row as written back, or the error

        // Rows have the same three columns as the first table, which lets compareWrittenBack()
        // serve both.
        auto row = [](const char* name, const char* record, const char* input, const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(record) << QByteArray(input)
                                << QString::fromUtf8(jsonText(expected));
        };

        row("client minimal", "Client", "{'id':'c','user_id':'u','name':'Acme'}",
            "{'id':'c','name':'Acme','user_id':'u'}");
        // Null and false are kept apart: a null archived flag disappears from the output, while
        // false in the next row is written back as false.
        row("client archived null", "Client",
            "{'id':'c','user_id':'u','name':'Acme','archived':null,'email':null}",
            "{'id':'c','name':'Acme','user_id':'u'}");
        row("client archived false", "Client", "{'id':'c','user_id':'u','name':'Acme','archived':false}",
            "{'archived':false,'id':'c','name':'Acme','user_id':'u'}");
        // A whole number is valid where a decimal is expected, and it is written as 52, not 52.0,
        // which matters because the texts are compared.
        row("client whole latitude", "Client",
            "{'id':'c','user_id':'u','name':'Acme','lat':52,'lng':4.9,'kvk':'1'}",
            "{'id':'c','kvk':'1','lat':52,'lng':4.9,'name':'Acme','user_id':'u'}");
        row("client extra columns", "Client",
            "{'id':'c','user_id':'u','name':'Acme','owner':{'x':1},'rank':3}",
            "{'id':'c','name':'Acme','user_id':'u'}");
        row("client name null", "Client", "{'id':'c','user_id':'u','name':null}", "Client.name: null");
        row("client without id", "Client", "{'user_id':'u','name':'Acme'}", "Client.id: missing");
        row("client latitude as text", "Client", "{'id':'c','user_id':'u','name':'Acme','lat':'52.1'}",
            "Client.lat: expected a number, got a string");
        row("client archived as 1", "Client", "{'id':'c','user_id':'u','name':'Acme','archived':1}",
            "Client.archived: expected true or false, got 1");

        // Only the members, without braces, so that each row can add its own ending and close the
        // object.
        const char* invoiceHead =
            "'id':'i','user_id':'u','number':'2026-001','issued_at':'2026-12-13','currency':'EUR',"
            "'subtotal':100,'vat_amount':21,'total':121";
        auto invoiceRow = [&](const char* name, const char* rest, const char* expected) {
            row(name, "Invoice", ("{" + QByteArray(invoiceHead) + rest + "}").constData(), expected);
        };
        invoiceRow("invoice void", ",'status':'void','client_id':'c','due_at':null",
                   "{'currency':'EUR','id':'i','issued_at':'2026-12-13','number':'2026-001','status':'void',"
                   "'subtotal':100,'total':121,'user_id':'u','vat_amount':21}");
        invoiceRow("invoice status capitalised", ",'status':'Paid'", "Invoice.status: unknown value 'Paid'");
        invoiceRow("invoice status empty", ",'status':''", "Invoice.status: unknown value ''");
        // The subtotal now occurs twice, first as 100 from the shared head and then as null. The
        // later one wins in the JSON reader, so the row tests a null amount. The next row
        // overrides the total in the same way.
        invoiceRow("invoice subtotal null", ",'status':'draft','subtotal':null", "Invoice.subtotal: null");
        invoiceRow("invoice total as text", ",'status':'draft','total':'121'",
                   "Invoice.total: expected a number, got a string");

        // The order index is left out here so that one row can test its absence and others can
        // supply a good or a fractional one.
        const char* line =
            "'id':'l','invoice_id':'i','title':'Work','quantity':1.5,'unit_price':80,'amount':120";
        row("line without unit and description", "InvoiceLine",
            ("{" + QByteArray(line) + ",'order_index':0,'unit':null}").constData(),
            "{'amount':120,'id':'l','invoice_id':'i','order_index':0,'quantity':1.5,'title':'Work','unit_"
            "price':80}");
        row("line without order", "InvoiceLine", ("{" + QByteArray(line) + "}").constData(),
            "InvoiceLine.order_index: missing");
        row("line order fractional", "InvoiceLine",
            ("{" + QByteArray(line) + ",'order_index':0.5}").constData(),
            "InvoiceLine.order_index: expected a whole number within 64 bits, got 0.5");

        row("entry link without creation time", "InvoiceEntryLink",
            "{'id':'x','invoice_id':'i','time_entry_id':'e'}",
            "{'id':'x','invoice_id':'i','time_entry_id':'e'}");
        // The link needs both ends, the invoice and the time entry, while its creation time may be
        // absent, as the row before shows.
        row("entry link without entry", "InvoiceEntryLink", "{'id':'x','invoice_id':'i'}",
            "InvoiceEntryLink.time_entry_id: missing");

        // An empty style is still a style and is written back as {}. A null style in the next row
        // counts as absent and leaves no trace.
        row("template with empty style", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Plain','style':{}}",
            "{'id':'t','name':'Plain','style':{},'user_id':'u'}");
        row("template style null", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Plain','style':null,'is_default':null}",
            "{'id':'t','name':'Plain','user_id':'u'}");
        // Known members of a style survive, including a dark header set to false, but an unknown
        // one is dropped. This differs from travel, where members are kept as they are.
        row("template style kept", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Brand','is_default':true,'style':{'company':'Acme','vat_rate':"
            "21,"
            "'payment_terms_days':14,'header_dark':false,'html_template':'boldDark','unknown':1}}",
            "{'id':'t','is_default':true,'name':'Brand','style':{'company':'Acme','header_dark':false,"
            "'html_template':'boldDark','payment_terms_days':14,'vat_rate':21},'user_id':'u'}");
        row("template dark header as text", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Brand','style':{'header_dark':'yes'}}",
            "InvoiceTemplate.style.header_dark: expected true or false, got a string");
        row("template fractional payment term", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Brand','style':{'payment_terms_days':14.5}}",
            "InvoiceTemplate.style.payment_terms_days: expected a whole number within 64 bits, got 14.5");
        // An array is refused where a style object is expected. Billing travel would accept it and
        // become empty, so the two must not share the same lenient reading.
        row("template style as array", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Brand','style':[]}",
            "InvoiceTemplate.style: expected an object, got an array");
        row("template default as text", "InvoiceTemplate",
            "{'id':'t','user_id':'u','name':'Brand','is_default':'true'}",
            "InvoiceTemplate.is_default: expected true or false, got a string");
    }

    // Qt Test pairs a slot with its table by name, so renaming either of these two slots means
    // renaming its _data slot as well.
    void clientAndInvoiceRowsReadStrictly() { compareWrittenBack(); }

    void readsStrictlyAndWritesPresentFieldsOnly() { compareWrittenBack(); }

    void profileTravelKeepsItsValue()
    {
        const Profile withObject = Profile::fromJson(json("{'id':'u','travel':{'rate_per_km':0.19}}"));
        // QVERIFY leaves the test when either the travel value or its object is absent, so the
        // next line can dereference both.
        QVERIFY(withObject.travel && withObject.travel->object());
        QCOMPARE(withObject.travel->object()->value(u"rate_per_km"_s), JSONValue(0.19));
        QCOMPARE(Profile::fromJson(json("{'id':'u','travel':null}")).travel, std::nullopt);
    }

    void billingExtras_data()
    {
        QTest::addColumn<QByteArray>("billing");
        QTest::addColumn<bool>("hasExtras");
        // A unit price is the basic rate and not an extra. The rows below change one amount at a
        // time to show which ones count.
        QTest::newRow("rate only") << "{'model':'hourly','unit_price':60}"_ba << false;
        QTest::newRow("vat alone") << "{'model':'hourly','vat_rate':0.21}"_ba << true;
        QTest::newRow("zero discount") << "{'model':'hourly','discount':0}"_ba << false;
        QTest::newRow("surcharge") << "{'model':'fixed','surcharge':15}"_ba << true;
        QTest::newRow("materials") << "{'model':'fixed','materials':4.5}"_ba << true;
        // A negative discount counts as an extra, so the test is for an amount other than zero,
        // not for one above it.
        QTest::newRow("negative discount") << "{'model':'fixed','discount':-5}"_ba << true;
        QTest::newRow("minimum charge") << "{'model':'daily','min_charge':100}"_ba << true;
        // Fields that are present but zero add nothing, so presence alone must not make
        // hasExtras() true.
        QTest::newRow("zero everything")
            << "{'model':'daily','min_charge':0,'surcharge':0,'materials':0,'discount':0,'vat_rate':0}"_ba
            << false;
    }

    void billingExtras()
    {
        QFETCH(QByteArray, billing);
        QFETCH(bool, hasExtras);
        QCOMPARE(Billing::fromJson(json(billing)).hasExtras(), hasExtras);
    }

    void modelsAndStatusesFromText()
    {
        // The text form per_unit belongs to the enumerator perUnit, and the enumerator's own
        // spelling is refused, as the billing table shows. Text that matches no model gives none
        // instead of an error.
        QCOMPARE(fromRaw<BillingModel>(u"per_unit"), BillingModel::perUnit);
        QCOMPARE(fromRaw<BillingModel>(u"weekly"), std::nullopt);
        // Lists compare element by element, so this fixes the order of the cases as well as their
        // number. A new model has to be added here in its place.
        QCOMPARE(allCases<BillingModel>(), (QList<BillingModel>{BillingModel::hourly, BillingModel::fixed,
                                                                BillingModel::perUnit, BillingModel::daily}));
        QCOMPARE(
            allCases<ProjectStatus>(),
            (QList<ProjectStatus>{ProjectStatus::active, ProjectStatus::archived, ProjectStatus::completed}));
    }

    void membershipIdentity()
    {
        const TeamMember first =
            TeamMember::fromJson(json("{'team_id':'t1','user_id':'u','email':'e','role':'viewer'}"));
        const TeamMember second =
            TeamMember::fromJson(json("{'team_id':'t2','user_id':'u','email':'e','role':'viewer'}"));
        // The identity joins team and user with a colon, so the same user in two teams gives two
        // different members. It is built from the fields and must survive a round trip through
        // JSON.
        QCOMPARE(first.id(), u"t1:u"_s);
        QVERIFY(first.id() != second.id());
        QCOMPARE(TeamMember::fromJson(first.toJson()).id(), first.id());
        // A pending member whose user is hidden is known by its address.
        const TeamMember pending =
            TeamMember::fromJson(json("{'team_id':'t1','user_id':null,'email':'p@x.io','role':'viewer'}"));
        QCOMPARE(pending.id(), u"t1:p@x.io"_s);
    }

    void clientInsertLeavesOutAbsentFields()
    {
        ClientInsert insert;
        insert.user_id = u"u"_s;
        insert.name = u"Acme"_s;
        insert.place_label = u"Amsterdam"_s;
        // Only the three fields set above may appear. Unset ones are left out and not written as
        // null, which would send an explicit value for a column nobody filled in.
        QCOMPARE(Json::serialize(insert.toJson()),
                 jsonText("{'name':'Acme','place_label':'Amsterdam','user_id':'u'}"));
    }

    void clientsDifferingInPlaceLabelDiffer()
    {
        const Client client =
            Client::fromJson(json("{'id':'c','user_id':'u','name':'Acme','place_label':'A'}"));
        Client moved = client;
        moved.place_label = u"B"_s;
        QVERIFY(client != moved);
        // Different records may in general share a hash, so this asks for more than equality does:
        // the place label has to take part in the hash as well.
        QVERIFY(qHash(client) != qHash(moved));
    }

    void recordsGoInSets()
    {
        const Project project =
            Project::fromJson(json("{'id':'p','user_id':'u','name':'N','status':'active'}"));
        Project renamed = project;
        renamed.name = u"M"_s;
        // The second element is the first one after a round trip. It merges with the original only
        // if both compare equal and hash alike, while the renamed project stays apart, which makes
        // two out of three.
        const QSet<Project> projects{project, Project::fromJson(project.toJson()), renamed};
        QCOMPARE(projects.size(), 2);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestRows)
#include "tst_rows.moc"
