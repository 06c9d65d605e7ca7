#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The one token refresh that is running, as a result that any number of
// callers can wait for: each gets the same new access token, or none.
class TokenRefreshJob : public QObject
{
    Q_OBJECT

public:
    bool isFinished() const { return m_finished; }
    const std::optional<QString>& result() const { return m_result; }

    // Hands the result to every waiter; only the first call counts.
    void finish(std::optional<QString> result);

    // Waits for the job's result; the job stays alive while anyone waits.
    static QCoro::Task<std::optional<QString>> resultOf(std::shared_ptr<TokenRefreshJob> job);

signals:
    void finished();

private:
    bool m_finished = false;
    std::optional<QString> m_result;
};
