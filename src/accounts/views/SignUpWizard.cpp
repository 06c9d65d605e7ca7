/*
 * Runs the sign-up dialog: it walks through the steps, checks each one's answers, submits them and
 * shows the outcome. The answers, the step number and the current message live in the wizard,
 * while pages are disposable views made anew for each step or language change. Forward moves go
 * through advanceOrFinish(), which stops at a problem, or through skip(), which doesn't check;
 * both reach showStep() by way of go(). The last step leads to finish(), which submits in a
 * coroutine and then shows a message, returns to the e-mail step, shows the success view or closes
 * the dialog.
 */
#include "accounts/views/SignUpWizard.h"

#include "accounts/AuthStore.h"
#include "accounts/flow/SignUpSubmission.h"
#include "accounts/views/AuthBackdrop.h"
#include "accounts/views/LanguagePill.h"
#include "accounts/views/SignUpPages.h"
#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

// The thin bar under the header: the divider colour across, the primary
// colour over the share of steps reached.
class StepProgress : public QWidget
{
public:
    // The animation drives m_shown, the share being painted, while m_target holds the share it is
    // heading for. Only m_shown is touched by the animation's ticks, each of which asks for a
    // repaint.
    StepProgress(QWidget* parent = nullptr) : QWidget(parent), m_slide(new QVariantAnimation(this))
    {
        setFixedHeight(4);
        setAccessibleName(u"Progress"_s);
        followAppearance(this);
        m_slide->setDuration(250);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_shown = value.toReal();
            update();
        });
    }

    // The final share, even while the bar is still sliding.
    qreal target() const { return m_target; }
    void setTarget(qreal fraction)
    {
        m_target = fraction;
        // The new slide starts from the share now on screen, so a quick second step carries on
        // from there instead of jumping back: stopped at 0.2 on its way to 0.25, the bar goes from
        // 0.2 to 0.375.
        m_slide->stop();
        m_slide->setStartValue(m_shown);
        m_slide->setEndValue(fraction);
        m_slide->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF full(rect());
        painter.fillPath(Painting::continuousRoundedRect(full, 2), Theme::divider());
        // At zero there is nothing to fill. Otherwise the filled width is the share of the whole:
        // 0.25 of 400 is 100.
        if (m_shown > 0) {
            painter.fillPath(Painting::continuousRoundedRect(QRectF(0, 0, full.width() * m_shown, 4), 2),
                             Theme::primary());
        }
    }

private:
    QVariantAnimation* m_slide;
    qreal m_shown = 0;
    qreal m_target = 0;
};

// The step area: one page at a time, a new page sliding in from the edge
// the move comes from while the old one slides out the other way.
class StepArea : public QWidget
{
public:
    using QWidget::QWidget;

    SignUpPage* page() const { return m_page; }

    // Takes over the page by making it a child. A positive direction brings it in from the right,
    // a negative one from the left, and zero swaps the pages with no slide.
    void show(SignUpPage* page, int direction)
    {
        // Has to come first: a slide still running owns a leaving page, and m_leaving can hold
        // just one. Ending it here leaves at most two pages in the area.
        settle();
        page->setParent(this);
        page->setGeometry(rect());
        SignUpPage* old = m_page;
        m_page = page;
        page->show();
        if (!old || direction == 0) {
            delete old;
            return;
        }
        // Both pages move by the same distance and so stay edge to edge. With a width of 470 and a
        // forward move, the new page goes from 470 to 0 and the old one from 0 to -470.
        const int shift = direction > 0 ? width() : -width();
        m_slide = new QParallelAnimationGroup(this);
        m_leaving = old;
        auto* in = new QPropertyAnimation(page, "pos", m_slide);
        in->setStartValue(QPoint(shift, 0));
        in->setEndValue(QPoint(0, 0));
        auto* out = new QPropertyAnimation(old, "pos", m_slide);
        out->setStartValue(QPoint(0, 0));
        out->setEndValue(QPoint(-shift, 0));
        for (QPropertyAnimation* move : {in, out}) {
            move->setDuration(380);
            move->setEasingCurve(QEasingCurve::OutCubic);
        }
        connect(m_slide, &QAbstractAnimation::finished, this, &StepArea::settle);
        // Puts the new page at its starting edge before the animation runs, so it isn't seen in
        // its final place first.
        page->move(shift, 0);
        m_slide->start();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_page)
            m_page->setGeometry(rect());
    }

private:
    // Ends a running slide at once: the page that was leaving goes, the new one stands in place.
    void settle()
    {
        if (m_slide) {
            m_slide->stop();
            // Deleted later, not at once, because this method also runs from the group's own
            // finished signal.
            m_slide->deleteLater();
        }
        // Deleting a null pointer does nothing, and the QPointer turns null once the page is gone,
        // so settle() may run any number of times.
        delete m_leaving.data();
        if (m_page)
            m_page->move(0, 0);
    }

    // These turn null when their object is destroyed, which is what lets settle() and
    // resizeEvent() test them before use.
    QPointer<SignUpPage> m_page;
    QPointer<SignUpPage> m_leaving;
    QPointer<QParallelAnimationGroup> m_slide;
};

namespace {

// The success badge: a soft disc with a filled check mark.
class SuccessBadge : public QWidget
{
public:
    SuccessBadge() { setFixedSize(96, 96); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary.withOpacity(0.14));
        painter.drawEllipse(QRectF(rect()));
        Symbols::paint(painter, "checkmark.circle.fill"_sym, QRectF(20, 20, 56, 56), Theme::primary());
    }
};

QPushButton* quietButton(const QFont& font, const ThemeColor& color)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a text field
    // could then click one. The main button is switched off in the same way.
    button->setAutoDefault(false);
    button->setFont(font);
    pointerCursor(button);
    // The theme colour is captured rather than a finished colour value, so each change of
    // appearance asks it again.
    followAppearance(button, [button, color] {
        button->setStyleSheet(
            u"QPushButton { border: none; background: transparent; padding: 8px; color: %1; }"
            "QPushButton:focus { text-decoration: underline; }"_s.arg(color().name()));
    });
    return button;
}

} // namespace

SignUpWizard::SignUpWizard(AuthStore& auth, AppStore& store, QWidget* parent)
    : QDialog(parent)
    , m_auth(&auth)
    , m_store(&store)
    , m_views(new QStackedLayout)
    , m_back(quietButton(Theme::systemFont(15, QFont::DemiBold), Theme::textPrimary))
    , m_counter(new QLabel)
    , m_pill(new LanguagePill(auth, store))
    , m_progress(new StepProgress)
    , m_area(new StepArea)
    , m_skip(quietButton(Theme::systemFont(13, QFont::Medium), Theme::textMuted))
    , m_primary(new QPushButton)
    , m_spinner(new BusySpinner(13, BusySpinner::Shape::OpenArc, Qt::white))
{
    // The constructor sets up two layers: a stacked layout on the backdrop, whose first view holds
    // header, progress, step area and footer. The success view joins the stack later, in
    // showSuccess().
    setFixedSize(470, 620);
    setModal(true);
    auto* ground = new AuthBG;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ground);
    ground->setLayout(m_views);

    followAppearance(m_back,
                     [this] { m_back->setIcon(Symbols::icon("chevron.left"_sym, Theme::textPrimary())); });
    m_back->setIconSize(QSize(15, 15));
    QFont counterFont = Theme::systemFont(12, QFont::Bold);
    counterFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    applyTextStyle(m_counter, counterFont, Theme::textMuted);
    m_counter->setAlignment(Qt::AlignCenter);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 8, 18, 10);
    header->addWidget(m_back);
    header->addStretch(1);
    header->addWidget(m_counter);
    header->addStretch(1);
    header->addWidget(m_pill);

    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(24, 0, 24, 0);
    progressRow->addWidget(m_progress);

    PrimaryButtonStyle::apply(m_primary);
    m_primary->setAutoDefault(false);
    m_primary->setMinimumWidth(150 + 32);
    // The spinner is a plain child of the button, outside any layout, so setWorking() has to place
    // it by hand.
    m_spinner->setParent(m_primary);
    m_spinner->hide();
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    footer->setSpacing(12);
    footer->addWidget(m_skip);
    footer->addStretch(1);
    footer->addWidget(m_primary);

    auto* steps = new QWidget;
    auto* stepRows = new QVBoxLayout(steps);
    stepRows->setContentsMargins(0, 0, 0, 0);
    stepRows->setSpacing(0);
    stepRows->addLayout(header);
    stepRows->addLayout(progressRow);
    stepRows->addWidget(m_area, 1);
    stepRows->addLayout(footer);
    m_views->addWidget(steps);

    connect(m_back, &QPushButton::clicked, this, &SignUpWizard::back);
    connect(m_skip, &QPushButton::clicked, this, &SignUpWizard::skip);
    connect(m_primary, &QPushButton::clicked, this, &SignUpWizard::advanceOrFinish);
    connect(&Loc::shared(), &Loc::langChanged, this, &SignUpWizard::retranslate);
    // Comes last because it uses the area, the progress bar and the buttons, and fills in their
    // texts through retranslate().
    showStep(0, 0);
}

SignUpPage* SignUpWizard::page() const
{
    return m_area->page();
}

qreal SignUpWizard::progressTarget() const
{
    return m_progress->target();
}

// Builds a fresh page for the step and brings the rest of the dialog in line with it. The page
// takes its input from m_answers and its message from m_err, so a message meant for the new step
// must be set before this call.
void SignUpWizard::showStep(int step, int direction)
{
    // Keeps the step within 0 and the last index, so a move past either end stays on the end step.
    m_step = std::clamp(step, 0, SignUpForm::total - 1);
    auto* page = new SignUpPage(m_step, m_answers, *m_auth);
    connect(page, &SignUpPage::signInRequested, this, &QDialog::reject);
    connect(page, &SignUpPage::providerFailed, this, [this](const QString& message) { setMessage(message); });
    page->setMessage(m_err);
    m_area->show(page, direction);
    // Counts the shown step as reached: with a total of 8, step 0 gives 1/8 = 0.125 and the last
    // step gives 1.
    m_progress->setTarget(qreal(m_step + 1) / SignUpForm::total);
    retranslate();
}

// Sets every text that depends on the language or the step, which is why it runs after a step
// change as well as after a language change.
void SignUpWizard::retranslate()
{
    setWindowTitle(authScreenText(u"createAccount"_s, Loc::shared().lang()));
    m_back->setAccessibleName(authScreenText(u"regBack"_s, Loc::shared().lang()));
    m_counter->setText(TextFill::braces(
        authScreenText(u"regStepOf"_s, Loc::shared().lang()),
        {{u"n"_s, QString::number(m_step + 1)}, {u"total"_s, QString::number(SignUpForm::total)}}));
    m_skip->setText(authScreenText(u"regSkip"_s, Loc::shared().lang()));
    m_skip->setAccessibleName(authScreenText(u"regSkip"_s, Loc::shared().lang()));
    // Visibility depends on the step, not the language, and is refreshed here because showStep()
    // ends with this method.
    m_skip->setVisible(SignUpForm::offersSkip(m_step));
    const QString primary =
        authScreenText(m_step < SignUpForm::total - 1 ? u"regNext"_s : u"regFinish"_s, Loc::shared().lang());
    m_primary->setText(primary);
    m_primary->setAccessibleName(primary);
    // Null until showSuccess() has made the success view.
    if (m_successText)
        m_successText->setText(authScreenText(u"regCheckEmail"_s, Loc::shared().lang()));
    if (m_successSignIn) {
        m_successSignIn->setText(authScreenText(u"signIn"_s, Loc::shared().lang()));
        m_successSignIn->setAccessibleName(authScreenText(u"signIn"_s, Loc::shared().lang()));
    }
    // A page shows its texts in the language it was built in: a change rebuilds it in place.
    if (SignUpPage* shown = m_area->page(); shown && !m_working) {
        // After showStep() the page is already in the current language, so this does nothing then.
        // After a language change the new page takes the old one's place without a slide, with the
        // answers and the message carried over. While a submission is running the page is left as
        // it is.
        if (shown->language() != Loc::shared().lang()) {
            auto* rebuilt = new SignUpPage(m_step, m_answers, *m_auth);
            connect(rebuilt, &SignUpPage::signInRequested, this, &QDialog::reject);
            connect(rebuilt, &SignUpPage::providerFailed, this,
                    [this](const QString& message) { setMessage(message); });
            rebuilt->setMessage(m_err);
            m_area->show(rebuilt, 0);
        }
    }
}

void SignUpWizard::setMessage(std::optional<QString> message)
{
    // Stored as well as shown, so that a page built later can be given the same message. An empty
    // optional clears both.
    m_err = std::move(message);
    if (SignUpPage* shown = m_area->page())
        shown->setMessage(m_err);
}

void SignUpWizard::setWorking(bool working)
{
    m_working = working;
    m_primary->setEnabled(!working);
    m_spinner->setVisible(working);
    if (working) {
        const qreal textWidth = QFontMetricsF(m_primary->font()).horizontalAdvance(m_primary->text());
        // Places the spinner 8 pixels left of the centred text: a button 182 wide, a text of 60
        // and a spinner of 13 give 91 - 30 - 8 - 13 = 40. This needs the button's text and size to
        // be set already.
        m_spinner->move(int(m_primary->width() / 2.0 - textWidth / 2 - 8 - m_spinner->width()),
                        (m_primary->height() - m_spinner->height()) / 2 - 1);
    }
}

void SignUpWizard::go(int delta)
{
    showStep(m_step + delta, delta > 0 ? 1 : -1);
}

void SignUpWizard::back()
{
    if (m_step > 0)
        go(-1);
    else
        reject();
}

void SignUpWizard::skip()
{
    if (SignUpForm::offersSkip(m_step))
        go(1);
}

void SignUpWizard::advanceOrFinish()
{
    // Guards against a second submission while the first is still awaited.
    if (m_working)
        return;
    // Stores the step's problem or, if there is none, clears the last message; m_err then tells
    // which it was.
    setMessage(SignUpForm::problem(m_step, m_answers));
    if (m_err)
        return;
    if (m_step >= SignUpForm::total - 1) {
        finish();
        return;
    }
    go(1);
}

void SignUpWizard::finish()
{
    // The rate is checked again because skip() leaves a step without checking its answers. The
    // message is set first so that the page showStep() builds for the rate step already shows it.
    if (!SignUpForm::rateValid(m_answers)) {
        setMessage(SignUpForm::problem(SignUpForm::rateStep, m_answers));
        showStep(SignUpForm::rateStep, -1);
        return;
    }
    if (!m_auth || !m_store)
        return;
    setMessage(std::nullopt);
    setWorking(true);
    // The lambda captures nothing: its closure is gone once this statement ends, while parameters
    // are kept in the coroutine's own frame. The answers are passed as a copy, so edits made
    // during the wait don't reach the submission. The two stores are references and have to
    // outlive it.
    [](QPointer<SignUpWizard> self, AuthStore& auth, AppStore& store,
       Onboarding answers) -> QCoro::Task<void> {
        const AuthStore::RegisterResult result =
            co_await SignUpSubmission::submit(auth, store, std::move(answers));
        // The dialog may have been destroyed during the wait. The QPointer is then null and the
        // result is dropped.
        if (!self)
            co_return;
        switch (result.kind()) {
        case AuthStore::RegisterResult::Kind::failed:
            self->setMessage(result.message());
            break;
        case AuthStore::RegisterResult::Kind::emailExists:
            // Set before the step changes, so the new e-mail page is built with this message. Step
            // 1 is the one that holds the e-mail field.
            self->setMessage(authScreenText(u"regEmailTaken"_s, Loc::shared().lang()));
            self->showStep(1, -1);
            break;
        case AuthStore::RegisterResult::Kind::needsConfirmation:
            self->showSuccess();
            break;
        case AuthStore::RegisterResult::Kind::signedIn:
            self->accept();
            break;
        }
        // Reached after each of the four outcomes, so the main button can be used again after a
        // failure.
        self->setWorking(false);
    }(this, *m_auth, *m_store, m_answers);
}

// Used when the account still needs confirming. It adds a second view and switches to it, which
// also takes the header and footer with their buttons out of sight.
void SignUpWizard::showSuccess()
{
    m_sent = true;
    auto* success = new QWidget;
    auto* rows = new QVBoxLayout(success);
    rows->setContentsMargins(40, 40, 40, 40);
    rows->setSpacing(18);
    rows->addStretch(1);
    rows->addWidget(new SuccessBadge, 0, Qt::AlignHCenter);
    m_successText = new QLabel;
    QFont font = Theme::systemFont(16, QFont::DemiBold);
    applyTextStyle(m_successText, font, Theme::textPrimary);
    m_successText->setWordWrap(true);
    m_successText->setAlignment(Qt::AlignCenter);
    m_successText->setFixedWidth(320);
    m_successText->setAccessibleName(u"Check your email"_s);
    rows->addWidget(m_successText, 0, Qt::AlignHCenter);
    m_successSignIn = new QPushButton;
    PrimaryButtonStyle::apply(m_successSignIn);
    m_successSignIn->setAutoDefault(false);
    // Closes the dialog as accepted, the same result as a sign-up that signs the user in directly.
    connect(m_successSignIn, &QPushButton::clicked, this, &QDialog::accept);
    rows->addWidget(m_successSignIn, 0, Qt::AlignHCenter);
    rows->addStretch(1);
    m_views->addWidget(success);
    m_views->setCurrentWidget(success);
    // The label and button above were made without text; this call fills them, now that both
    // pointers are set.
    retranslate();
}

#include "moc_SignUpWizard.cpp"
