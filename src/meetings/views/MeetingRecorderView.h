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
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
class RecordButton;
class TranscriptList;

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
    ~MeetingRecorderView() override;

    MeetingRecorder& recorder() { return *m_recorder; }
    CaptureSession& session() { return *m_session; }

    // Asks before a running recording is thrown away.
    void reject() override;

private:
    QWidget* buildRecorderCard();
    QWidget* buildSpeakerCard();
    QWidget* buildPasteCard();
    QWidget* buildTranscribingCard();
    QWidget* buildTranscriptCard();
    QWidget* buildKeptAudioCard();
    void pressRecord();
    void startTick();
    void stopTick();
    void chooseLocale(const QString& id);
    void refreshLanguageMenu();
    void redraw();
    void redrawWarning();
    void redrawTranscript();
    void closeNow();
    bool isRecording() const;
    bool canRecord() const;
    QString statusTitle() const;

    AppStore& m_store;
    CaptureSession* m_session;
    MeetingRecorder* m_recorder;
    AIConsentStore& m_consent;
    qint64 m_elapsed = 0;
    QTimer* m_tick;
    QString m_localeId;
    bool m_closing = false;

    QWidget* m_permissionCard = nullptr;
    RecordButton* m_recordButton = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_micOff = nullptr;
    QPushButton* m_language = nullptr;
    QPushButton* m_pause = nullptr;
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
    QWidget* m_transcribingCard = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_transcriptCard = nullptr;
    QLabel* m_lineCount = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_extract = nullptr;
    QWidget* m_extractSpinner = nullptr;
    TranscriptList* m_transcript = nullptr;
    QWidget* m_emptyCard = nullptr;
    QLabel* m_analyzeError = nullptr;
};
