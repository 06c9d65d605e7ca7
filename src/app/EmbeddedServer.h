#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

// The backend that the application runs for itself when none is configured:
// vornelo-server from beside the application, on a free loopback port, with
// its data in the user's data folder. The server lives as long as this
// object, and never longer than the application's process.
class EmbeddedServer
{
public:
    static constexpr std::chrono::milliseconds startTimeout{15000};

    EmbeddedServer();
    ~EmbeddedServer();

    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // When neither the bundle settings nor the environment name a backend:
    // starts the server found beside `applicationDir` with its data in
    // defaultDataFile() and points this process's backend settings at it.
    // Call before anything reads the backend settings. Null when a backend is
    // configured, or when the server could not start (the reason then goes
    // to standard error and the application runs without a backend).
    static std::unique_ptr<EmbeddedServer> startWhenNoBackend(const QString& applicationDir);

    // The server program beside the application, or in the build tree's
    // layout; empty when there is none.
    static QString findProgram(const QString& applicationDir);

    // "vornelo/server.db" in the user's data folder ($XDG_DATA_HOME).
    static QString defaultDataFile();

    // Starts `program` with `dataFile` and waits for the line with its
    // address; false with errorString() when it gave none.
    bool start(const QString& program, const QString& dataFile);
    void stop();

    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& error);
    bool readAddress(const QByteArray& line);

    QProcess m_process;
    QUrl m_url;
    QString m_anonKey;
    QString m_error;
};
