#include "PrivacyPane.h"

namespace PrivacyPanes {

namespace {

QString anchor(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::calendars:
        return QStringLiteral("Privacy_Calendars");
    case PrivacyPane::microphone:
        return QStringLiteral("Privacy_Microphone");
    case PrivacyPane::speechRecognition:
        return QStringLiteral("Privacy_SpeechRecognition");
    case PrivacyPane::screenRecording:
        return QStringLiteral("Privacy_ScreenCapture");
    }
    Q_UNREACHABLE();
}

} // namespace

QString label(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::calendars:
        return QStringLiteral("Calendars");
    case PrivacyPane::microphone:
        return QStringLiteral("Microphone");
    case PrivacyPane::speechRecognition:
        return QStringLiteral("Speech Recognition");
    case PrivacyPane::screenRecording:
        return QStringLiteral("Screen Recording");
    }
    Q_UNREACHABLE();
}

QUrl url(PrivacyPane pane)
{
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor(pane));
}

} // namespace PrivacyPanes
