#pragma once

#include "brief/CaptureSession.h"

class AppStore;
class AuthStore;

// The capture session of the application: the request names the store's
// projects in the store's order, a creation hands the whole answer to
// `store.assistant().applyAIResult` with the signed-in session, and after a
// creation that made something the store reloads everything and selects the
// outcome's project and task. Once the store or the session is gone, a
// creation makes nothing and the reload is skipped.
CaptureSession* storeCaptureSession(CapturePrompt prompt, AppStore& store, AuthStore& auth,
                                    AIConsentStore& consent, const ClaudeBridge& bridge,
                                    QObject* parent = nullptr);
