/*
 * Numbers the passes of requests and keeps, per row id, the latest change noted while some pass is
 * out. open() hands out a pass that holds the shared state weakly, so its destructor closes it
 * only while that state lives. Closing drops the marks that no remaining pass can need.
 */
#include "store/RowDoor.h"

#include <utility>

struct RowDoor::State
{
    struct Mark
    {
        quint64 lastOpened = 0; // when it was made
        bool deleted = false;
    };

    quint64 opened = 0;
    // The passes out by number, each with how many hold it.
    QMap<quint64, int> out;
    QHash<QString, Mark> marks;

    void close(quint64 number)
    {
        const auto found = out.find(number);
        if (found != out.end() && --*found == 0)
            out.erase(found);
        if (out.isEmpty()) {
            marks.clear();
            return;
        }
        const quint64 oldest = out.firstKey();
        // With passes 3 and 5 out, a mark made at 2 goes: both opened after it.
        marks.removeIf([oldest](QHash<QString, Mark>::iterator mark) { return mark->lastOpened < oldest; });
    }
};

RowDoor::Pass::Pass(std::weak_ptr<State> state, quint64 number) : m_state(std::move(state)), m_number(number)
{}

// The moved-from pass is left with an empty pointer, so its destructor closes nothing and the
// number is counted down once.
RowDoor::Pass::Pass(Pass&& other) noexcept
    : m_state(std::exchange(other.m_state, {})), m_number(std::exchange(other.m_number, 0))
{}

RowDoor::Pass::~Pass()
{
    if (const std::shared_ptr<State> state = m_state.lock())
        state->close(m_number);
}

RowDoor::RowDoor() : m_state(std::make_shared<State>()) {}

RowDoor::Pass RowDoor::open()
{
    const quint64 number = ++m_state->opened;
    ++m_state->out[number];
    return Pass(m_state, number);
}

void RowDoor::noteWritten(const QString& id)
{
    note(id, false);
}

void RowDoor::noteDeleted(const QString& id)
{
    note(id, true);
}

void RowDoor::note(const QString& id, bool deleted)
{
    if (!m_state->out.isEmpty())
        m_state->marks.insert(id, State::Mark{m_state->opened, deleted});
}

bool RowDoor::isDeleted(const QString& id) const
{
    if (m_state->marks.isEmpty())
        return false;
    const auto found = m_state->marks.constFind(id);
    return found != m_state->marks.cend() && found->deleted;
}

QHash<QString, bool> RowDoor::changesSince(const Pass& pass) const
{
    QHash<QString, bool> since;
    for (auto mark = m_state->marks.cbegin(); mark != m_state->marks.cend(); ++mark) {
        // Equality counts: a mark made at 4 came after pass 4 opened and before pass 5.
        if (mark->lastOpened >= pass.m_number)
            since.insert(mark.key(), mark->deleted);
    }
    return since;
}
