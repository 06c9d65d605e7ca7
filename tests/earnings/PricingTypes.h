#pragma once

#include "records/Billing.h"
#include "records/Project.h"
#include "records/TaskItem.h"

#include <QHash>
#include <QList>
#include <QMetaType>

#include <limits>
#include <optional>

// Cases spell billings with designated initializers; the fields they leave
// out are meant to stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

Q_DECLARE_METATYPE(Billing)
Q_DECLARE_METATYPE(TaskItem)

// Amounts by id, as the pricing functions give them.
using Amounts = QHash<QString, double>;
Q_DECLARE_METATYPE(Amounts)

namespace PricingCases {

inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinity = std::numeric_limits<double>::infinity();

inline std::optional<double> none()
{
    return std::nullopt;
}

inline TaskItem task(const QString& id, std::optional<double> hourlyRate = std::nullopt,
                     std::optional<Billing> billing = std::nullopt,
                     const QString& projectId = QStringLiteral("p1"))
{
    TaskItem made;
    made.id = id;
    made.project_id = projectId;
    made.title = QStringLiteral("Task ") + id;
    made.hourly_rate = hourlyRate;
    made.billing = std::move(billing);
    return made;
}

inline Project project(std::optional<double> hourlyRate = std::nullopt,
                       std::optional<Billing> billing = std::nullopt,
                       const QString& id = QStringLiteral("p1"))
{
    Project made;
    made.id = id;
    made.name = QStringLiteral("Project ") + id;
    made.hourly_rate = hourlyRate;
    made.billing = std::move(billing);
    return made;
}

// Whole cents of an amount, to compare sums exactly.
inline qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

} // namespace PricingCases
