#pragma once

#include "accounts/AccountsFixture.h"
#include "backend/Supabase.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "text/Loc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

// Any row as the server stored it.
struct ServerRow
{
    static constexpr const char* recordName = "ServerRow";
    QJsonValue json;
    static ServerRow fromJson(const QJsonValue& json) { return ServerRow{json}; }
};

// The world of the screen tests: two vornelo-servers, one that signs new
// accounts in at once (the process's backend, which the profile writes and
// the deletion reach through Config) and one that asks for e-mail
// confirmation first; session stores over either; and lookups of widgets by
// their accessible names. Run under scripts/with-test-session.
class ScreensFixture
{
public:
    void start()
    {
        if (!QCoro::waitFor(Keychain::set(QStringLiteral("views.test.probe"), QStringLiteral("x"))))
            throw std::runtime_error(
                "these tests need a Secret Service: run them under scripts/with-test-session");
        QCoro::waitFor(Keychain::remove(QStringLiteral("views.test.probe")));
        UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
        Loc::shared().setLang(QStringLiteral("en"));
        m_plain = std::make_unique<TestServer>(QStringList{QStringLiteral("--test-sign-in")});
        m_confirming = std::make_unique<TestServer>(
            QStringList{QStringLiteral("--confirm-email"), QStringLiteral("--test-sign-in")});
        if (!m_plain->start())
            throw std::runtime_error(m_plain->errorString().toStdString());
        if (!m_confirming->start())
            throw std::runtime_error(m_confirming->errorString().toStdString());
        m_plainClient = std::make_unique<Supabase>(addressOf(*m_plain));
        m_confirmingClient = std::make_unique<Supabase>(addressOf(*m_confirming));
        qputenv("SUPABASE_URL", m_plain->url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_plain->anonKey().toUtf8());
    }

    TestServer& plain() { return *m_plain; }
    TestServer& confirming() { return *m_confirming; }

    // A session store whose auth calls go to `server` (the plain one by default).
    std::unique_ptr<AuthStore> makeAuth(bool confirmingServer = false)
    {
        Supabase& client = confirmingServer ? *m_confirmingClient : *m_plainClient;
        return std::make_unique<AuthStore>(std::make_shared<SupabaseAuthService>(client));
    }

    // A session store whose every call fails for want of a server.
    static std::unique_ptr<AuthStore> unreachableAuth()
    {
        static Supabase nowhere(BackendAddress{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("key"),
                                               QStringLiteral("http://127.0.0.1:9")});
        return std::make_unique<AuthStore>(std::make_shared<SupabaseAuthService>(nowhere));
    }

    // An account on the server; signed in on `auth` when the server allows it at once.
    static QString signUp(AuthStore& auth, const QString& stem)
    {
        const QString email = freshEmail(stem);
        const AuthStore::RegisterResult result =
            QCoro::waitFor(auth.registerAccount(email, testPassword(), QStringLiteral("Tester")));
        if (result.kind() == AuthStore::RegisterResult::Kind::failed)
            throw std::runtime_error("sign-up failed: " + result.message().toStdString());
        return email;
    }

    // The user's row of "profiles" on the plain server.
    static QJsonObject profileRow(AuthStore& auth)
    {
        const std::optional<QString> token = QCoro::waitFor(auth.validToken(30));
        if (!token || !auth.userId())
            return {};
        return QCoro::waitFor(Supabase::shared().select<ServerRow>(
                                  QStringLiteral("profiles"), *token,
                                  {{QStringLiteral("select"), QStringLiteral("*")},
                                   {QStringLiteral("id"), QStringLiteral("eq.") + *auth.userId()}}))
            .value(0)
            .json.toObject();
    }

private:
    std::unique_ptr<TestServer> m_plain;
    std::unique_ptr<TestServer> m_confirming;
    std::unique_ptr<Supabase> m_plainClient;
    std::unique_ptr<Supabase> m_confirmingClient;
};

// The visible widget of type W under `root` whose accessible name is `name`.
template <typename W = QWidget>
W* byName(QWidget* root, const QString& name)
{
    for (W* widget : root->findChildren<W*>()) {
        if (widget->accessibleName() == name && widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// Clicks what the user would click: the widget must be there and enabled.
inline bool clickNamed(QWidget* root, const QString& name)
{
    auto* button = byName<QAbstractButton>(root, name);
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

inline QString shownText(QWidget* root, const QString& name)
{
    auto* label = byName<QLabel>(root, name);
    return label ? label->text() : QString();
}
