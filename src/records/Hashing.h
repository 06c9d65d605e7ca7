#pragma once

#include "records/TypeTraits.h"

#include <QHashFunctions>

#include <type_traits>

// Hashing of record fields for qHash() overloads: every field in declaration
// order, an absent optional distinct from any present value, negative zero
// like zero, lists in order and maps by key.
//
//     friend size_t qHash(const TaskNote& note, size_t seed = 0)
//     {
//         return RecordHash::combine(seed, note.id, note.text, note.created_at, note.author_email);
//     }
namespace RecordHash {

namespace detail {

inline size_t mix(size_t seed, size_t hash)
{
    return seed ^ (hash + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

} // namespace detail

template <typename T>
size_t of(const T& value, size_t seed)
{
    if constexpr (TypeTraits::IsOptional<T>::value) {
        return value ? of(*value, detail::mix(seed, 1)) : detail::mix(seed, 0);
    } else if constexpr (TypeTraits::IsList<T>::value) {
        seed = detail::mix(seed, size_t(value.size()));
        for (const auto& element : value)
            seed = of(element, seed);
        return seed;
    } else if constexpr (TypeTraits::IsMap<T>::value) {
        seed = detail::mix(seed, size_t(value.size()));
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            seed = of(it.value(), of(it.key(), seed));
        return seed;
    } else if constexpr (std::is_enum_v<T>) {
        return detail::mix(seed, qHash(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (std::is_same_v<T, double>) {
        return detail::mix(seed, qHash(value == 0.0 ? 0.0 : value));
    } else {
        return detail::mix(seed, qHash(value, 0));
    }
}

template <typename... Fields>
size_t combine(size_t seed, const Fields&... fields)
{
    ((seed = of(fields, seed)), ...);
    return seed;
}

} // namespace RecordHash
