#pragma once

#include <QDialog>

class AIConsentStore;
class AppStore;
class AuthStore;
class BriefSession;
class BrandLoader;
class ButtonSpinner;
class DraftReview;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The sheet in which pasted client notes become drafted projects with their
// tasks: the text, the review of the AI's draft (what exists, what is made
// with which values, where time goes, each changeable) and one button that
// creates it as reviewed. It closes itself a second after a creation that made something. Its
// hero and cards rise in over a warm gradient and the moving backdrop.
class ProjectBriefView : public QDialog
{
    Q_OBJECT

public:
    // Opens the application's sheet, window-modal over `parent`, over the
    // shared store and session, drafting through the shared gateway and
    // consent; it deletes itself when closed. The main window calls it from
    // its menu entry "menu.brief".
    static ProjectBriefView* openSheet(AppStore& store, AuthStore& auth, QWidget* parent);

    // The sheet over the shared store and session, the shared gateway and consent.
    ProjectBriefView(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);
    // Takes ownership of `session`; `consent` decides whether the AI-off notice shows.
    ProjectBriefView(BriefSession* session, AIConsentStore& consent, QWidget* parent = nullptr);

    BriefSession& session() { return *m_session; }

protected:
    // The hero rises into place, then the cards.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildInputCard();
    void redraw();
    void redrawDraft();

    BriefSession* m_session;
    AIConsentStore& m_consent;
    bool m_entered = false;
    QWidget* m_hero = nullptr;
    QWidget* m_cards = nullptr;
    QWidget* m_offNotice = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_draftButton = nullptr;
    ButtonSpinner* m_draftSpinner = nullptr;
    BrandLoader* m_loader = nullptr;
    QWidget* m_draftCard = nullptr;
    QVBoxLayout* m_draftHead = nullptr;
    DraftReview* m_review = nullptr;
    QVBoxLayout* m_draftColumn = nullptr;
    QPushButton* m_createButton = nullptr;
    ButtonSpinner* m_createSpinner = nullptr;
    QLabel* m_error = nullptr;
};
