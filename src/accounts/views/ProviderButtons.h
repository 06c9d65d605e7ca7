#pragma once

#include <QAbstractButton>
#include <QPointer>

class AuthStore;

// A full-width button that starts the browser sign-in with an outside
// identity provider through the session store. Disabled while the store is
// busy. A failed sign-in reports the store's message through failed(); a
// cancelled one reports nothing.
class ProviderButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Provider { google, apple };

    ProviderButton(Provider provider, AuthStore& auth, QWidget* parent = nullptr);

    Provider provider() const { return m_provider; }
    QSize sizeHint() const override;

    static constexpr int height = 44;
    static constexpr qreal cornerRadius = 8;

signals:
    void failed(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();

    Provider m_provider;
    QPointer<AuthStore> m_auth;
};

// "Continue with Google".
class GoogleAuthButton : public ProviderButton
{
    Q_OBJECT

public:
    explicit GoogleAuthButton(AuthStore& auth, QWidget* parent = nullptr)
        : ProviderButton(Provider::google, auth, parent)
    {}
};

// "Continue with Apple"; the same look and action on the sign-in card and in the sign-up wizard.
class AppleAuthButton : public ProviderButton
{
    Q_OBJECT

public:
    AppleAuthButton(AuthStore& auth, bool isSignUp, QWidget* parent = nullptr)
        : ProviderButton(Provider::apple, auth, parent), m_isSignUp(isSignUp)
    {}

    bool isSignUp() const { return m_isSignUp; }

private:
    bool m_isSignUp;
};
