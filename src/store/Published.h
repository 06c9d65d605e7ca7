#pragma once

#include <utility>

// A stored value that tells its owner about every assignment, also of an
// equal value. Reading gives the current value; `modify` changes it in place
// and tells once.
template <typename Owner, typename T>
class Published
{
public:
    using Field = typename Owner::Field;

    Published(Owner& owner, Field field, T initial = T{})
        : m_owner(owner), m_field(field), m_value(std::move(initial))
    {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& operator()() const { return m_value; }
    operator const T&() const { return m_value; }

    Published& operator=(T value)
    {
        m_value = std::move(value);
        m_owner.published(m_field);
        return *this;
    }

    template <typename Change>
    void modify(Change&& change)
    {
        std::forward<Change>(change)(m_value);
        m_owner.published(m_field);
    }

private:
    Owner& m_owner;
    Field m_field;
    T m_value;
};
