#pragma once

#include "ai/AIConsentStore.h"

#include <QCoro/QCoroTask>

class QWidget;

// Asks the consent question in a window of its own: attached as a modal
// sheet to the application's front window, or, when there is none, as a
// standalone window that stays on top. Main thread only.
namespace AIConsentSheetPresenter {

// Shows the sheet a quarter second from now and gives the answer: the
// button clicked, or Not now when the window is closed in any other way.
QCoro::Task<AIConsentChoice> present();

// The window to attach the sheet to: the active window, else the first
// visible ordinary window; then the sheet already open on it, if any, down
// to the last one. None without a visible window.
QWidget* frontWindow();

// Makes present() the question of AIConsentStore::shared().
void install();

} // namespace AIConsentSheetPresenter
