#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// Enumerations whose values travel as fixed texts ("in_progress", "per_unit").
//
// An enumeration opts in by specialising RawValues with a table of its cases
// in declaration order, each with its stored text:
//
//     template <>
//     struct RawValues<TaskPriority>
//     {
//         static constexpr std::array table{std::pair{TaskPriority::low, "low"}, ...};
//     };
//
// toRaw() gives a case's text, fromRaw<E>() the case whose text matches
// exactly (case-sensitive, no trimming) and allCases<E>() the cases in order.
template <typename E>
struct RawValues;

template <typename E>
concept RawEnum = std::is_enum_v<E> && requires
{
    RawValues<E>::table;
};

template <RawEnum E>
QString toRaw(E value)
{
    for (const auto& [candidate, text] : RawValues<E>::table) {
        if (candidate == value)
            return QString::fromLatin1(text);
    }
    Q_UNREACHABLE();
    return {};
}

template <RawEnum E>
std::optional<E> fromRaw(QStringView raw)
{
    for (const auto& [candidate, text] : RawValues<E>::table) {
        if (raw == QLatin1String(text))
            return candidate;
    }
    return std::nullopt;
}

template <RawEnum E>
QList<E> allCases()
{
    QList<E> cases;
    cases.reserve(qsizetype(RawValues<E>::table.size()));
    for (const auto& entry : RawValues<E>::table)
        cases.append(entry.first);
    return cases;
}
