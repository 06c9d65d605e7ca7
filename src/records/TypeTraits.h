#pragma once

#include <QList>
#include <QMap>

#include <optional>
#include <type_traits>

// Which kind of container a field's type is, for the code that walks record
// fields by their type (JSON reading and writing, hashing).
namespace TypeTraits {

template <typename T>
struct IsOptional : std::false_type
{};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type
{};

template <typename T>
struct IsList : std::false_type
{};
template <typename T>
struct IsList<QList<T>> : std::true_type
{};

template <typename T>
struct IsMap : std::false_type
{};
template <typename K, typename V>
struct IsMap<QMap<K, V>> : std::true_type
{};

} // namespace TypeTraits
