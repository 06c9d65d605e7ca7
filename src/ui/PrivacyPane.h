#pragma once

#include <QString>
#include <QUrl>

// The privacy panes of the system settings that a screen may send the user to.
enum class PrivacyPane { calendars, microphone, speechRecognition, screenRecording };

namespace PrivacyPanes {

QString label(PrivacyPane pane);

// "x-apple.systempreferences:com.apple.preference.security?" and the pane's anchor.
QUrl url(PrivacyPane pane);

} // namespace PrivacyPanes
