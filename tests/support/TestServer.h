#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Starts vornelo-server (the path in the VORNELO_SERVER environment variable)
// on a free loopback port with a fresh database in a temporary folder, and
// stops it when destroyed. The server's log goes to the test's stderr.
class TestServer
{
public:
    explicit TestServer(QStringList extraArguments = {});
    ~TestServer();

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Starts the server and waits for its start-up line; false with
    // errorString() set when it could not be started.
    bool start();
    void stop();

    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    QString dataFile() const;
    QString folder() const { return m_folder.path(); }
    QString errorString() const { return m_error; }

private:
    QStringList m_extraArguments;
    QTemporaryDir m_folder;
    QProcess m_process;
    QUrl m_url;
    QString m_anonKey;
    QString m_error;
};
