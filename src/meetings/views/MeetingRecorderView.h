#pragma once

#include "brief/views/RecorderSheet.h"

class AuthStore;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The meeting recorder: records the user's microphone and the computer's
// sound, transcribes both on this computer into speaker lines, and lets the
// AI turn the transcript (or a pasted one) into projects and tasks, created
// in one step. Closing it while audio would be lost asks first; a
// transcription that failed keeps its audio until the user discards it.
class MeetingRecorderView : public RecorderSheet
{
    Q_OBJECT

public:
    // Opens the application's sheet over the shared store and session, the
    // shared gateway and consent, recording from the desktop's devices; it
    // deletes itself when closed.
    static MeetingRecorderView* openSheet(AppStore& store, AuthStore& auth, QWidget* parent);

    MeetingRecorderView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);
    // Takes ownership of `session` and `recorder`.
    MeetingRecorderView(AppStore& store, CaptureSession* session, MeetingRecorder* recorder,
                        AIConsentStore& consent, QWidget* parent = nullptr);

protected:
    void closeNow() override;

private:
    RecorderPanel* buildRecorderPanel();
    QWidget* buildSpeakerCard();
    QWidget* buildPasteCard();
    void redraw();
    bool canRecord() const;
    QString statusTitle() const;

    bool m_closing = false;

    LevelMeter* m_youMeter = nullptr;
    LevelMeter* m_callerMeter = nullptr;
    QWidget* m_speakerCard = nullptr;
    QLineEdit* m_youName = nullptr;
    QLineEdit* m_callerName = nullptr;
    QWidget* m_callerNotice = nullptr;
    QWidget* m_pasteCard = nullptr;
    QPushButton* m_pasteClose = nullptr;
    QPlainTextEdit* m_paste = nullptr;
    QPushButton* m_pasteExtract = nullptr;
    bool m_showPaste = false;
    QLabel* m_analyzeError = nullptr;
};
