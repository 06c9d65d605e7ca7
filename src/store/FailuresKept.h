#pragma once

#include <QPointer>

class AppStore;

// While it lives, a success takes no failure out of the error banner
// (AppStore::clearFailureOf): a batch of writes keeps the failure of one of
// them when a later one succeeds. It lives in the frame of the batch and
// holds the store weakly.
class FailuresKept
{
public:
    explicit FailuresKept(AppStore& store);
    ~FailuresKept();
    FailuresKept(const FailuresKept&) = delete;
    FailuresKept& operator=(const FailuresKept&) = delete;

private:
    QPointer<AppStore> m_store;
};
