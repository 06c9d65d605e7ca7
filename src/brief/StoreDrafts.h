#pragma once

#include "brief/CaptureSession.h"
#include "records/AIParseResult.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>

class AppStore;
class AuthStore;

// What the application's sessions share with the store.
namespace StoreDrafts {

// The store's project names in the store's order; none once the store is gone.
std::function<QStringList()> projectNames(QPointer<AppStore> store);

// Hands the whole answer to `store.assistant().applyAIResult` with the
// signed-in session; makes nothing once the store or the session is gone.
QCoro::Task<CaptureOutcome> apply(QPointer<AppStore> store, QPointer<AuthStore> auth, AIParseResult answer);

} // namespace StoreDrafts
