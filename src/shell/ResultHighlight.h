#pragma once

#include <optional>

// The highlighted row of a finder's result list: a plain position that the
// arrow keys move and that stays where it is when the list changes, so it
// may lie outside a shorter list (no row is highlighted then).
class ResultHighlight
{
public:
    int row() const { return m_row; }
    void reset() { m_row = 0; }

    // Up stops at the first row; down stops at the last, or at -1 in an
    // empty list.
    void up();
    void down(int count);

    // The highlighted row when it lies in a list of `count` rows.
    std::optional<int> chosen(int count) const;
    // What Return in the query field runs: the highlighted row, else the
    // first when there is one.
    std::optional<int> submitted(int count) const;

private:
    int m_row = 0;
};
