#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Card.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <QString>

#include <optional>

class AIConsentStore;
class AIOffNotice;
class AppStore;
class AuthStore;
class BrandLoader;
class BusySpinner;
class CopyButton;
class QLabel;
class QVBoxLayout;

// What the stand-up and the weekly recap sheets share: their frame, the card
// of the AI's draft and the copy button.
namespace SummarySheet {

// Gives `sheet` its fixed size, the header with the symbol, the title and
// Close, and a scrolling body on the warm backdrop that starts with the hero.
// Returns the body's column, 13 points between its items.
QVBoxLayout* frame(QDialog* sheet, QSize size, SymbolName symbol, const QString& title,
                   const QString& heroText, int heroTextWidth);

// The sheet's cards, 13 points apart, over a bar with `copy` at its end.
QWidget* cardStack(const QList<QWidget*>& cards, CopyButton* copy);

} // namespace SummarySheet

// A sheet that has the AI draft a summary once it is shown: the AI-off
// notice without consent, the loader while the first draft is written, then
// its cards. It writes nothing.
class SummaryDialog : public QDialog
{
    Q_OBJECT

public:
    bool isGenerating() const { return m_generating; }

    // Asks for consent and drafts afresh.
    QCoro::Task<void> regenerate();

protected:
    // `generating` is what the sheet shows until it is first shown.
    SummaryDialog(AppStore& store, AuthStore& auth, AIConsentStore& consent, bool generating,
                  QWidget* parent);

    // Adds the notice, the loader reading `drafting` and `cards` to `column`.
    void addStages(QVBoxLayout* column, const QString& drafting, QWidget* cards);
    // Shows the cards once there is a draft, else the loader or the notice.
    void showStage(bool drafted);

    // Writes the draft once the consent is given. The sheet may be gone when
    // it resumes: it guards what it touches.
    virtual QCoro::Task<void> draft() = 0;
    virtual void redraw() = 0;

    void showEvent(QShowEvent* event) override;

    AppStore& m_store;
    AuthStore& m_auth;
    AIConsentStore& m_consent;

private:
    bool m_generating;
    bool m_started = false;
    AIOffNotice* m_notice = nullptr;
    BrandLoader* m_loader = nullptr;
    QWidget* m_cards = nullptr;
};

// The card of the AI's draft: its title with a spinner and the button that
// drafts again, over the draft as selectable plain text named like the card.
// When AI is not set up the card says so above the draft, the fixed text.
class DraftCard : public Card
{
    Q_OBJECT

public:
    DraftCard(const QString& title, const QString& regenerateText, QWidget* parent = nullptr);

    void setDraft(const QString& draft);
    // What is missing for the AI to write the draft and what to do; none hides it.
    void setNotSetUp(const std::optional<QString>& notice);
    // The notice while it shows, else empty.
    QString notSetUpText() const;
    // While a draft is written the button rests and the spinner turns.
    void setDrafting(bool drafting);

signals:
    void regenerateClicked();

private:
    BusySpinner* m_spinner;
    QPushButton* m_regenerate;
    QWidget* m_notSetUp;
    QLabel* m_notSetUpText;
    QLabel* m_draft;
};

// Puts a text on the clipboard as plain text and reads "Copied" with a check
// mark for 1.4 seconds; a second copy meanwhile does not extend that time.
class CopyButton : public QPushButton
{
    Q_OBJECT

public:
    CopyButton(QString copyText, QString copiedText, QWidget* parent = nullptr);

    // The text the next click copies.
    void setTextToCopy(const QString& text) { m_textToCopy = text; }
    bool showsCopied() const { return m_copied; }

    static constexpr int copiedMilliseconds = 1400;

private:
    void copy();
    void setCopied(bool copied);

    QString m_copyText;
    QString m_copiedText;
    QString m_textToCopy;
    bool m_copied = false;
};
