#pragma once

#include "platform/icons/Symbols.h"

#include <QDialog>

#include <functional>

class AIConsentStore;
class AppStore;
class CaptureResultCard;
class CaptureSession;
class LevelMeter;
class MeetingRecorder;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RecorderPanel;
class SpeechModelCard;
class TranscribingCard;
class TranscriptCard;

// What the capture sheet and the meeting recorder build alike around their
// recorder: a sheet of fixed size that owns its capture session and recorder
// and records only with the AI consent given; under its header the subtitle,
// the card of a language without a speech model, the recorder panel and the
// AI-off notice; then, where the
// sheet puts them, the recorder's warning with the audio a failed
// transcription kept, and the transcription's progress, the transcript, the
// notice of an empty recording and the AI's draft.
class RecorderSheet : public QDialog
{
    Q_OBJECT

public:
    CaptureSession& session() { return *m_session; }
    MeetingRecorder& recorder() { return *m_recorder; }

    // Closing (Close, Escape, the window's close, quitting the application)
    // asks first while audio would be lost: a recording under way, one being
    // transcribed, or audio kept after a failed transcription.
    void reject() override;
    // However the sheet ends, its recording and transcription end with it.
    void done(int result) override;

protected:
    // Takes ownership of `session` and `recorder`.
    RecorderSheet(AppStore& store, CaptureSession* session, MeetingRecorder* recorder,
                  AIConsentStore& consent, const QString& title, QWidget* parent);

    // Opens the sheet window-modal; it deletes itself when closed.
    void openAsSheet();
    // Closes without asking.
    virtual void closeNow();

    // The header (with `headerButton` beside Close) and the scrolling column
    // with the subtitle, the speech model card, `panel` and the AI-off notice. The
    // sheet adds its own parts, then hands the column to `endColumn`.
    // A `titleBadge` sits beside the title.
    QVBoxLayout* beginColumn(SymbolName symbol, QPushButton* headerButton, const QString& subtitle,
                             RecorderPanel* panel, QWidget* titleBadge = nullptr);
    QScrollArea* endColumn(QVBoxLayout* column);

    // The recorder's warning, kept up to date, and the kept audio's buttons.
    void addRecorderNotices(QVBoxLayout* column);

    struct TranscriptTexts
    {
        QString transcribingTitle;
        QString transcribingNote;
        QString emptyNote; // under "no speech was captured"
    };
    // The transcription's progress, the transcript (with a spinner beside its
    // AI button when `spinner`), the empty-recording notice and the draft,
    // whose "Re-run" calls `rerun`.
    CaptureResultCard* addTranscriptCards(QVBoxLayout* column, const TranscriptTexts& texts, bool spinner,
                                          std::function<void()> rerun);
    // Shows the kept audio and the cards above for the recorder's state.
    void redrawTranscript();
    // Shows the speech model card while the chosen language has no model.
    void redrawModelCard();

    // The microphone's meter ("You").
    static LevelMeter* micMeter();
    // The levels of the microphone and of the other sound while recording.
    void showLevels(LevelMeter* mic, LevelMeter* other) const;

    // The recorder's state in the panel: the sheet's texts while idle, recording and
    // stopped, else the recorder's own state.
    QString stateTitle(const QString& idle, const QString& recording, const QString& done) const;

    AppStore& m_store;
    CaptureSession* m_session;
    MeetingRecorder* m_recorder;
    AIConsentStore& m_consent;
    SpeechModelCard* m_modelCard = nullptr;
    RecorderPanel* m_panel = nullptr;
    QWidget* m_offNotice = nullptr;

private:
    void redrawWarning();

    QVBoxLayout* m_warningSlot = nullptr;
    QWidget* m_keptAudio = nullptr;
    TranscribingCard* m_transcribingCard = nullptr;
    TranscriptCard* m_transcriptCard = nullptr;
    QWidget* m_emptyCard = nullptr;
};
