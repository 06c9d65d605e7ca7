#pragma once

#include "ui/Card.h"

class CaptureSession;
class DraftReview;
class QPushButton;
class QVBoxLayout;

// What the AI heard: the review of the draft (DraftReview: what exists, what
// is made with which values, where time goes, each changeable), or the note
// that nothing was found, the creation's outcome, "Re-run" and "Create
// everything", which creates the draft as reviewed. It hides itself while
// there is no draft.
class CaptureResultCard : public Card
{
    Q_OBJECT

public:
    // `rerun` runs the extraction again on whatever the sheet counts as its source.
    CaptureResultCard(CaptureSession& session, std::function<void()> rerun, QWidget* parent = nullptr);

private:
    void rebuild();
    void followBusy();

    CaptureSession& m_session;
    std::function<void()> m_rerun;
    QVBoxLayout* m_head;
    DraftReview* m_review;
    QVBoxLayout* m_column;
    QPushButton* m_rerunButton = nullptr;
    QPushButton* m_createButton = nullptr;
    QWidget* m_createSpinner = nullptr;
};
