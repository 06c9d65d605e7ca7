/*
 * Asks for a second click, deletes the account in a coroutine and shows how that ended. The state
 * is held in m_confirming, m_deleting and m_failure; handlers change these and call refresh(),
 * which derives the visible buttons, the spinner and the failure row from them. The coroutine
 * holds guarded pointers because the panel may be gone when the answer arrives. The sheet wraps a
 * panel that starts at the confirmation and routes its own closing through the panel's cancel().
 */
#include "accounts/views/DeleteAccountPanel.h"

#include "accounts/AuthStore.h"
#include "accounts/views/AccountDeletedAlert.h"
#include "platform/icons/Symbols.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The red buttons of the deletion: solid for the final step, outlined for the first.
class DangerButtonStyle : public QELButtonStyle
{
public:
    explicit DangerButtonStyle(bool filled) : m_filled(filled) {}

    static void apply(QPushButton* button, bool filled)
    {
        // One instance for each variant, made on first use and owned by the application, since a
        // widget does not own the style set on it.
        static DangerButtonStyle* solid = [] {
            auto* style = new DangerButtonStyle(true);
            style->setParent(qApp);
            return style;
        }();
        static DangerButtonStyle* outlined = [] {
            auto* style = new DangerButtonStyle(false);
            style->setParent(qApp);
            return style;
        }();
        applyTo(button, filled ? solid : outlined);
    }

    static constexpr QColor deepRed{194, 51, 27};

protected:
    QFont labelFont() const override { return Theme::systemFont(13, QFont::DemiBold); }
    QMarginsF padding() const override { return {14, 8, 14, 8}; }
    QColor labelColor(const QStyleOption*) const override
    {
        return m_filled ? QColor(Qt::white) : Theme::danger();
    }
    void paintBackground(QPainter* painter, const QRectF& shape, const QStyleOption* option) const override
    {
        const bool pressed = option->state & State_Sunken;
        const QPainterPath path = Painting::continuousRoundedRect(shape, 8);
        if (m_filled) {
            QColor fill = deepRed;
            fill.setAlphaF(pressed ? 0.8f : 1.0f);
            painter->fillPath(path, fill);
            // The solid variant has no outline and ends here.
            return;
        }
        if (pressed)
            painter->fillPath(path, Theme::dangerSoft());
        painter->setPen(QPen(Theme::danger.withOpacity(0.6), 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel further in, so that the pen of width 1 stays inside the shape.
        painter->drawPath(Painting::continuousRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 8));
    }
    qreal cornerRadius(const QRectF&) const override { return 8; }

private:
    bool m_filled;
};

QString consent(const char* key)
{
    return consentText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

// The member widgets start without a parent: the layouts hand them to the panel or to the failure
// row, and the spinner goes to its button. The store is held through a QPointer, so the panel can
// outlive it.
DeleteAccountPanel::DeleteAccountPanel(AuthStore& auth, bool startConfirming, std::function<void()> onCancel,
                                       AccountDeletion::Send send, QWidget* parent)
    : QWidget(parent)
    , m_auth(&auth)
    , m_startConfirming(startConfirming)
    , m_onCancel(std::move(onCancel))
    , m_send(std::move(send))
    , m_warning(new QLabel)
    , m_failureRow(new QWidget)
    , m_failureText(new QLabel)
    , m_signInAgain(new QPushButton)
    , m_deleteAccount(new QPushButton)
    , m_deletePermanently(new QPushButton)
    , m_spinner(new BusySpinner(13, BusySpinner::Shape::OpenArc, Qt::white))
    , m_cancel(new QPushButton)
{
    applyTextStyle(m_warning, Theme::systemFont(12), Theme::textPrimary);
    m_warning->setWordWrap(true);

    auto* failureRows = new QVBoxLayout(m_failureRow);
    failureRows->setContentsMargins(0, 0, 0, 0);
    failureRows->setSpacing(10);
    auto* failureLine = new QHBoxLayout;
    failureLine->setSpacing(6);
    failureLine->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 13, Theme::danger), 0,
                           Qt::AlignTop);
    applyTextStyle(m_failureText, Theme::systemFont(12, QFont::DemiBold), Theme::danger);
    m_failureText->setWordWrap(true);
    failureLine->addWidget(m_failureText, 1);
    failureRows->addLayout(failureLine);
    GhostButtonStyle::apply(m_signInAgain);
    failureRows->addWidget(m_signInAgain, 0, Qt::AlignLeft);

    DangerButtonStyle::apply(m_deleteAccount, false);
    DangerButtonStyle::apply(m_deletePermanently, true);
    GhostButtonStyle::apply(m_cancel);
    // This icon has a theme colour and must be remade when the appearance changes; the white one
    // below sits on a fixed red and keeps its colour.
    followAppearance(m_deleteAccount,
                     [this] { m_deleteAccount->setIcon(Symbols::icon("trash"_sym, Theme::danger())); });
    m_deletePermanently->setIcon(Symbols::icon("trash"_sym, Qt::white));
    // The spinner is in no layout, so refresh() has to position it by hand.
    m_spinner->setParent(m_deletePermanently);
    m_spinner->hide();
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return can then click
    // one, which here could start a deletion.
    for (QPushButton* button : {m_signInAgain, m_deleteAccount, m_deletePermanently, m_cancel})
        button->setAutoDefault(false);

    // The buttons share one row. refresh() shows either the first alone or the other two, and
    // hidden ones take no room.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_deleteAccount);
    buttons->addWidget(m_deletePermanently);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(m_warning);
    rows->addWidget(m_failureRow);
    rows->addLayout(buttons);

    connect(m_deleteAccount, &QPushButton::clicked, this, [this] {
        m_failure.reset();
        m_confirming = true;
        refresh();
        // refresh() has just hidden the button that was clicked, so the focus moves to the one
        // that took its place.
        m_deletePermanently->setFocus();
    });
    connect(m_deletePermanently, &QPushButton::clicked, this, &DeleteAccountPanel::deleteNow);
    connect(m_cancel, &QPushButton::clicked, this, &DeleteAccountPanel::cancel);
    connect(m_signInAgain, &QPushButton::clicked, this, [this] {
        if (m_auth)
            m_auth->clearSessionLocally();
    });
    connect(&Loc::shared(), &Loc::langChanged, this, &DeleteAccountPanel::retranslate);
    // Sets the first texts and, through refresh(), the first visibility of the buttons and rows.
    retranslate();
}

void DeleteAccountPanel::retranslate()
{
    m_warning->setText(consent("deleteAccountConfirm"));
    m_signInAgain->setText(consent("deleteAccountSignIn"));
    m_deleteAccount->setText(consent("deleteAccount"));
    m_deletePermanently->setText(consent("deleteAccountPermanent"));
    m_cancel->setText(Loc::text(u"common.cancel"_s, Loc::currentCode()));
    for (QPushButton* button : {m_signInAgain, m_deleteAccount, m_deletePermanently, m_cancel})
        button->setAccessibleName(button->text());
    m_failureText->setAccessibleName(u"Deletion failure"_s);
    // Needed after new texts too: the failure message is fetched there, and the spinner's place
    // depends on the width of the label.
    refresh();
}

void DeleteAccountPanel::refresh()
{
    // With m_startConfirming set this stays true, so such a panel never shows the first button.
    const bool confirming = isConfirming();
    m_deleteAccount->setVisible(!confirming);
    m_deletePermanently->setVisible(confirming);
    m_cancel->setVisible(confirming);
    m_deletePermanently->setEnabled(!m_deleting);
    m_cancel->setEnabled(!m_deleting);
    // The icon makes way for the spinner while the deletion runs.
    m_deletePermanently->setIcon(m_deleting ? QIcon() : Symbols::icon("trash"_sym, Qt::white));
    m_spinner->setVisible(m_deleting);
    if (m_deleting) {
        // Takes the label as centred and puts the spinner 6 to its left: a button of 200, a text
        // of 120 and a spinner of 13 give 100 - 60 - 6 - 13 = 21. The font must match labelFont()
        // of DangerButtonStyle, or the gap comes out wrong.
        const qreal textWidth = QFontMetricsF(Theme::systemFont(13, QFont::DemiBold))
                                    .horizontalAdvance(m_deletePermanently->text());
        m_spinner->move(int(m_deletePermanently->width() / 2.0 - textWidth / 2 - 6 - m_spinner->width()),
                        (m_deletePermanently->height() - m_spinner->height()) / 2);
    }
    m_failureRow->setVisible(m_failure.has_value());
    if (m_failure) {
        m_failureText->setText(AccountDeletion::message(*m_failure));
        m_signInAgain->setVisible(*m_failure == AccountDeletion::Outcome::signInAgain);
    }
}

void DeleteAccountPanel::deleteNow()
{
    // Only one deletion runs at a time, and none starts once the store is gone.
    if (m_deleting || !m_auth)
        return;
    m_deleting = true;
    m_failure.reset();
    refresh();
    // The pointers and `send` are parameters because a coroutine copies those into its frame.
    // Captures would live in the temporary lambda, which is gone after this statement while the
    // coroutine may still be waiting.
    [](QPointer<DeleteAccountPanel> self, QPointer<AuthStore> auth,
       AccountDeletion::Send send) -> QCoro::Task<void> {
        const AccountDeletion::Outcome outcome = co_await AccountDeletion::deleteAccount(*auth, send);
        // Comes before the check of `self`, so that the alert is scheduled even if the panel was
        // destroyed in the meantime; `self` is null then.
        if (outcome == AccountDeletion::Outcome::deleted)
            AccountDeletedAlert::schedule(self);
        if (!self)
            co_return;
        self->m_deleting = false;
        // After a success m_failure stays empty, as it was reset at the start.
        if (outcome != AccountDeletion::Outcome::deleted)
            self->m_failure = outcome;
        self->refresh();
        // Comes last, as a receiver may destroy the panel; nothing uses `self` after it.
        emit self->deletionEnded(outcome);
    }(this, m_auth, m_send);
}

void DeleteAccountPanel::cancel()
{
    // A request under way is not called back, so cancelling does nothing until it has ended.
    if (m_deleting)
        return;
    m_failure.reset();
    // With an action given, the owner decides what follows and m_confirming stays as it is.
    // Without one the panel returns to its first step.
    if (m_onCancel) {
        m_onCancel();
        return;
    }
    m_confirming = false;
    refresh();
}

// The sheet

DeleteAccountSheet::DeleteAccountSheet(AuthStore& auth, AccountDeletion::Send send, QWidget* parent)
    : QDialog(parent)
    , m_panel(new DeleteAccountPanel(
          auth, true, [this] { QDialog::reject(); }, std::move(send)))
{
    setFixedWidth(460);
    setWindowTitle(consent("deleteAccount"));
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 16, Theme::danger));
    auto* title = new QLabel(consent("deleteAccount"));
    applyTextStyle(title, Theme::systemFont(17, QFont::Black), Theme::danger);
    title->setAccessibleName(title->text());
    header->addWidget(title);
    header->addStretch(1);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(22, 22, 22, 22);
    rows->setSpacing(14);
    rows->addLayout(header);
    rows->addWidget(m_panel);
    followAppearance(this);
}

void DeleteAccountSheet::reject()
{
    // Escape and closing the window arrive here, and the panel decides. While a deletion runs
    // cancel() does nothing; otherwise it calls the action given in the constructor. That action
    // names QDialog::reject() outright, since a plain reject() would come back here without end.
    m_panel->cancel();
}

void DeleteAccountSheet::paintEvent(QPaintEvent*)
{
    // The colour is read at each paint, so a repaint is enough to take up a new appearance.
    QPainter(this).fillRect(rect(), Theme::surface());
}

#include "moc_DeleteAccountPanel.cpp"
