#pragma once

#include "brief/views/RecorderSheet.h"

#include <QStringList>

class AuthStore;
class QLabel;
class QPlainTextEdit;

// The add-by-details capture sheet: the user describes work in plain words,
// dictated (the sheet's own recorder transcribes it on this computer) or
// typed, the AI drafts projects, tasks and time from it, the user reviews the
// read-only draft and creates it all with one button. The sheet closes itself
// a second after a creation that made something, with the new work selected.
class AddItemView : public RecorderSheet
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

    // The descriptions that "Try an example" offers, in turn.
    static const QStringList& examples();

private:
    RecorderPanel* buildRecorderPanel();
    void chooseSource(const QString& raw);
    void redrawRecorder();
    bool canRecord() const;
    QString statusTitle() const;
    QWidget* buildTypeCard();
    void setTypeCardShown(bool shown);
    void showNextExample();
    void redraw();
    void redrawError();
    // What "Re-run" analyses.
    QString currentSource() const;

    QString m_sourceRaw;
    QLabel* m_hint = nullptr;
    QWidget* m_analyzingRow = nullptr;
    QWidget* m_sourcePicker = nullptr;
    LevelMeter* m_micMeter = nullptr;
    LevelMeter* m_systemMeter = nullptr;
    QWidget* m_systemNotice = nullptr;
    int m_examplesIndex = 0;
    QVBoxLayout* m_errorSlot = nullptr;
    QWidget* m_typeCard = nullptr;
    QPlainTextEdit* m_typed = nullptr;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_saveSpinner = nullptr;
};
