#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// One row deleted by id, told apart from a delete that took nothing: the
// backend answers a delete its row rules refuse as it answers one of a row
// that is already gone, so an empty answer is followed by a read of the row.
// Touches nothing but the backend client.
namespace RowDelete {

enum class Outcome {
    deleted,
    // Nothing to delete: another device deleted it, or it is out of reach.
    gone,
    // The row is still there: the row rules keep it from this user.
    refused,
};

// Throws what the backend client throws.
QCoro::Task<Outcome> byId(QString table, QString token, QString id);

} // namespace RowDelete
