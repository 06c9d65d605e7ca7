/*
 * Counts holders in the store, so they may overlap.
 */
#include "store/FailuresKept.h"

#include "store/AppStore.h"

FailuresKept::FailuresKept(AppStore& store) : m_store(&store)
{
    ++store.m_failuresKept;
}

FailuresKept::~FailuresKept()
{
    // Null once the store is destroyed.
    if (m_store)
        --m_store->m_failuresKept;
}
