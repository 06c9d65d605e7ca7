#pragma once

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/Team.h"
#include "records/TimeEntry.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "support/Await.h"
#include "support/TestServer.h"
#include "support/TestUser.h"
#include "text/Loc.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

// Any row as the server stored it, for tables without a record of their own.
struct AnyRow
{
    static constexpr const char* recordName = "AnyRow";
    QJsonValue json;
    static AnyRow fromJson(const QJsonValue& json) { return AnyRow{json}; }
};

// The store's world for one test program: one vornelo-server that the
// process's backend client (Config) and every AppStore talk to; per test a
// fresh user signed up and signed in through AuthStore, and a fresh AppStore;
// helpers that write rows as that user or as others. The helpers throw
// std::runtime_error when the server refuses, which fails the test.
//
//     void initTestCase() { StoreFixture::startServer(); }
//     void init() { m_fx.reset(); }
//     ... awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
//
// Run under scripts/with-test-session: AuthStore keeps its session in the keyring.
class StoreFixture
{
public:
    // Starts the server (with `extraArguments`, such as "--company-data"
    // and a file) and points the process's backend at it. Call once, from
    // initTestCase(), before anything reads Config.
    static void startServer(const QStringList& extraArguments = {})
    {
        TestServer& running = server(extraArguments);
        if (!running.start())
            throw std::runtime_error(running.errorString().toStdString());
        qputenv("SUPABASE_URL", running.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", running.anonKey().toUtf8());
        UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
        Loc::shared().setLang(QStringLiteral("en"));
    }

    // The server of the test program; the arguments count on the first call only.
    static TestServer& server(const QStringList& extraArguments = {})
    {
        static TestServer instance(extraArguments);
        return instance;
    }

    // A new user signed in through a new AuthStore, and a new AppStore.
    void reset()
    {
        m_store.reset();
        m_auth = std::make_unique<AuthStore>();
        const QString email = nextEmail(QStringLiteral("me"));
        const AuthStore::RegisterResult result =
            awaitTask(m_auth->registerAccount(email, testPassword(), QStringLiteral("Me")));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            throw std::runtime_error("sign-up did not open a session: " + result.message().toStdString());
        const std::optional<QString> token = awaitTask(m_auth->validToken(30));
        m_me = TestUser{m_auth->userId().value(), email, token.value()};
        m_store = std::make_unique<AppStore>();
    }

    AuthStore& auth() { return *m_auth; }
    AppStore& store() { return *m_store; }
    // The signed-in user.
    const TestUser& me() const { return m_me; }

    // The id of the task of that title the store holds, if any.
    std::optional<QString> heldTaskId(const QString& title)
    {
        for (const QList<TaskItem>& list : m_store->tasks().tasksByProject()) {
            for (const TaskItem& task : list) {
                if (task.title == title)
                    return task.id;
            }
        }
        return std::nullopt;
    }

    // The store's copy of the task, if it holds one.
    static std::optional<TaskItem> heldTask(const AppStore& store, const TaskItem& task)
    {
        for (const TaskItem& held : store.tasks().tasksByProject().value(task.project_id)) {
            if (held.id == task.id)
                return held;
        }
        return std::nullopt;
    }

    // A second store of the same session, as on another device.
    std::unique_ptr<AppStore> secondStore() const { return std::make_unique<AppStore>(); }

    // Another user, signed up through the backend client.
    static TestUser newUser(const QString& stem)
    {
        const QString email = nextEmail(stem);
        const Supabase::SignUpOutcome outcome =
            awaitTask(Supabase::shared().signUp(email, testPassword(), stem, QString()));
        if (outcome.kind() != Supabase::SignUpOutcome::Kind::session)
            throw std::runtime_error("sign-up of a second user did not open a session");
        const AuthTokens& tokens = *outcome.tokens();
        return TestUser{tokens.user.value().id, email, tokens.access_token};
    }

    // --- Rows written as `who`

    // In batches, so that no one request of a large seed outlasts the client's stall limit on a
    // busy machine (a sanitized server takes over 25 s for a thousand rows there).
    template <typename Row>
    static QList<Row> insertRows(const TestUser& who, const QString& table, const QJsonArray& rows)
    {
        constexpr qsizetype batchSize = 250;
        QList<Row> stored;
        for (qsizetype start = 0; start < rows.size(); start += batchSize) {
            QJsonArray batch;
            for (qsizetype i = start; i < std::min(rows.size(), start + batchSize); ++i)
                batch.append(rows.at(i));
            stored += awaitTask(Supabase::shared().insert<Row>(table, who.token, batch));
        }
        return stored;
    }

    template <typename Row>
    static Row insertRow(const TestUser& who, const QString& table, const QJsonObject& row)
    {
        const QList<Row> stored = insertRows<Row>(who, table, QJsonArray{row});
        if (stored.size() != 1)
            throw std::runtime_error("the server did not store the row in " + table.toStdString());
        return stored.first();
    }

    // `fields` may add or override columns ("team_id", "status", "billing" ...).
    static Project insertProject(const TestUser& who, const QString& name, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("name"), name);
        return insertRow<Project>(who, QStringLiteral("projects"), fields);
    }

    static TaskItem insertTask(const TestUser& who, const QString& projectId, const QString& title,
                               QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("project_id"), projectId);
        fields.insert(QStringLiteral("title"), title);
        return insertRow<TaskItem>(who, QStringLiteral("tasks"), fields);
    }

    // An entry of `seconds` that ended at `endedAt`.
    static TimeEntry insertEntry(const TestUser& who, const TaskItem& task, const QDateTime& endedAt,
                                 qint64 seconds)
    {
        return insertRow<TimeEntry>(
            who, QStringLiteral("time_entries"),
            QJsonObject{{QStringLiteral("task_id"), task.id},
                        {QStringLiteral("project_id"), task.project_id},
                        {QStringLiteral("started_at"), isoText(endedAt.addSecs(-seconds))},
                        {QStringLiteral("ended_at"), isoText(endedAt)},
                        {QStringLiteral("duration_seconds"), seconds}});
    }

    // A team owned by `owner`; the server makes the owner its first member.
    static Team insertTeam(const TestUser& owner, const QString& name)
    {
        return insertRow<Team>(owner, QStringLiteral("teams"), QJsonObject{{QStringLiteral("name"), name}});
    }

    // Adds `member` to a team of `owner` with the role "editor" or "viewer";
    // the member accepts at once.
    static TeamMember addMember(const TestUser& owner, const QString& teamId, const TestUser& member,
                                const QString& role)
    {
        insertRow<TeamMember>(owner, QStringLiteral("team_members"),
                              QJsonObject{{QStringLiteral("team_id"), teamId},
                                          {QStringLiteral("user_id"), member.id},
                                          {QStringLiteral("email"), member.email},
                                          {QStringLiteral("role"), role}});
        const QList<TeamMember> accepted = awaitTask(Supabase::shared().update<TeamMember>(
            QStringLiteral("team_members"), member.token,
            QueryItems{{QStringLiteral("team_id"), QStringLiteral("eq.") + teamId},
                       {QStringLiteral("user_id"), QStringLiteral("eq.") + member.id}},
            QJsonObject{{QStringLiteral("accepted_at"), isoText(QDateTime::currentDateTimeUtc())}}));
        if (accepted.size() != 1)
            throw std::runtime_error("the member could not accept the invitation");
        return accepted.first();
    }

    // A timestamp as the store writes them: UTC, whole seconds, "Z".
    static QString isoText(const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODate); }

private:
    static QString nextEmail(const QString& stem)
    {
        static int counter = 0;
        return QStringLiteral("%1%2@example.com").arg(stem).arg(++counter);
    }

    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<AppStore> m_store;
    TestUser m_me;
};
