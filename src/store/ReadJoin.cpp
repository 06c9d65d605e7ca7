/*
 * Counts successful reads down to zero or takes the first failure, storing its error and stop flag
 * before settled() goes out.
 */
#include "store/ReadJoin.h"

ReadJoin::ReadJoin(int reads) : m_open(reads) {}

void ReadJoin::succeeded()
{
    if (--m_open == 0)
        settle();
}

void ReadJoin::failed(std::exception_ptr error)
{
    if (m_settled)
        return;
    m_error = std::move(error);
    *m_stop = true;
    settle();
}

void ReadJoin::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    emit settled();
}

#include "moc_ReadJoin.cpp"
