/*
 * Keeps one base layer in the window, the main view or the sign-in screen, and replaces it when
 * the session's signed-in state flips. The constructor lays down the splash first, if wanted, then
 * calls followSession once by hand so that there is a base before the first change arrives.
 * Replaced views are hidden and deleted later, and the guarded pointers in the class tell which
 * base is current.
 */
#include "shell/views/RootView.h"

#include "accounts/AuthStore.h"
#include "accounts/views/SignInScreen.h"
#include "accounts/views/SplashView.h"
#include "shell/SessionFlow.h"
#include "shell/views/MainView.h"
#include "updater/Updater.h"
#include "updater/views/UpdateNotice.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The sign-in screen offers an available update under its card: its own
// updater checks once as the screen appears.
void offerUpdates(SignInScreen& screen)
{
    auto* updater = new Updater(&screen);
    QWidget* slot = screen.updateNoticeSlot();
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new UpdateNotice(*updater));
    QObject::connect(updater, &Updater::changed, slot,
                     [slot, updater] { slot->setVisible(updater->available().has_value()); });
    updater->check();
}

} // namespace

RootView::RootView(SessionFlow& session, MainWindowActions& actions, bool showSplash, QWidget* parent)
    : QWidget(parent), m_session(session), m_actions(actions), m_layers(new QStackedLayout(this))
{
    m_layers->setStackingMode(QStackedLayout::StackAll);
    if (showSplash) {
        // The callback goes through guarded pointers, so it does nothing once the view or its
        // splash is gone.
        QPointer<RootView> self(this);
        m_splash = new SplashView([self] {
            if (!self || !self->m_splash)
                return;
            self->m_splash->hide();
            self->m_splash->deleteLater();
            emit self->splashDone();
        });
        m_splash->setAccessibleName(QStringLiteral("Splash"));
        m_layers->addWidget(m_splash);
    }
    connect(&session.auth(), &AuthStore::isSignedInChanged, this, &RootView::followSession);
    followSession();
}

void RootView::followSession()
{
    const bool signedIn = m_session.auth().isSignedIn();
    // Stops when the base already fits. The second half lets the first call through: signed out
    // with no main view compares false == false, yet no sign-in screen exists.
    if (signedIn == (m_main != nullptr) && (m_main || m_signIn))
        return;
    QWidget* previous = signedIn ? static_cast<QWidget*>(m_signIn) : static_cast<QWidget*>(m_main);
    m_signIn = nullptr;
    m_main = nullptr;
    QWidget* base = nullptr;
    if (signedIn) {
        m_main = new MainView(m_session, m_actions);
        base = m_main;
    } else {
        m_signIn = new SignInScreen(m_session.auth(), m_session.store());
        offerUpdates(*m_signIn);
        base = m_signIn;
    }
    m_layers->addWidget(base);
    // With StackAll the layers all show and the current one lies on top, so a base added during
    // the splash must not become current.
    if (m_splash) {
        m_splash->raise();
        m_layers->setCurrentWidget(m_splash);
    } else {
        m_layers->setCurrentWidget(base);
    }
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    // Sent last, when mainView() already returns the new view. If the user is signed in at
    // construction, this fires before a caller can connect.
    if (m_main)
        emit mainViewCreated(m_main);
}

#include "moc_RootView.cpp"
