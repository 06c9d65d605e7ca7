#pragma once

#include "accounts/AIConsentRecord.h"
#include "accounts/ProfileOnboarding.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The answer to the consent question.
enum class AIConsentChoice { allow, notNow };

// An AI call made while the user has not allowed AI; nothing was sent.
class AIConsentError : public std::exception
{
public:
    // The consent text "aiConsentOffBody" in the interface language.
    QString description() const;
    const char* what() const noexcept override;

    bool operator==(const AIConsentError&) const { return true; }

private:
    mutable QByteArray m_what;
};

class AIConsentFlight;

// Whether the signed-in user allows the application to send recordings, text
// and files to AI services: the gate in front of every AI feature.
//
// The decision is kept per user in a local record (AIConsentRecord), the
// working copy that also serves offline, and as the key "ai_consent_at" of
// the onboarding object of the user's profile, which carries it to the
// user's other machines. Grants and withdrawals are written here first and
// then sent to the backend by syncs that run one after the other; a decline
// stays on this machine. A grant that reached the backend is checked against
// it again at every load, so a withdrawal made on another machine stops AI
// here too.
//
// Main thread only; every assignment of `state` emits stateChanged().
class AIConsentStore : public QObject
{
    Q_OBJECT

public:
    using CurrentUser = std::function<std::optional<QString>()>;
    // Asks the question over the window of `asker` (see ensure()).
    using Presenter = std::function<QCoro::Task<AIConsentChoice>(QPointer<QObject> asker)>;

    // `currentUser` gives the id of the user signed in now.
    AIConsentStore(ProfileOnboarding profile, CurrentUser currentUser = signedInUser,
                   Presenter presenter = {}, QObject* parent = nullptr);

    // The application's store, on the profile of the live session; its
    // presenter is the consent sheet once the views install it.
    static AIConsentStore& shared();
    // The user of AuthStore::current(); none without a session.
    static std::optional<QString> signedInUser();

    AIConsentState state() const { return m_state; }
    // The user the store is bound to.
    const std::optional<QString>& uid() const { return m_uid; }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

    // Whether AI may be used now without asking: granted, and bound to the
    // user signed in now.
    bool isGranted() const;
    // Whether AI may be used now, asking the user when needed. Concurrent
    // callers share one question. Never fails. `asker` is what asks: the
    // widget whose action needs AI, or an object a widget owns; the question
    // opens over that widget's window. Without one it stands alone.
    QCoro::Task<bool> ensure(QObject* asker);
    // Binds the store to the user (none: unbinds it) and brings the user's
    // decision up to date from the local record and the backend.
    QCoro::Task<void> load(std::optional<QString> uid);
    // Records "Not now" for the user; nothing is sent.
    void decline(const QString& uid);
    // Withdraws the signed-in user's consent here and on the backend.
    QCoro::Task<void> withdraw();
    // Deletes the user's local record and unbinds the store from that user.
    void forget(const QString& uid);

signals:
    void stateChanged();

private:
    struct Loading
    {
        QString uid;
        std::shared_ptr<AIConsentFlight> flight;
    };

    void setState(AIConsentState state);
    void stateForUser(const QString& uid, AIConsentState state);
    bool isBoundTo(const QString& uid) const { return m_uid == uid; }
    void userForgotten(const QString& uid);

    QCoro::Task<void> ask(std::shared_ptr<AIConsentFlight> flight, QString uid, QPointer<QObject> asker);
    QCoro::Task<void> runLoad(std::shared_ptr<AIConsentFlight> flight, QString uid);
    QCoro::Task<void> reload(QString uid);
    QCoro::Task<void> confirmGrant(QString uid, AIConsentRecord grant);
    void scheduleSync(const QString& uid);
    QCoro::Task<void> runSync(std::shared_ptr<AIConsentFlight> previous,
                              std::shared_ptr<AIConsentFlight> flight, QString uid);
    QCoro::Task<void> sync(QString uid);
    void markSynced(const QString& uid, AIConsentRecord record);

    ProfileOnboarding m_profile;
    CurrentUser m_currentUser;
    Presenter m_presenter;
    AIConsentState m_state = AIConsentState::unknown;
    std::optional<QString> m_uid;
    std::optional<Loading> m_loading;
    std::shared_ptr<AIConsentFlight> m_asking;
    std::shared_ptr<AIConsentFlight> m_pendingSync;
};
