#include "platform/keychain/Keychain.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QStringDecoder>
#include <QThreadPool>

#include <atomic>
#include <libsecret/secret.h>
#include <memory>
#include <utility>

namespace Keychain {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "com.ostrivagen.vornelo.keychain")

constexpr const char* service = "com.ostrivagen.quelmarintijdlijst";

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

private:
    GError* m_error = nullptr;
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

// The keychain's own thread: one call at a time, in the order they were
// made. A call that the Secret Service leaves unanswered until the bus gives
// up fails, and so do the calls that waited behind it then, at once, rather
// than each waiting as long again; calls made after that ask the service
// anew. At the end of the program it finishes what was asked of it; a call
// that still waits then (for a prompt nobody answers) is cancelled.
class KeychainThread
{
public:
    KeychainThread()
    {
        readyGioTypes();
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
    }
    ~KeychainThread()
    {
        if (!m_pool.waitForDone(3000)) {
            g_cancellable_cancel(m_cancellable);
            m_pool.waitForDone();
        }
        g_object_unref(m_cancellable);
    }
    KeychainThread(const KeychainThread&) = delete;
    KeychainThread& operator=(const KeychainThread&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }

    // Runs `call` there; its result comes through the future. `call` takes
    // a Failure to fill in, and `failed` is its result when the call is not
    // made because an earlier one went unanswered.
    template <typename T, typename Call>
    QFuture<T> run(Call call, T failed)
    {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        const quint64 turn = ++m_lastTurn;
        m_pool.start([this, turn, promise, call = std::move(call), failed = std::move(failed)]() mutable {
            if (turn <= m_unansweredUpTo) {
                qCWarning(lcKeychain)
                    << "Keychain call not made: the Secret Service did not answer an earlier one";
                promise->addResult(std::move(failed));
            } else {
                Failure failure;
                promise->addResult(call(failure));
                if (failure && unanswered(failure.error()))
                    m_unansweredUpTo = m_lastTurn.load();
            }
            promise->finish();
        });
        return future;
    }

private:
    QThreadPool m_pool;
    GCancellable* m_cancellable = g_cancellable_new();
    // Calls are numbered as they are made; those up to this one are not made.
    std::atomic<quint64> m_lastTurn = 0;
    std::atomic<quint64> m_unansweredUpTo = 0;
};

KeychainThread& keychainThread()
{
    static KeychainThread thread;
    return thread;
}

std::optional<QString> getNow(const QString& name, Failure& failure)
{
    const QByteArray account = name.toUtf8();
    SecretValue* secret =
        secret_password_lookup_binary_sync(schema(), keychainThread().cancellable(), failure.out(), "service",
                                           service, "account", account.constData(), nullptr);
    if (failure) {
        qCWarning(lcKeychain).noquote() << "Keychain get failed:" << failure.message() << "for" << name;
        return std::nullopt;
    }
    if (!secret)
        return std::nullopt;

    gsize length = 0;
    const gchar* data = secret_value_get(secret, &length);
    const QByteArray bytes(data, qsizetype(length));
    secret_value_unref(secret);

    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        qCWarning(lcKeychain).noquote() << "Keychain item is not UTF-8 text:" << name;
        return std::nullopt;
    }
    return text;
}

bool setNow(const QString& name, const QString& value, Failure& failure)
{
    const QByteArray account = name.toUtf8();
    const QByteArray bytes = value.toUtf8();
    const QByteArray label = QByteArray(service) + ": " + account;
    SecretValue* secret = secret_value_new(bytes.constData(), gssize(bytes.size()), "text/plain");
    // An item with the same attributes is updated in place.
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret, keychainThread().cancellable(),
        failure.out(), "service", service, "account", account.constData(), nullptr);
    secret_value_unref(secret);
    if (!stored) {
        qCWarning(lcKeychain).noquote() << "Keychain set failed:" << (failure ? failure.code() : 0)
                                        << (failure ? failure.message() : QString()) << "for" << name;
        return false;
    }
    return true;
}

bool removeNow(const QString& name, Failure& failure)
{
    const QByteArray account = name.toUtf8();
    secret_password_clear_sync(schema(), keychainThread().cancellable(), failure.out(), "service", service,
                               "account", account.constData(), nullptr);
    if (failure)
        qCWarning(lcKeychain).noquote() << "Keychain delete failed:" << failure.message() << "for" << name;
    return !failure;
}

} // namespace

QCoro::Task<std::optional<QString>> get(QString name)
{
    const QFuture<std::optional<QString>> read = keychainThread().run<std::optional<QString>>(
        [name](Failure& failure) { return getNow(name, failure); }, std::nullopt);
    co_return co_await read;
}

QCoro::Task<bool> set(QString name, QString value)
{
    const QFuture<bool> written = keychainThread().run<bool>(
        [name, value](Failure& failure) { return setNow(name, value, failure); }, false);
    co_return co_await written;
}

QCoro::Task<void> remove(QString name)
{
    const QFuture<bool> removed =
        keychainThread().run<bool>([name](Failure& failure) { return removeNow(name, failure); }, false);
    co_await removed;
}

} // namespace Keychain
