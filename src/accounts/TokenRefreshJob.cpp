#include "accounts/TokenRefreshJob.h"

#include <QCoro/QCoroSignal>

void TokenRefreshJob::finish(std::optional<QString> result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_result = std::move(result);
    emit finished();
}

QCoro::Task<std::optional<QString>> TokenRefreshJob::resultOf(std::shared_ptr<TokenRefreshJob> job)
{
    if (!job->isFinished())
        co_await qCoro(job.get(), &TokenRefreshJob::finished);
    co_return job->result();
}

#include "moc_TokenRefreshJob.cpp"
