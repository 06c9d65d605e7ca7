#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The gateway's own error: the local `claude` tool is missing, cannot start,
// fails or gives an answer that cannot be read.
class ClaudeBridgeError : public std::exception
{
public:
    enum class Kind { binaryMissing, launchFailed, nonZeroExit, malformedJSON, emptyOutput, outputTooLarge };

    // No executable file at `path`.
    static ClaudeBridgeError binaryMissing(QString path);
    // The tool could not be started; `message` is the system's reason.
    static ClaudeBridgeError launchFailed(QString message);
    // The tool ended with a status other than 0, reported an error, ran past
    // its time limit (124) or left no result.
    static ClaudeBridgeError nonZeroExit(qint32 status, QString detail);
    // No intent object could be read from `raw`, the answer of `service`.
    static ClaudeBridgeError malformedJSON(QString raw, QString detail,
                                           QString service = QStringLiteral("Claude"));
    // The tool or the model answered with nothing.
    static ClaudeBridgeError emptyOutput();
    // The tool wrote more than `limitBytes` and was stopped.
    static ClaudeBridgeError outputTooLarge(qint64 limitBytes);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_text; }
    const QString& message() const { return m_text; }
    qint32 status() const { return m_status; }
    const QString& detail() const { return m_detail; }
    const QString& raw() const { return m_text; }
    const QString& service() const { return m_service; }

    // The message shown to the user.
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ClaudeBridgeError(Kind kind, QString text, qint32 status, QString detail, QString service = {});

    Kind m_kind;
    QString m_text;
    qint32 m_status = 0;
    QString m_detail;
    QString m_service;
    QByteArray m_what;
};
