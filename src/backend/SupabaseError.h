#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

// The backend client's own error: a failed answer, or one of the few
// conditions the client's callers report in its name.
class SupabaseError : public std::exception
{
public:
    enum class Kind {
        httpStatus, // an answer outside 200-299, or no HTTP answer at all (status 0)
        decoding,
        noAuth,
        invalidURL,
    };

    // `body` is the answer's text, kept whole: callers read the database
    // error code from it (Supabase::errorCode).
    static SupabaseError httpStatus(qint64 status, QString body);
    static SupabaseError decoding(QString detail);
    static SupabaseError noAuth();
    static SupabaseError invalidURL();

    Kind kind() const { return m_kind; }
    // For httpStatus.
    qint64 status() const { return m_status; }
    const QString& body() const { return m_text; }
    // For decoding.
    const QString& detail() const { return m_text; }

    // The text shown to the user: "HTTP 404: ...", "Decode: ...",
    // "Not signed in.", "Invalid URL". A body that is the backend's JSON error
    // object reads as its words: "HTTP 403: new row violates ... (42501)".
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    SupabaseError(Kind kind, qint64 status, QString text);

    Kind m_kind;
    qint64 m_status = 0;
    QString m_text;
    QByteArray m_what;
};

// A request that got no answer: no connection, a time-out, a connection
// lost half-way. Carries the network layer's own code and text.
class TransferError : public std::exception
{
public:
    TransferError(QNetworkReply::NetworkError code, QString text);

    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const { return m_text; }

    // Whether the server could not be reached at all, or the connection to it
    // broke: no network or no route to the host (Qt's unknown network error),
    // an unknown host, a refused or lost connection, a proxy that cannot be
    // reached. A time-out is not among them: the request may have arrived.
    static bool meansUnreachable(QNetworkReply::NetworkError code);
    // Whether the request surely never reached the server: the connection
    // was refused or the host (or its proxy) could not be found. After any
    // other transfer error a write may have been carried out.
    static bool meansNotSent(QNetworkReply::NetworkError code);
    // Whether `error` says that no answer came to a request that may have
    // been carried out: a transfer error after which it may have arrived, or
    // something that was no HTTP answer (status 0).
    static bool mayHaveArrived(const std::exception_ptr& error);
    // Whether `error` is a transfer error of a request that never reached the server.
    static bool notSent(const std::exception_ptr& error);
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
    QByteArray m_what;
};
