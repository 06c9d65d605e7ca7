#include "shell/ResultHighlight.h"

#include <algorithm>

void ResultHighlight::up()
{
    m_row = std::max(0, m_row - 1);
}

void ResultHighlight::down(int count)
{
    m_row = std::min(m_row + 1, count - 1);
}

std::optional<int> ResultHighlight::chosen(int count) const
{
    if (m_row >= 0 && m_row < count)
        return m_row;
    return std::nullopt;
}

std::optional<int> ResultHighlight::submitted(int count) const
{
    if (const std::optional<int> row = chosen(count))
        return row;
    if (count > 0)
        return 0;
    return std::nullopt;
}
