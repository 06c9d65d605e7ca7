/*
 * Looks statements up by their SQL text and drops the least recently used one when full.
 */
#include "StatementCache.h"

StatementCache::Lease StatementCache::statement(const QString& sql)
{
    const auto found = m_index.find(sql);
    if (found != m_index.end()) {
        // Splicing moves the node without invalidating its iterator, so the index entry stays
        // right.
        m_entries.splice(m_entries.begin(), m_entries, *found);
        return Lease(*m_entries.front().statement);
    }
    auto statement = std::make_unique<Statement>(m_db.prepare(sql));
    if (qsizetype(m_entries.size()) >= m_capacity) {
        m_index.remove(m_entries.back().sql);
        m_entries.pop_back();
    }
    m_entries.push_front({sql, std::move(statement)});
    m_index.insert(sql, m_entries.begin());
    return Lease(*m_entries.front().statement);
}
