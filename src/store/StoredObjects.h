#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

class AuthStore;

// Stored files that no row names any more.
namespace StoredObjects {

// Deletes the signed-in user's objects at `paths` in the invoice bucket. A
// clean-up: a failure is not shown, the files only stay.
QCoro::Task<void> remove(QStringList paths, AuthStore& auth);

} // namespace StoredObjects
