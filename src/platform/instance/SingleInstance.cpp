#include "platform/instance/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(QDBusConnection connection, QString serviceName, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_serviceName(std::move(serviceName))
{}

SingleInstance::~SingleInstance()
{
    if (m_ownsName)
        m_connection.unregisterService(m_serviceName);
    if (m_registeredObject)
        m_connection.unregisterObject(QLatin1StringView(objectPath));
}

bool SingleInstance::holderLeft(const QDBusMessage& reply) const
{
    if (reply.errorName() == QDBusError::errorString(QDBusError::ServiceUnknown))
        return true;
    // It ended without answering: the name is free again.
    const bool unanswered = reply.errorName() == QDBusError::errorString(QDBusError::NoReply) ||
                            reply.errorName() == QDBusError::errorString(QDBusError::Disconnected);
    return unanswered && m_connection.interface() &&
           !m_connection.interface()->isServiceRegistered(m_serviceName).value();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_connection.isConnected())
        return Claim::noBus;
    if (m_ownsName)
        return Claim::first;
    // The object answers before the name is taken, so that a launch that
    // finds the name can always reach it.
    if (!m_registeredObject)
        m_registeredObject = m_connection.registerObject(QLatin1StringView(objectPath), this,
                                                         QDBusConnection::ExportScriptableSlots);

    // The holder may quit between the two steps, or while it is asked; then the name is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_connection.registerService(m_serviceName)) {
            m_ownsName = true;
            return Claim::first;
        }
        const QDBusMessage request = QDBusMessage::createMethodCall(
            m_serviceName, QLatin1StringView(objectPath), QLatin1StringView(interfaceName), u"reopen"_s);
        // Events keep flowing while waiting, so a holder in this process can answer too.
        const QDBusMessage reply = m_connection.call(request, QDBus::BlockWithGui, answerTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Claim::handedOver;
        m_error = reply.errorMessage();
        if (!holderLeft(reply))
            break;
    }
    return Claim::notAnswered;
}

void SingleInstance::reopen()
{
    emit reopenRequested();
}

#include "moc_SingleInstance.cpp"
