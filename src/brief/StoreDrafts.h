#pragma once

#include "brief/CaptureSession.h"
#include "brief/DraftPlanner.h"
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

// Plans drafts against the store's lists and the signed-in user's time
// logged a moment ago; every draft is new once the store or the session is gone.
DraftPlanner planner(QPointer<AppStore> store, QPointer<AuthStore> auth);

// Hands the whole answer to `store.assistant().applyAIResult` with the
// signed-in session; makes nothing once the store or the session is gone.
QCoro::Task<CaptureOutcome> apply(QPointer<AppStore> store, QPointer<AuthStore> auth, AIParseResult answer);

} // namespace StoreDrafts
