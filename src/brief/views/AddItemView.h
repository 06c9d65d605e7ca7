#pragma once

#include <QDialog>
#include <QStringList>

class AIConsentStore;
class AppStore;
class AuthStore;
class CaptureSession;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The add-by-details capture sheet: the user describes work in plain words,
// the AI drafts projects, tasks and time from it, the user reviews the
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
    // Takes ownership of `session`; `consent` decides whether the AI-off notice shows.
    AddItemView(CaptureSession* session, AIConsentStore& consent, QWidget* parent = nullptr);

    CaptureSession& session() { return *m_session; }

    // The descriptions that "Try an example" offers, in turn.
    static const QStringList& examples();

private:
    QWidget* buildTypeCard();
    void setTypeCardShown(bool shown);
    void showNextExample();
    void redraw();
    void redrawError();
    // What "Re-run" analyses.
    QString currentSource() const;

    CaptureSession* m_session;
    AIConsentStore& m_consent;
    int m_examplesIndex = 0;
    QWidget* m_offNotice = nullptr;
    QVBoxLayout* m_errorSlot = nullptr;
    QWidget* m_typeCard = nullptr;
    QPlainTextEdit* m_typed = nullptr;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_saveSpinner = nullptr;
};
