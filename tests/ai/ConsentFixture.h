#pragma once

#include "ai/AIConsentStore.h"
#include "support/Await.h"

#include <QCoro/QCoroSignal>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <memory>

// Opens once for everything waiting on it.
class Gate : public QObject
{
    Q_OBJECT

public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        emit opened();
    }
    void close() { m_open = false; }

    QCoro::Task<void> pass()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }

signals:
    void opened();

private:
    bool m_open = true;
};

// The profiles' onboarding objects of the backend, in memory: readable
// unless offline, writable unless writes are made to fail.
struct FakeProfiles
{
    QMap<QString, ProfileOnboarding::Object> objects;
    bool online = true;
    bool writesSucceed = true;
    int reads = 0;
    int writes = 0;
    Gate readGate;

    ProfileOnboarding onboarding()
    {
        ProfileOnboarding made;
        made.read = [this](QString uid) -> QCoro::Task<std::optional<ProfileOnboarding::Object>> {
            ++reads;
            co_await readGate.pass();
            if (!online)
                co_return std::nullopt;
            co_return objects.value(uid);
        };
        made.write = [this](QString uid, ProfileOnboarding::Object object) -> QCoro::Task<bool> {
            ++writes;
            if (!online || !writesSucceed)
                co_return false;
            objects.insert(uid, object);
            co_return true;
        };
        return made;
    }

    std::optional<QString> consentAt(const QString& uid) const
    {
        const JSONValue value = objects.value(uid).value(QStringLiteral("ai_consent_at"));
        return value.string() ? std::optional<QString>(*value.string()) : std::nullopt;
    }
};

// Answers the consent question as the test says, counting the questions.
struct FakeQuestion
{
    AIConsentChoice choice = AIConsentChoice::allow;
    int asked = 0;
    // What asked the last question.
    QPointer<QObject> asker;
    Gate gate;

    AIConsentStore::Presenter presenter()
    {
        return [this](QPointer<QObject> askedBy) -> QCoro::Task<AIConsentChoice> {
            ++asked;
            asker = askedBy;
            co_await gate.pass();
            co_return choice;
        };
    }
};

// A consent store over `profiles` in which `uid` allowed AI, loaded.
inline std::unique_ptr<AIConsentStore> grantedConsentStore(FakeProfiles& profiles, FakeQuestion& question,
                                                           const QString& uid)
{
    profiles.objects.insert(
        uid, {{QStringLiteral("ai_consent_at"), JSONValue(QStringLiteral("2026-12-01T09:00:00.000Z"))}});
    auto store = std::make_unique<AIConsentStore>(profiles.onboarding(), AIConsentStore::signedInUser,
                                                  question.presenter());
    awaitTask(store->load(uid));
    return store;
}
