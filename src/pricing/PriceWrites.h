#pragma once

#include "pricing/PriceColumns.h"
#include "records/Project.h"
#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Supabase;

// The row updates that store a price: one PATCH of the row by id with the
// body of PriceColumns or ProjectBillingWrite. Each answers the stored row,
// or none when no row with that id is within the user's reach, and throws
// what the backend client throws (nothing is sent for a body that cannot be
// encoded, such as a price that is not finite).
namespace Earnings {

QCoro::Task<std::optional<TaskItem>> writeTaskPrice(Supabase& client, QString token, QString taskId,
                                                    PriceColumns price);

QCoro::Task<std::optional<Project>> writeProjectBilling(Supabase& client, QString token, QString projectId,
                                                        ProjectBillingWrite write);

} // namespace Earnings
