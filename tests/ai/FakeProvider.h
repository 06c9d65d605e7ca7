#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// A stand-in for the model providers on a loopback port. It speaks their
// wire formats: Anthropic Messages ("/v1/messages", key in "x-api-key"),
// OpenAI chat completions ("/v1/chat/completions", bearer key) and Gemini
// generateContent ("/v1beta/models/<model>:generateContent", key in
// "x-goog-api-key"). A request with a wrong key gets the provider's own
// refusal; otherwise the next queued answer, or a success with `answerText`.
class FakeProvider : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;

        QJsonObject json() const;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Never answer: the client has to give up.
        bool hang = false;
        // Close the connection half-way: the head announces twice the body sent.
        bool cut = false;
    };

    FakeProvider();
    ~FakeProvider() override;

    // "http://127.0.0.1:<port>"
    QString url() const;

    QString anthropicKey = QStringLiteral("sk-ant-test");
    QString openAIKey = QStringLiteral("sk-openai-test");
    QString geminiKey = QStringLiteral("gemini-test-key");
    // The text of a default success.
    QString answerText = QStringLiteral("Hello from the model");
    // How long every answer waits before it goes out: a slow model.
    int answerDelayMs = 0;

    void queue(Answer answer) { m_queued.append(std::move(answer)); }
    const QList<Request>& requests() const { return m_requests; }
    void reset();

    // Success bodies with one text in each format.
    static QByteArray messagesAnswer(const QString& text,
                                     const QString& stopReason = QStringLiteral("end_turn"));
    static QByteArray chatAnswer(const QString& text, const QString& finishReason = QStringLiteral("stop"));
    static QByteArray generateAnswer(const QString& text,
                                     const QString& finishReason = QStringLiteral("STOP"));

private:
    void serve(QTcpSocket* socket);
    Answer answerFor(const Request& request);
    static void send(QTcpSocket* socket, const Answer& answer);

    QTcpServer m_server;
    QList<Answer> m_queued;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_pending;
};
