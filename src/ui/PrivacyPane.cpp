/*
 * Looks up a pane's label and settings anchor in one switch, from which label() and url() each
 * take their part.
 */
#include "PrivacyPane.h"

namespace PrivacyPanes {

namespace {

struct PaneNames
{
    QString label;
    // The pane's anchor in the security settings.
    QString anchor;
};

PaneNames names(PrivacyPane pane)
{
    // A new pane needs its own case here: a value without one reaches Q_UNREACHABLE(), which is
    // undefined behaviour.
    switch (pane) {
    case PrivacyPane::calendars:
        return {QStringLiteral("Calendars"), QStringLiteral("Privacy_Calendars")};
    case PrivacyPane::microphone:
        return {QStringLiteral("Microphone"), QStringLiteral("Privacy_Microphone")};
    case PrivacyPane::speechRecognition:
        return {QStringLiteral("Speech Recognition"), QStringLiteral("Privacy_SpeechRecognition")};
    case PrivacyPane::screenRecording:
        return {QStringLiteral("Screen Recording"), QStringLiteral("Privacy_ScreenCapture")};
    }
    Q_UNREACHABLE();
}

} // namespace

QString label(PrivacyPane pane)
{
    return names(pane).label;
}

QUrl url(PrivacyPane pane)
{
    // For calendars, the part after the question mark is "Privacy_Calendars".
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") +
                names(pane).anchor);
}

} // namespace PrivacyPanes
