#pragma once

#include <QDialog>

class AIConsentStore;
class AppStore;
class AuthStore;
class CaptureSession;
class LevelMeter;
class MeetingRecorder;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class RecorderPanel;
class TranscribingCard;
class TranscriptCard;

// The meeting recorder: records the user's microphone and the computer's
// sound, transcribes both on this computer into speaker lines, and lets the
// AI turn the transcript (or a pasted one) into projects and tasks, created
// in one step. Closing it while it records asks first; a transcription that
// failed keeps its audio until the user discards it.
class MeetingRecorderView : public QDialog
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

    MeetingRecorder& recorder() { return *m_recorder; }
    CaptureSession& session() { return *m_session; }

    // Asks before a running recording is thrown away.
    void reject() override;

private:
    RecorderPanel* buildRecorderPanel();
    QWidget* buildSpeakerCard();
    QWidget* buildPasteCard();
    void redraw();
    void redrawWarning();
    void closeNow();
    bool canRecord() const;
    QString statusTitle() const;

    AppStore& m_store;
    CaptureSession* m_session;
    MeetingRecorder* m_recorder;
    AIConsentStore& m_consent;
    bool m_closing = false;

    QWidget* m_permissionCard = nullptr;
    RecorderPanel* m_panel = nullptr;
    QLabel* m_micOff = nullptr;
    LevelMeter* m_youMeter = nullptr;
    LevelMeter* m_callerMeter = nullptr;
    QWidget* m_offNotice = nullptr;
    QWidget* m_speakerCard = nullptr;
    QLineEdit* m_youName = nullptr;
    QLineEdit* m_callerName = nullptr;
    QVBoxLayout* m_warningSlot = nullptr;
    QWidget* m_keptAudioCard = nullptr;
    QWidget* m_callerNotice = nullptr;
    QWidget* m_pasteCard = nullptr;
    QPushButton* m_pasteClose = nullptr;
    QPlainTextEdit* m_paste = nullptr;
    QPushButton* m_pasteExtract = nullptr;
    bool m_showPaste = false;
    TranscribingCard* m_transcribingCard = nullptr;
    TranscriptCard* m_transcriptCard = nullptr;
    QWidget* m_emptyCard = nullptr;
    QLabel* m_analyzeError = nullptr;
};
