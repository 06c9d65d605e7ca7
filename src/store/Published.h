#pragma once

#include <utility>

// A value its owner publishes. Every assignment, also of an equal value, and
// every `modify` end with the owner's announcement: its `<value>Changed()`
// signal, or a member function that does what the assignment entails and
// then emits that signal. The owner keeps the value private and offers a
// getter, so only the owner changes it.
template <typename Owner, typename T>
class Published
{
public:
    using Announcement = void (Owner::*)();

    Published(Owner* owner, Announcement announce, T initial = T{})
        : m_owner(owner), m_announce(announce), m_value(std::move(initial))
    {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& operator()() const { return m_value; }

    Published& operator=(T value)
    {
        m_value = std::move(value);
        (m_owner->*m_announce)();
        return *this;
    }

    // Changes the value in place and announces once.
    template <typename Change>
    void modify(Change&& change)
    {
        std::forward<Change>(change)(m_value);
        (m_owner->*m_announce)();
    }

private:
    Owner* m_owner;
    Announcement m_announce;
    T m_value;
};
