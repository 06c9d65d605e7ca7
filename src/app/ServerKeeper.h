#pragma once

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>

class EmbeddedServer;

// Keeps the application's own backend running after it gave its address: a
// server that ends (it crashed or was killed) is started again on the same
// data file, port and key, so the session's token keeps working; the start
// runs with the event loop, which a quit meanwhile ends. The windows
// and the requests that wait for it follow LocalBackend: restarting while it
// starts again, running once it does, stopped with the reason when it cannot.
// A server that ends more than `restartsPerMinute` times within a minute is
// not started once more.
class ServerKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int restartsPerMinute = 3;

    // `server` runs, and outlives this keeper.
    explicit ServerKeeper(EmbeddedServer& server, QObject* parent = nullptr);
    ~ServerKeeper() override;

    // How often the server was started again.
    int restarts() const { return m_restarts; }

private:
    void ended();
    void restart();
    void restartEnded();
    // Stopped, with the reason in the interface language, and again after a change of language.
    void tellStopped(std::function<QString(const QString& lang)> problem);

    EmbeddedServer& m_server;
    std::deque<std::chrono::steady_clock::time_point> m_ends;
    std::function<QString(const QString& lang)> m_problem;
    int m_restarts = 0;
};
