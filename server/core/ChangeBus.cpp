#include "ChangeBus.h"

void ChangeBus::follow(const QString& table)
{
    const QMutexLocker lock(&m_mutex);
    ++m_followers[table];
}

void ChangeBus::unfollow(const QString& table)
{
    const QMutexLocker lock(&m_mutex);
    const auto followers = m_followers.find(table);
    if (followers != m_followers.end() && --*followers <= 0) {
        m_followers.erase(followers);
    }
}

bool ChangeBus::follows(const QString& table) const
{
    const QMutexLocker lock(&m_mutex);
    return m_followers.contains(table);
}

#include "moc_ChangeBus.cpp"
