#pragma once

#include "accounts/views/SignInScreen.h"
#include "accounts/views/SplashView.h"
#include "shell/views/MainView.h"

#include <QPointer>
#include <QWidget>

class MainWindowActions;
class QStackedLayout;
class SessionFlow;

// The main window's root: the main view while someone is signed in, else
// the sign-in screen, switched the moment the session changes, with the
// animated splash over it until the splash is done. The splash plays once
// per window, not again when the content is rebuilt for another language.
class RootView : public QWidget
{
    Q_OBJECT

public:
    RootView(SessionFlow& session, MainWindowActions& actions, bool showSplash = true,
             QWidget* parent = nullptr);

    SplashView* splash() const { return m_splash; }
    // The sign-in screen while nobody is signed in.
    SignInScreen* signInScreen() const { return m_signIn; }
    // The main view while someone is signed in.
    MainView* mainView() const { return m_main; }

signals:
    void splashDone();
    void mainViewCreated(MainView* view);

private:
    void followSession();

    SessionFlow& m_session;
    MainWindowActions& m_actions;
    QStackedLayout* m_layers;
    QPointer<SplashView> m_splash;
    QPointer<SignInScreen> m_signIn;
    QPointer<MainView> m_main;
};
