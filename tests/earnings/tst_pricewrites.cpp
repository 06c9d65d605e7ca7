/*
 * Sends price writes through a real client to a test server and checks the row that comes back,
 * often against a second read of the same row. The columns are computed by the Earnings functions
 * first, so calculation, JSON body and storage are exercised together. The slots share one server,
 * one client and two signed-in accounts, set up once in initTestCase; every slot inserts its own
 * rows and so does not depend on the others.
 */
#include "PricingTypes.h"
#include "backend/Supabase.h"
#include "pricing/PriceWrites.h"
#include "support/Await.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

using Earnings::PriceColumns;
using Earnings::ProjectBillingWrite;
using PricingCases::infinity;
using PricingCases::project;
using PricingCases::task;

// Price writes against the server: what the columns hold afterwards.
class PriceWritesTest : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the server has to be running before its address and key can go into the
    // client, and the client has to exist before the accounts are signed up. The second account
    // serves only to try a write on a row of the first.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_client =
            std::make_unique<Supabase>(BackendAddress{m_server.url().toString(), m_server.anonKey(), {}});
        m_token = signUp(QStringLiteral("prices@example.com"));
        m_otherToken = signUp(QStringLiteral("stranger@example.com"));
    }

    void taskPriceColumnsReplaceAndClear()
    {
        const Project project =
            insert<Project>(QStringLiteral("projects"), QJsonObject{{u"name"_qs, u"Site"_qs}});
        // Starts with both a rate and a billing, so that the nulls checked later prove that
        // something was cleared.
        const TaskItem task = insert<TaskItem>(
            QStringLiteral("tasks"),
            QJsonObject{{u"project_id"_qs, project.id},
                        {u"title"_qs, u"Walls"_qs},
                        {u"hourly_rate"_qs, 60},
                        {u"billing"_qs, QJsonObject{{u"model"_qs, u"hourly"_qs}, {u"unit_price"_qs, 60}}}});

        // With both prices given the fixed one wins: billing and total_price hold 1200, and the 75
        // is dropped.
        const PriceColumns fixed = Earnings::taskPriceColumns(75.0, 1200.0);
        std::optional<TaskItem> stored =
            awaitTask(Earnings::writeTaskPrice(*m_client, m_token, task.id, fixed));
        QVERIFY(stored);
        QCOMPARE(stored->billing, fixed.billing);
        QCOMPARE(stored->hourly_rate, std::nullopt);
        QCOMPARE(stored->total_price, std::optional(1200.0));
        // The write must leave columns other than the price alone.
        QCOMPARE(stored->title, task.title);

        // An empty PriceColumns is sent as three nulls and not as an empty body, which would leave
        // the 1200 in place.
        stored = awaitTask(Earnings::writeTaskPrice(*m_client, m_token, task.id, PriceColumns{}));
        QVERIFY(stored);
        QCOMPARE(stored->billing, std::nullopt);
        QCOMPARE(stored->hourly_rate, std::nullopt);
        QCOMPARE(stored->total_price, std::nullopt);
        // Shows that the row returned by the write is what the server holds, not an echo of the
        // request.
        QCOMPARE(fetch<TaskItem>(QStringLiteral("tasks"), task.id), *stored);
    }

    void projectBillingClearsThePlainColumns()
    {
        const Project project = insert<Project>(
            QStringLiteral("projects"),
            QJsonObject{{u"name"_qs, u"Kitchen"_qs}, {u"hourly_rate"_qs, 60}, {u"total_price"_qs, 900}});

        const Billing fixed{.model = BillingModel::fixed, .amount = 1500, .surcharge = 40, .vat_rate = 0.21};
        // The project has no billing, so editorBilling makes an hourly one from its rate of 60 and
        // ignores the fallback of 50. The fixed billing differs from that, which gives a write.
        const std::optional<ProjectBillingWrite> write =
            Earnings::projectBillingWrite(Earnings::editorBilling(project, 50.0), fixed);
        QVERIFY(write);
        std::optional<Project> stored =
            awaitTask(Earnings::writeProjectBilling(*m_client, m_token, project.id, *write));
        QVERIFY(stored);
        QCOMPARE(stored->billing, std::optional(fixed));
        QCOMPARE(stored->hourly_rate, std::nullopt);
        // The old total of 900 is gone; the new 1500 is found only inside the billing.
        QCOMPARE(stored->total_price, std::nullopt);

        const Billing hourly{.model = BillingModel::hourly, .unit_price = 85};
        // The billing just stored is passed as the loaded one. The models differ, so the result
        // holds a write and may be dereferenced.
        stored = awaitTask(Earnings::writeProjectBilling(*m_client, m_token, project.id,
                                                         *Earnings::projectBillingWrite(fixed, hourly)));
        QVERIFY(stored);
        QCOMPARE(stored->billing, std::optional(hourly));
        QCOMPARE(stored->hourly_rate, std::optional(85.0));
        QCOMPARE(fetch<Project>(QStringLiteral("projects"), project.id), *stored);
    }

    // An unknown id and another account's project both give an empty result instead of an
    // exception, so callers have to check the optional.
    void rowsOutOfReachAreNotWritten()
    {
        const Project project =
            insert<Project>(QStringLiteral("projects"), QJsonObject{{u"name"_qs, u"Mine"_qs}});
        // A task with only a rate gets an hourly billing, so rate.billing is set and can be
        // dereferenced below.
        const PriceColumns rate = Earnings::taskPriceColumns(90.0, std::nullopt);
        const QString unknownId = QStringLiteral("00000000-0000-4000-8000-000000000000");

        QCOMPARE(awaitTask(Earnings::writeTaskPrice(*m_client, m_token, unknownId, rate)), std::nullopt);
        QCOMPARE(awaitTask(Earnings::writeProjectBilling(*m_client, m_otherToken, project.id,
                                                         ProjectBillingWrite{*rate.billing, 90.0})),
                 std::nullopt);
        // Read with the owner's token, since the other account could not tell an unchanged row
        // from a hidden one.
        QCOMPARE(fetch<Project>(QStringLiteral("projects"), project.id), project);
    }

    void priceThatIsNotFiniteIsNotSent()
    {
        const Project project = insert<Project>(
            QStringLiteral("projects"), QJsonObject{{u"name"_qs, u"Bad input"_qs}, {u"hourly_rate"_qs, 60}});
        // The editor cleans the hourly price, but not the extras a form may hand over.
        const Billing broken{.model = BillingModel::hourly, .unit_price = 80, .surcharge = infinity};
        // The empty loaded billing guarantees a write to dereference. JSON has no infinity, so
        // encoding the body throws, and the error reaches the caller through awaitTask.
        QVERIFY_THROWS_EXCEPTION(Json::EncodeError, awaitTask(Earnings::writeProjectBilling(
                                                        *m_client, m_token, project.id,
                                                        *Earnings::projectBillingWrite({}, broken))));
        QCOMPARE(fetch<Project>(QStringLiteral("projects"), project.id), project);
    }

private:
    QString signUp(const QString& email)
    {
        return awaitTask(m_client->signUp(email, QStringLiteral("a long password"), std::nullopt, QString()))
            .tokens()
            .value()
            .access_token;
    }

    // Inserts as the first account and returns the stored row, including the id the server gave
    // it. QVERIFY expands to a plain return and cannot be used in a function with a result, so a
    // wrong row count is thrown.
    template <typename Row>
    Row insert(const QString& table, const QJsonObject& row)
    {
        const QList<Row> rows = awaitTask(m_client->insert<Row>(table, m_token, row));
        if (rows.size() != 1)
            throw std::runtime_error("the server did not store the row");
        return rows.first();
    }

    // Reads as the first account, with the id as an equality filter in PostgREST form. No match
    // throws, so a comparison never runs on a missing row.
    template <typename Row>
    Row fetch(const QString& table, const QString& id)
    {
        const QList<Row> rows = awaitTask(
            m_client->select<Row>(table, m_token, {{QStringLiteral("id"), QStringLiteral("eq.") + id}}));
        if (rows.size() != 1)
            throw std::runtime_error("the row is not there");
        return rows.first();
    }

    // Declared before the client, so it is destroyed after it and outlives the object that talks
    // to it.
    TestServer m_server;
    std::unique_ptr<Supabase> m_client;
    QString m_token;
    QString m_otherToken;
};

VORNELO_TEST_GUILESS_MAIN(PriceWritesTest)
#include "tst_pricewrites.moc"
