#pragma once

#include "records/TypeTraits.h"

#include <memory>
#include <optional>
#include <utility>

// An optional value kept on the heap and shared by the copies of its record
// until one of them changes it. A large field that most rows leave out (a
// task's own billing) so costs each row one pointer instead of its full size.
// Reads and writes like std::optional; a write through a shared copy copies
// the value first.
template <typename T>
class SharedOptional
{
public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(std::make_shared<T>(std::move(value))) {}
    SharedOptional(std::optional<T> value)
    {
        if (value)
            m_value = std::make_shared<T>(std::move(*value));
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    T& operator*() { return *owned(); }
    T* operator->() { return owned(); }

    const T& value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    T& value()
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *owned();
    }
    template <typename U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    template <typename... Args>
    T& emplace(Args&&... args)
    {
        m_value = std::make_shared<T>(std::forward<Args>(args)...);
        return *m_value;
    }
    void reset() { m_value.reset(); }

    operator std::optional<T>() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
    {
        return a.m_value == b.m_value || (a.m_value && b.m_value && *a.m_value == *b.m_value);
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.m_value; }

private:
    // The value, copied first when another record shares it.
    T* owned()
    {
        if (m_value && m_value.use_count() > 1)
            m_value = std::make_shared<T>(*m_value);
        return m_value.get();
    }

    std::shared_ptr<T> m_value;
};

namespace TypeTraits {

template <typename T>
struct IsOptional<SharedOptional<T>> : std::true_type
{};

} // namespace TypeTraits
