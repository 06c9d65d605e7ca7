/*
 * Carries the outcome of one token refresh to its waiters, whether they come before or after it
 * ends.
 */
#include "accounts/TokenRefreshJob.h"

#include "waits/SignalWait.h"

void TokenRefreshJob::finish(std::optional<QString> result)
{
    if (m_finished)
        return;
    m_finished = true;
    // Stored before the signal, because a waiter it resumes reads result().
    m_result = std::move(result);
    emit finished();
}

QCoro::Task<std::optional<QString>> TokenRefreshJob::resultOf(std::shared_ptr<TokenRefreshJob> job)
{
    SignalWait finished(job.get(), &TokenRefreshJob::finished);
    if (!job->isFinished())
        co_await finished.next();
    co_return job->result();
}

#include "moc_TokenRefreshJob.cpp"
