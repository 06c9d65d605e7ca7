#pragma once

#include "ai/AIConsentStore.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QObject;
class QWidget;

// Asks the consent question in a window of its own: attached as a modal
// sheet to the window of what asked, or, when nothing shown asked, as a
// standalone window that stays on top. Main thread only.
namespace AIConsentSheetPresenter {

// Shows the sheet a quarter second from now over the window of `asker` and
// gives the answer: the button clicked, or Not now when the window is closed
// in any other way. Once answered, the window it was attached to is the
// active window again.
QCoro::Task<AIConsentChoice> present(QPointer<QObject> asker);

// The window to attach the sheet to: the window of `asker` (a widget, or the
// nearest widget that owns it), then the sheet already open on it, if any,
// down to the last one. None when nothing shown asked.
QWidget* askingWindow(const QObject* asker);

// Makes present() the question of AIConsentStore::shared().
void install();

} // namespace AIConsentSheetPresenter
