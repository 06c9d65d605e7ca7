/*
 * Tests the invoice rules that go beyond plain storage: which status changes are offered, when
 * replacing a PDF needs a confirmation, how templates are ordered and which style an invoice is
 * rendered with. Small builders make records that differ only in the fields a rule looks at, and
 * the tables pair them with the expected result. Invoices come from JSON text through
 * Invoice::fromJson, so those tests also depend on the reader accepting the minimal row.
 */
#include "JsonText.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/Json.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The id doubles as the name, and user_id is the same in all rows, so rows built here differ only
// in id, default flag and time. `createdAt` is stored as raw text, which lets a row hold a time
// that cannot be parsed.
InvoiceTemplate templateRow(const QString& id, std::optional<bool> isDefault,
                            std::optional<QString> createdAt)
{
    InvoiceTemplate row;
    row.id = id;
    row.user_id = u"u"_s;
    row.name = id;
    row.is_default = isDefault;
    row.created_at = std::move(createdAt);
    return row;
}

// Reduces a sorted list to its ids, so a failed comparison is about order alone.
QStringList ids(const QList<InvoiceTemplate>& templates)
{
    QStringList result;
    for (const InvoiceTemplate& t : templates)
        result.append(t.id);
    return result;
}

// The accent colour keeps the style from being empty, so the tests can see that the other fields
// survive when the company is trimmed, filled in or dropped.
InvoiceStyle styleWithCompany(std::optional<QString> company)
{
    InvoiceStyle style;
    style.company = std::move(company);
    style.accent_hex = u"#E8761A"_s;
    return style;
}

} // namespace

class TestInvoices : public QObject
{
    Q_OBJECT

private slots:
    void statusActionsByStatus_data()
    {
        // The order of the actions is part of the expectation, since QCOMPARE on lists compares
        // element by element. A void invoice offers no way out.
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<QList<InvoiceStatus>>("actions");
        QTest::newRow("draft") << InvoiceStatus::draft << QList{InvoiceStatus::sent, InvoiceStatus::paid};
        QTest::newRow("sent") << InvoiceStatus::sent << QList{InvoiceStatus::paid, InvoiceStatus::draft};
        QTest::newRow("paid") << InvoiceStatus::paid << QList{InvoiceStatus::sent, InvoiceStatus::draft};
        QTest::newRow("void") << InvoiceStatus::voided << QList<InvoiceStatus>();
    }

    void statusActionsByStatus()
    {
        QFETCH(InvoiceStatus, status);
        QFETCH(QList<InvoiceStatus>, actions);
        QCOMPARE(statusActions(status), actions);
    }

    // `void` is a C++ keyword, so the enumerator has another name than the stored text. Both
    // directions are checked, because a mismatch would make existing rows unreadable or write a
    // different status.
    void voidIsStoredAsVoid()
    {
        QCOMPARE(toRaw(InvoiceStatus::voided), u"void"_s);
        QCOMPARE(fromRaw<InvoiceStatus>(u"void"), InvoiceStatus::voided);
    }

    // Confirmation is expected only when two things hold together: the status is other than draft
    // and the path is not empty. An empty path therefore counts the same as a missing one.
    void replacingThePdf_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("pdfPath"); // a null QByteArray leaves the key out
        QTest::addColumn<bool>("needsConfirmation");
        QTest::newRow("draft with a PDF") << "draft"_ba
                                          << "u/invoices/i.pdf"_ba << false;
        // ""_ba is empty but not null, so this row does write the key, with an empty string; the
        // next row leaves it out.
        QTest::newRow("sent with an empty path") << "sent"_ba
                                                 << ""_ba << false;
        QTest::newRow("sent without a path") << "sent"_ba << QByteArray() << false;
        QTest::newRow("sent with a PDF") << "sent"_ba
                                         << "u/invoices/i.pdf"_ba << true;
        QTest::newRow("paid with a PDF") << "paid"_ba
                                         << "u/invoices/i.pdf"_ba << true;
        QTest::newRow("void with a PDF") << "void"_ba
                                         << "u/invoices/i.pdf"_ba << true;
    }

    void replacingThePdf()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, pdfPath);
        QFETCH(bool, needsConfirmation);
        // Holds the fields common to all rows; status and, where given, pdf_path are added below.
        // The single quotes spare the literal from escaped double quotes.
        QJsonObject row =
            json("{'id':'i','user_id':'u','number':'1','issued_at':'2026-12-13','currency':'EUR',"
                 "'subtotal':0,'vat_amount':0,'total':0}")
                .toObject();
        row.insert(u"status"_s, QString::fromLatin1(status));
        if (!pdfPath.isNull())
            row.insert(u"pdf_path"_s, QString::fromLatin1(pdfPath));
        QCOMPARE(Invoice::fromJson(row).replacingPDFNeedsConfirmation(), needsConfirmation);
    }

    // A missing due day must stay missing when written back, neither null nor an empty string.
    void invoiceWithoutDueDayWritesNoDueDay()
    {
        const Invoice invoice = Invoice::fromJson(
            json("{'id':'i','user_id':'u','number':'1','issued_at':'2026-12-13','currency':'EUR',"
                 "'subtotal':0,'vat_amount':0,'total':0,'status':'sent'}"));
        QVERIFY(!invoice.toJson().contains(u"due_at"_s));
    }

    // The expected order is defaults first, then newest first, then input order for ties. Rows
    // without a readable time come after the dated ones.
    void templatesInStandardOrder_data()
    {
        QTest::addColumn<QList<InvoiceTemplate>>("input");
        QTest::addColumn<QStringList>("order");

        // The two times use different notations on purpose, Z without a fraction and an offset
        // with microseconds; both must parse for the rows below to sort.
        const auto older = std::optional<QString>(u"2024-01-01T00:00:00Z"_s);
        const auto newer = std::optional<QString>(u"2026-12-13T06:49:19.123456+00:00"_s);
        const auto none = std::optional<QString>();

        QTest::newRow("empty") << QList<InvoiceTemplate>() << QStringList();
        QTest::newRow("old default before new other")
            << QList{templateRow(u"new"_s, false, newer), templateRow(u"oldDefault"_s, true, older)}
            << QStringList{u"oldDefault"_s, u"new"_s};
        QTest::newRow("newer default first")
            << QList{templateRow(u"a"_s, true, older), templateRow(u"b"_s, true, newer)}
            << QStringList{u"b"_s, u"a"_s};
        QTest::newRow("unreadable times last, in input order")
            << QList{templateRow(u"x"_s, false, none), templateRow(u"y"_s, false, u"garbage"_s),
                     templateRow(u"z"_s, false, older)}
            << QStringList{u"z"_s, u"x"_s, u"y"_s};
        // 07:49:19+01:00 and 06:49:19Z are the same instant, so neither is newer and the sort has
        // to be stable to keep b before a.
        QTest::newRow("equal instants keep input order")
            << QList{templateRow(u"b"_s, false, u"2026-12-13T07:49:19+01:00"_s),
                     templateRow(u"a"_s, false, u"2026-12-13T06:49:19Z"_s)}
            << QStringList{u"b"_s, u"a"_s};
        // n and f have equal times and both count as not default, so they tie and keep input
        // order; d goes first although it is older.
        QTest::newRow("null default counts as not default")
            << QList{templateRow(u"n"_s, std::nullopt, newer), templateRow(u"d"_s, true, older),
                     templateRow(u"f"_s, false, newer)}
            << QStringList{u"d"_s, u"n"_s, u"f"_s};
    }

    void templatesInStandardOrder()
    {
        QFETCH(QList<InvoiceTemplate>, input);
        QFETCH(QStringList, order);
        // Guards against sorting in place: if the call changed `input`, it would no longer equal
        // this copy.
        const QList<InvoiceTemplate> before = input;
        QCOMPARE(ids(InvoiceTemplate::sortedLikeMobile(input)), order);
        QCOMPARE(input, before);
    }

    // The company in the style wins unless it is blank, then the trimmed display name fills in.
    // With neither, an absent style stays absent, while a present one is kept without a company.
    void styleForRendering_data()
    {
        QTest::addColumn<std::optional<InvoiceStyle>>("style");
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<std::optional<InvoiceStyle>>("rendered");

        // Named and typed in full because a value streamed into a row must have the type its
        // column was declared with; a bare std::nullopt would not.
        const std::optional<QString> noName;
        const std::optional<InvoiceStyle> noStyle;
        QTest::newRow("nothing") << noStyle << noName << noStyle;
        QTest::newRow("blank display name") << noStyle << std::optional<QString>(u"  \t"_s) << noStyle;

        InvoiceStyle onlyCompany;
        onlyCompany.company = u"Jansen Bakery"_s;
        QTest::newRow("display name only")
            << noStyle << std::optional<QString>(u"  Jansen Bakery \n"_s) << std::optional(onlyCompany);
        QTest::newRow("company trimmed") << std::optional(styleWithCompany(u" Acme BV\n"_s)) << noName
                                         << std::optional(styleWithCompany(u"Acme BV"_s));
        QTest::newRow("company beats display name")
            << std::optional(styleWithCompany(u"Acme BV"_s)) << std::optional<QString>(u"Jan"_s)
            << std::optional(styleWithCompany(u"Acme BV"_s));
        QTest::newRow("blank company, display name")
            << std::optional(styleWithCompany(u"   "_s)) << std::optional<QString>(u" Jan "_s)
            << std::optional(styleWithCompany(u"Jan"_s));
        QTest::newRow("blank company, no display name") << std::optional(styleWithCompany(u"   "_s)) << noName
                                                        << std::optional(styleWithCompany(std::nullopt));
        // Present but empty is different from absent: the result must still hold a style.
        QTest::newRow("empty style kept")
            << std::optional(InvoiceStyle()) << noName << std::optional(InvoiceStyle());
    }

    void styleForRendering()
    {
        QFETCH(std::optional<InvoiceStyle>, style);
        QFETCH(std::optional<QString>, displayName);
        QFETCH(std::optional<InvoiceStyle>, rendered);
        QCOMPARE(InvoiceStyle::forRendering(style, displayName), rendered);
    }

    // Unset fields are left out altogether, not written as null.
    void emptyStyleWritesAnEmptyObject() { QCOMPARE(InvoiceStyle().toJson(), QJsonObject()); }
};

VORNELO_TEST_GUILESS_MAIN(TestInvoices)
#include "tst_invoices.moc"
