#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

// One running application per user. The first process takes a well-known
// name on the user's session bus; a later launch asks that process to bring
// its main window forward ("reopen") and leaves.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vornelo.Instance")

public:
    static constexpr auto defaultServiceName = "app.vornelo.Vornelo";
    static constexpr auto objectPath = "/app/vornelo/Instance";
    static constexpr auto interfaceName = "app.vornelo.Instance";
    static constexpr int answerTimeoutMs = 5000;

    enum class Claim {
        // This process is the one: it holds the name until it is destroyed.
        first,
        // Another process holds the name and was asked to reopen.
        handedOver,
        // Another process holds the name but did not take the request (errorString()).
        notAnswered,
        // There is no session bus: nothing can be enforced.
        noBus,
    };

    explicit SingleInstance(QDBusConnection connection = QDBusConnection::sessionBus(),
                            QString serviceName = QLatin1StringView(defaultServiceName),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    QString errorString() const { return m_error; }

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void reopen();

signals:
    // A later launch asked for the main window.
    void reopenRequested();

private:
    // Whether the holder that did not answer `reply` has given up the name.
    bool holderLeft(const QDBusMessage& reply) const;

    QDBusConnection m_connection;
    QString m_serviceName;
    QString m_error;
    bool m_registeredObject = false;
    bool m_ownsName = false;
};
