/*
 * Sends a confirmation e-mail again on request and blocks the next attempt while a send or a
 * countdown is running. send() and the countdown only change the members for busy state, allowed
 * time and messages; refresh() then turns those into label, enabled state, spinner and lines. The
 * timer calls refresh() during a countdown, and refresh() stops the timer when the time is up.
 */
#include "accounts/views/ResendConfirmationButton.h"

#include "accounts/AuthStore.h"
#include "records/Clock.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Theme.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Made without a parent and hidden; the column layout in the constructor gives the line its
// parent, and refresh() shows it when there is a message.
QLabel* messageLine(const ThemeColor& color)
{
    auto* line = new QLabel;
    line->setWordWrap(true);
    applyTextStyle(line, Theme::systemFont(12), color);
    line->hide();
    return line;
}

} // namespace

ResendConfirmationButton::ResendConfirmationButton(AuthStore& auth, QString email, QWidget* parent)
    : QWidget(parent)
    , m_auth(&auth)
    , m_email(std::move(email))
    , m_spinner(new BusySpinner(14, BusySpinner::Shape::OpenArc, Theme::primaryDeep()))
    , m_button(new QPushButton)
    , m_infoLine(messageLine(Theme::success))
    , m_errorLine(messageLine(Theme::danger))
    , m_tick(new QTimer(this))
{
    GhostButtonStyle::apply(m_button);
    m_button->setAutoDefault(false);
    m_spinner->hide();
    m_infoLine->setAccessibleName(u"Resend result"_s);
    m_errorLine->setAccessibleName(u"Resend error"_s);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_spinner);
    row->addWidget(m_button);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_infoLine);
    column->addWidget(m_errorLine);

    // Four checks a second keep the label within about a quarter of a second of the clock.
    m_tick->setInterval(250);
    connect(m_tick, &QTimer::timeout, this, &ResendConfirmationButton::refresh);
    connect(m_button, &QPushButton::clicked, this, &ResendConfirmationButton::send);
    connect(&Loc::shared(), &Loc::langChanged, this, &ResendConfirmationButton::refresh);
    refresh();
}

int ResendConfirmationButton::secondsLeft() const
{
    if (!m_allowedAt)
        return 0;
    // Rounds up, so the label counts to 1 and the button opens only when the time has really
    // passed: 59.2 seconds left gives 60, and 0.3 gives 1.
    const double left = double(Clock::now().msecsTo(*m_allowedAt)) / 1000.0;
    return left > 0 ? int(std::ceil(left)) : 0;
}

void ResendConfirmationButton::startCooldown()
{
    // Stores the moment the wait ends rather than a counter, so late or missed ticks do not
    // lengthen it.
    m_allowedAt = Clock::now().addSecs(cooldownSeconds);
    m_tick->start();
}

void ResendConfirmationButton::refresh()
{
    const int left = secondsLeft();
    if (left == 0) {
        m_allowedAt.reset();
        m_tick->stop();
    }
    const QString lang = Loc::currentCode();
    const QString label = left >= 1 ? TextFill::braces(signInMessageText(u"resendIn"_s, lang),
                                                       {{u"n"_s, QString::number(left)}})
                                    : signInMessageText(u"resendVerification"_s, lang);
    m_button->setText(label);
    m_button->setAccessibleName(label);
    // These conditions repeat the checks in send(), which needs its own because it can also be
    // called without the button.
    m_button->setEnabled(!m_busy && left == 0 && !m_email.trimmed().isEmpty());
    m_spinner->setVisible(m_busy);
    m_infoLine->setText(m_info.value_or(QString()));
    m_infoLine->setVisible(m_info.has_value());
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

void ResendConfirmationButton::send()
{
    const QString address = m_email.trimmed();
    if (address.isEmpty() || m_busy || secondsLeft() != 0 || !m_auth)
        return;
    // Busy is set and shown before the request starts, so a second call returns at the check
    // above; the old messages go at the same time.
    m_busy = true;
    m_info.reset();
    m_error.reset();
    refresh();
    QPointer<ResendConfirmationButton> self(this);
    [](QPointer<ResendConfirmationButton> self, QPointer<AuthStore> auth,
       QString address) -> QCoro::Task<void> {
        const AuthStore::ResendOutcome outcome = co_await auth->resendConfirmation(address);
        // The widget may have been destroyed during the request; nothing of it may be touched
        // before this check.
        if (!self)
            co_return;
        if (outcome.isSent()) {
            self->m_info = signInMessageText(u"resendSent"_s, Loc::currentCode());
            self->startCooldown();
        } else {
            self->m_error = outcome.message();
            // Besides a successful send, only a rate-limit refusal starts the countdown; after
            // other failures the user can try again at once.
            if (outcome.kind() == AuthErrorKind::emailRateLimit)
                self->startCooldown();
        }
        // Busy must be cleared before refresh(), which would otherwise leave the button disabled
        // and the spinner on show.
        self->m_busy = false;
        self->refresh();
    }(self, m_auth, address);
}

#include "moc_ResendConfirmationButton.cpp"
