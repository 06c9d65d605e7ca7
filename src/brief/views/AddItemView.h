#pragma once

#include <QDialog>
#include <QStringList>

class AIConsentStore;
class AppStore;
class AuthStore;
class CaptureSession;
class LevelMeter;
class MeetingRecorder;
class QLabel;
class QPlainTextEdit;
class RecorderPanel;
class TranscribingCard;
class TranscriptCard;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The add-by-details capture sheet: the user describes work in plain words,
// dictated (the sheet's own recorder transcribes it on this computer) or
// typed, the AI drafts projects, tasks and time from it, the user reviews the
// read-only draft and creates it all with one button. The sheet closes itself
// a second after a creation that made something, with the new work selected.
class AddItemView : public QDialog
{
    Q_OBJECT

public:
    // Opens the application's sheet, window-modal over `parent`, over the
    // shared store and session, the shared gateway and consent; it deletes
    // itself when closed.
    static AddItemView* openSheet(AppStore& store, AuthStore& auth, QWidget* parent);

    AddItemView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);
    // Takes ownership of `session` and `recorder`; `consent` is asked before
    // recording and decides whether the AI-off notice shows.
    AddItemView(AppStore& store, CaptureSession* session, MeetingRecorder* recorder, AIConsentStore& consent,
                QWidget* parent = nullptr);

    CaptureSession& session() { return *m_session; }
    MeetingRecorder& recorder() { return *m_recorder; }

    // The descriptions that "Try an example" offers, in turn.
    static const QStringList& examples();

    // Stops the recorder and its clock.
    void done(int result) override;

private:
    RecorderPanel* buildRecorderPanel();
    void chooseSource(const QString& raw);
    void redrawRecorder();
    void redrawRecorderWarning();
    bool canRecord() const;
    QString statusTitle() const;
    QWidget* buildTypeCard();
    void setTypeCardShown(bool shown);
    void showNextExample();
    void redraw();
    void redrawError();
    // What "Re-run" analyses.
    QString currentSource() const;

    AppStore& m_store;
    CaptureSession* m_session;
    MeetingRecorder* m_recorder;
    AIConsentStore& m_consent;
    QString m_sourceRaw;
    QWidget* m_permissionCard = nullptr;
    RecorderPanel* m_panel = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_analyzingRow = nullptr;
    QWidget* m_sourcePicker = nullptr;
    LevelMeter* m_micMeter = nullptr;
    LevelMeter* m_systemMeter = nullptr;
    QWidget* m_systemNotice = nullptr;
    QVBoxLayout* m_recorderWarningSlot = nullptr;
    QWidget* m_keptAudio = nullptr;
    TranscribingCard* m_transcribingCard = nullptr;
    TranscriptCard* m_transcriptCard = nullptr;
    QWidget* m_emptyCard = nullptr;
    int m_examplesIndex = 0;
    QWidget* m_offNotice = nullptr;
    QVBoxLayout* m_errorSlot = nullptr;
    QWidget* m_typeCard = nullptr;
    QPlainTextEdit* m_typed = nullptr;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_saveSpinner = nullptr;
};
