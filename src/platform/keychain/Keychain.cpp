#include "platform/keychain/Keychain.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QStringDecoder>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <libsecret/secret.h>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Keychain {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "com.ostrivagen.vornelo.keychain")

constexpr const char* service = "com.ostrivagen.quelmarintijdlijst";

// At the end of the program: how long the calls still asked may take, and how
// long a call the Secret Service holds may take to end once cancelled.
constexpr std::chrono::milliseconds finishPatience{2000};
constexpr std::chrono::milliseconds cancelPatience{500};
// The pause before a call the Secret Service left unanswered is made again.
constexpr std::chrono::milliseconds askAgainPause{500};

// Items are generic passwords found by their service and account attributes.
SecretSchema makeSchema()
{
    SecretSchema schema{};
    schema.name = "org.freedesktop.Secret.Generic";
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

const SecretSchema* schema()
{
    static const SecretSchema genericPassword = makeSchema();
    return &genericPassword;
}

// Takes ownership of a GError and tells whether there was one.
class Failure
{
public:
    Failure() = default;
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;
    ~Failure()
    {
        if (m_error)
            g_error_free(m_error);
    }

    GError** out() { return &m_error; }
    const GError* error() const { return m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    int code() const { return m_error->code; }
    QString message() const { return QString::fromUtf8(m_error->message); }
    // The session bus could not be reached at all.
    void markBusUnreachable() { m_busUnreachable = true; }
    // No Secret Service can be reached: no session bus, or nothing on it owns
    // or can start the service's name.
    bool noService() const
    {
        return m_busUnreachable || g_error_matches(m_error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
               g_error_matches(m_error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    }

private:
    GError* m_error = nullptr;
    bool m_busUnreachable = false;
};

// GLib before 2.76 can deadlock when two threads register GIO's types at
// once: one adds an interface to a type it is registering, the other, in a
// class initialiser, waits for that type. The keychain's thread talks D-Bus
// through GIO, and so does the window's thread (the network monitor behind
// the network information). So the types both use, and the network monitor
// itself, are made ready on the thread that starts the keychain, before the
// keychain's thread runs.
void readyGioTypes()
{
    for (const GType type : {g_dbus_connection_get_type(), g_dbus_proxy_get_type(), g_dbus_message_get_type(),
                             g_cancellable_get_type(), g_task_get_type(), secret_service_get_type(),
                             secret_collection_get_type(), secret_item_get_type(), secret_prompt_get_type()})
        g_type_class_unref(g_type_class_ref(type));
    g_type_ensure(secret_value_get_type());
    g_network_monitor_get_default();
}

// Whether the failure is that the Secret Service did not answer in time.
bool unanswered(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT);
}

// Takes the reference of a GObject.
template <typename T>
using Owned = std::unique_ptr<T, decltype(&g_object_unref)>;

// The keyring's default collection, open for the calls. When it is locked,
// the Secret Service asks the user to unlock it; a "no" holds for the rest of
// the run: no later call asks again, and each fails at once. A keyring
// unlocked by other means meanwhile is used again. Keychain thread only.
class KeyringLock
{
public:
    // Whether the calls may go ahead; else `failure` says why.
    bool open(GCancellable* cancellable, Failure& failure)
    {
        Owned<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, failure.out()),
                                     &g_object_unref);
        // It only connects to the session bus: no service is asked yet.
        if (!service) {
            if (!unanswered(failure.error()))
                failure.markBusUnreachable();
            return false;
        }
        if (m_answerPatience > 0)
            g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(service.get()), m_answerPatience);
        std::unique_ptr<gchar, decltype(&g_free)> path(
            secret_service_read_alias_dbus_path_sync(service.get(), "default", cancellable, failure.out()),
            &g_free);
        if (failure)
            return false;
        // No default collection yet: the first write makes one.
        if (!path)
            return true;
        const std::optional<bool> locked = isLocked(service.get(), path.get(), cancellable, failure);
        if (!locked)
            return false;
        if (!*locked)
            return true;
        if (m_declined) {
            declined(failure);
            return false;
        }
        const gchar* paths[] = {path.get(), nullptr};
        gchar** unlocked = nullptr;
        const gint count = secret_service_unlock_dbus_paths_sync(service.get(), paths, cancellable, &unlocked,
                                                                 failure.out());
        g_strfreev(unlocked);
        if (failure)
            return false;
        if (count > 0)
            return true;
        m_declined = true;
        qCWarning(lcKeychain)
            << "Keychain: the keyring stays locked, its unlock was declined; it is not asked "
               "again in this run";
        declined(failure);
        return false;
    }

private:
    static std::optional<bool> isLocked(SecretService* service, const gchar* path, GCancellable* cancellable,
                                        Failure& failure)
    {
        GVariant* reply = g_dbus_connection_call_sync(
            g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), g_dbus_proxy_get_name(G_DBUS_PROXY(service)),
            path, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, g_dbus_proxy_get_default_timeout(G_DBUS_PROXY(service)), cancellable,
            failure.out());
        if (!reply)
            return std::nullopt;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        const bool locked =
            g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        return locked;
    }

    static void declined(Failure& failure)
    {
        g_set_error_literal(failure.out(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED,
                            "the keyring is locked, and its unlock was declined in this run");
    }

    bool m_declined = false;
    // How long the calls to the service wait for its answer, in milliseconds:
    // the bus's own time-out (25 s) unless VORNELO_KEYCHAIN_TIMEOUT_MS sets
    // another, as the tests of a stalled keyring do.
    const int m_answerPatience = qEnvironmentVariableIntValue("VORNELO_KEYCHAIN_TIMEOUT_MS");
};

// Takes the GCancellable's reference.
using Cancellable = std::unique_ptr<GCancellable, decltype(&g_object_unref)>;

// How a write or delete ended.
enum class WriteOutcome { done, noService, failed };

// One call asked of the keychain, with whoever awaits it: a read, or a write
// or delete of an item. A write or delete of an item that is asked while an
// earlier one of the same item still waits takes its place, so the item ends
// as the last caller asked and each of them is told that outcome.
struct KeychainCall
{
    enum class Kind { get, set, remove };

    Kind kind = Kind::get;
    QString name;
    QString value;
    std::shared_ptr<QPromise<Read>> reader;
    std::vector<std::shared_ptr<QPromise<WriteOutcome>>> writers;
};

// The calls asked of the keychain's thread and not yet begun, in the order
// they were asked; shared by that thread and the callers.
class KeychainCalls
{
public:
    void add(KeychainCall call)
    {
        const std::lock_guard lock(m_mutex);
        if (call.kind != KeychainCall::Kind::get && joinWaitingWrite(call))
            return;
        m_waiting.push_back(std::move(call));
        m_changed.notify_all();
    }

    // The next call to make; none once the calls are to stop and none waits.
    std::optional<KeychainCall> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return std::nullopt;
        KeychainCall call = std::move(m_waiting.front());
        m_waiting.pop_front();
        return call;
    }

    // Waits a moment before a call is made again; false when the calls are to stop.
    bool pauseBeforeAskingAgain()
    {
        std::unique_lock lock(m_mutex);
        return !m_changed.wait_for(lock, askAgainPause, [this] { return m_stopping; });
    }

    bool stopping() const
    {
        const std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // The calls that wait are still made, each once.
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }

    void markFinished()
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    // Whether the keychain's thread finished within `patience`.
    bool waitUntilFinished(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, patience, [this] { return m_finished; });
    }

    // The items of the calls not begun.
    QStringList waitingNames() const
    {
        const std::lock_guard lock(m_mutex);
        QStringList names;
        for (const KeychainCall& call : m_waiting)
            names.append(call.name);
        return names;
    }

    GCancellable* cancellable() const { return m_cancellable.get(); }

private:
    // A waiting write or delete of the same item takes the place of `call`,
    // unless a read of that item waits after it, which must see it.
    bool joinWaitingWrite(KeychainCall& call)
    {
        for (auto waiting = m_waiting.rbegin(); waiting != m_waiting.rend(); ++waiting) {
            if (waiting->name != call.name)
                continue;
            if (waiting->kind == KeychainCall::Kind::get)
                return false;
            waiting->kind = call.kind;
            waiting->value = std::move(call.value);
            waiting->writers.insert(waiting->writers.end(), call.writers.begin(), call.writers.end());
            return true;
        }
        return false;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<KeychainCall> m_waiting;
    bool m_stopping = false;
    bool m_finished = false;
    Cancellable m_cancellable{g_cancellable_new(), &g_object_unref};
};

Read getNow(const QString& name, GCancellable* cancellable, Failure& failure)
{
    const QByteArray account = name.toUtf8();
    SecretValue* secret = secret_password_lookup_binary_sync(
        schema(), cancellable, failure.out(), "service", service, "account", account.constData(), nullptr);
    if (failure) {
        qCWarning(lcKeychain).noquote() << "Keychain get failed:" << failure.message() << "for" << name;
        return Read{std::nullopt, true};
    }
    if (!secret)
        return Read{};

    gsize length = 0;
    const gchar* data = secret_value_get(secret, &length);
    const QByteArray bytes(data, qsizetype(length));
    secret_value_unref(secret);

    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        qCWarning(lcKeychain).noquote() << "Keychain item is not UTF-8 text:" << name;
        return Read{std::nullopt, true};
    }
    return Read{std::move(text), false};
}

bool setNow(const QString& name, const QString& value, GCancellable* cancellable, Failure& failure)
{
    const QByteArray account = name.toUtf8();
    const QByteArray bytes = value.toUtf8();
    const QByteArray label = QByteArray(service) + ": " + account;
    SecretValue* secret = secret_value_new(bytes.constData(), gssize(bytes.size()), "text/plain");
    // An item with the same attributes is updated in place.
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret, cancellable, failure.out(), "service",
        service, "account", account.constData(), nullptr);
    secret_value_unref(secret);
    if (!stored) {
        qCWarning(lcKeychain).noquote() << "Keychain set failed:" << (failure ? failure.code() : 0)
                                        << (failure ? failure.message() : QString()) << "for" << name;
        return false;
    }
    return true;
}

bool removeNow(const QString& name, GCancellable* cancellable, Failure& failure)
{
    const QByteArray account = name.toUtf8();
    secret_password_clear_sync(schema(), cancellable, failure.out(), "service", service, "account",
                               account.constData(), nullptr);
    if (failure)
        qCWarning(lcKeychain).noquote() << "Keychain delete failed:" << failure.message() << "for" << name;
    return !failure;
}

// Whether a call that failed so is made again: the Secret Service did not
// answer it in time, so it may not have been carried out (or may still be),
// and the calls after it must not overtake it.
bool askAgain(const Failure& failure, KeychainCalls& calls, const QString& name)
{
    if (!failure || !unanswered(failure.error()))
        return false;
    if (!calls.pauseBeforeAskingAgain())
        return false;
    qCWarning(lcKeychain).noquote() << "Keychain call made again, the Secret Service did not answer it:"
                                    << name;
    return true;
}

// The failure of a call that could not begin: the keyring is not open.
void reportNotOpen(const KeychainCall& call, const Failure& failure)
{
    const char* what = call.kind == KeychainCall::Kind::get   ? "Keychain get failed:"
                       : call.kind == KeychainCall::Kind::set ? "Keychain set failed:"
                                                              : "Keychain delete failed:";
    qCWarning(lcKeychain).noquote() << what << failure.message() << "for" << call.name;
}

void carryOut(KeychainCall& call, KeychainCalls& calls, KeyringLock& keyring)
{
    for (;;) {
        Failure failure;
        const bool open = keyring.open(calls.cancellable(), failure);
        if (!open && askAgain(failure, calls, call.name))
            continue;
        if (!open)
            reportNotOpen(call, failure);
        if (call.kind == KeychainCall::Kind::get) {
            Read read = open ? getNow(call.name, calls.cancellable(), failure) : Read{std::nullopt, true};
            if (askAgain(failure, calls, call.name))
                continue;
            call.reader->addResult(std::move(read));
            call.reader->finish();
            return;
        }
        const bool done = open && (call.kind == KeychainCall::Kind::set
                                       ? setNow(call.name, call.value, calls.cancellable(), failure)
                                       : removeNow(call.name, calls.cancellable(), failure));
        if (askAgain(failure, calls, call.name))
            continue;
        const WriteOutcome outcome = done                  ? WriteOutcome::done
                                     : failure.noService() ? WriteOutcome::noService
                                                           : WriteOutcome::failed;
        for (const std::shared_ptr<QPromise<WriteOutcome>>& writer : call.writers) {
            writer->addResult(outcome);
            writer->finish();
        }
        return;
    }
}

// The keychain's own thread: one call at a time, in the order they were
// asked. A call that the Secret Service leaves unanswered until the bus gives
// up is made again until it answers, and the calls behind it wait for it. At
// the end of the program it makes what was asked of it, but does not wait
// long for a service that holds its answer: it then cancels the call and,
// when even that does not end it, leaves the thread to the process's end.
class KeychainThread
{
public:
    KeychainThread()
    {
        readyGioTypes();
        // Made first, the log category outlives this object, whose end may use it.
        static_cast<void>(lcKeychain());
        m_worker = std::thread([calls = m_calls] {
            KeyringLock keyring;
            while (std::optional<KeychainCall> call = calls->next())
                carryOut(*call, *calls, keyring);
            calls->markFinished();
        });
    }
    ~KeychainThread()
    {
        m_calls->stop();
        if (!m_calls->waitUntilFinished(finishPatience)) {
            g_cancellable_cancel(m_calls->cancellable());
            if (!m_calls->waitUntilFinished(cancelPatience)) {
                qCWarning(lcKeychain).noquote()
                    << "Keychain calls not made, the Secret Service does not answer:"
                    << m_calls->waitingNames().join(QStringLiteral(", "));
                m_worker.detach();
                return;
            }
        }
        m_worker.join();
    }
    KeychainThread(const KeychainThread&) = delete;
    KeychainThread& operator=(const KeychainThread&) = delete;

    void add(KeychainCall call) { m_calls->add(std::move(call)); }

private:
    // Shared with the thread, which may outlive this object.
    std::shared_ptr<KeychainCalls> m_calls = std::make_shared<KeychainCalls>();
    std::thread m_worker;
};

KeychainThread& keychainThread()
{
    static KeychainThread thread;
    return thread;
}

// A write or delete of `name`, its outcome in the future.
QFuture<WriteOutcome> queueWrite(KeychainCall::Kind kind, QString name, QString value)
{
    auto writer = std::make_shared<QPromise<WriteOutcome>>();
    QFuture<WriteOutcome> outcome = writer->future();
    writer->start();
    keychainThread().add(KeychainCall{kind, std::move(name), std::move(value), nullptr, {writer}});
    return outcome;
}

} // namespace

QCoro::Task<Read> read(QString name)
{
    auto reader = std::make_shared<QPromise<Read>>();
    const QFuture<Read> answer = reader->future();
    reader->start();
    keychainThread().add(KeychainCall{KeychainCall::Kind::get, std::move(name), QString(), reader, {}});
    co_return co_await answer;
}

QCoro::Task<std::optional<QString>> get(QString name)
{
    const Read answer = co_await read(std::move(name));
    co_return answer.text;
}

QCoro::Task<bool> set(QString name, QString value)
{
    const QFuture<WriteOutcome> written =
        queueWrite(KeychainCall::Kind::set, std::move(name), std::move(value));
    co_return co_await written == WriteOutcome::done;
}

QCoro::Task<Removal> remove(QString name)
{
    const QFuture<WriteOutcome> removal = queueWrite(KeychainCall::Kind::remove, std::move(name), QString());
    switch (co_await removal) {
    case WriteOutcome::done:
        co_return Removal::removed;
    case WriteOutcome::noService:
        co_return Removal::noService;
    case WriteOutcome::failed:
        break;
    }
    co_return Removal::failed;
}

} // namespace Keychain
