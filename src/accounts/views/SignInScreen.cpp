/*
 * Builds the sign-in screen and keeps it in step with the session store. The constructor lays out
 * logo, header and card, connects the signals and leaves the blocks in their hidden starting
 * state; the first show then plays the entrance. User actions go to the store, and its change
 * signals come back through showStoreState(), which refreshes messages, the resend button and the
 * checkbox. updateSignInEnabled() follows the fields and the busy state. Waiting work runs in
 * coroutines that check whether the screen still exists before touching it.
 */
#include "accounts/views/SignInScreen.h"

#include "accounts/AuthStore.h"
#include "accounts/SignUpForm.h"
#include "accounts/views/AuthField.h"
#include "accounts/views/BleedColumn.h"
#include "accounts/views/LanguagePill.h"
#include "accounts/views/LogoTile.h"
#include "accounts/views/ProviderButtons.h"
#include "accounts/views/ResendConfirmationButton.h"
#include "accounts/views/RiseIn.h"
#include "accounts/views/SignUpWizard.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The width of the visible card; the column is made wider by the card's shadow margins on both
// sides.
constexpr int columnWidth = 380;
constexpr qreal cardRadius = 16;
constexpr qreal cardShadowRadius = 22;
constexpr QPointF cardShadowOffset{0, 12};
constexpr int cardPadding = 20;

QMargins cardShadowRoom()
{
    return Painting::shadowMargins(cardShadowRadius * 1.5, cardShadowOffset).toMargins();
}

// The sign-in card: the surface in a rounded rectangle with a hairline
// outline and a warm shadow, which it keeps room for around itself.
class SignInCard : public QWidget
{
public:
    explicit SignInCard(QWidget* parent = nullptr) : QWidget(parent)
    {
        // The shadow's colour is fixed in the stored image, so a change of appearance discards it.
        // The empty image then fails the size check in paintEvent() and is drawn again.
        followAppearance(this, [this] { m_shadow = {}; });
    }

    QMargins bleed() const { return cardShadowRoom(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).marginsRemoved(bleed().toMarginsF());
        const QPainterPath shape = Painting::continuousRoundedRect(card, cardRadius);
        const qreal ratio = devicePixelRatioF();
        // The image's size is in device pixels, so this one comparison notices both a resize and a
        // new pixel ratio. A card of 430 by 300 at ratio 1.5 needs 645 by 450.
        if (m_shadow.size() != size() * ratio) {
            m_shadow = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_shadow.setDevicePixelRatio(ratio);
            // A new QImage holds undefined pixels, so it has to be cleared before the shadow is
            // blended in.
            m_shadow.fill(Qt::transparent);
            QPainter shadowPainter(&m_shadow);
            Painting::paintShadow(shadowPainter, shape, Theme::warmShadow(), cardShadowRadius,
                                  cardShadowOffset);
        }
        painter.drawImage(QPointF(0, 0), m_shadow);
        // The surface goes over the shadow image, so the shadow shows only outside the card; the
        // outline comes last to stay on top.
        painter.fillPath(shape, Theme::surface());
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(Painting::continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius));
    }

private:
    QImage m_shadow;
};

// A thin rule in the divider colour.
class Rule : public QWidget
{
public:
    // A width of 0 makes a rule that stretches with its layout; a positive width is fixed.
    Rule(int width, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(1);
        if (width > 0)
            setFixedWidth(width);
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::divider()); }
};

// A plain text button: no frame or fill, the pointing hand over it.
QPushButton* linkButton(const QFont& font, const ThemeColor& color)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFont(font);
    button->setFocusPolicy(Qt::StrongFocus);
    pointerCursor(button);
    followAppearance(button, [button, color] {
        // A style sheet holds colours as plain text, so it is written again on each change of
        // appearance. HexArgb keeps the alpha of 0.45, which the default name() format would drop.
        button->setStyleSheet(
            u"QPushButton { border: none; background: transparent; padding: 2px 0; color: %1; }"
            "QPushButton:disabled { color: %2; }"
            "QPushButton:focus { text-decoration: underline; }"_s.arg(
                color().name(), color.withOpacity(0.45).name(QColor::HexArgb)));
    });
    return button;
}

QLabel* label(const QFont& font, const ThemeColor& color, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* made = new QLabel;
    applyTextStyle(made, font, color);
    made->setAlignment(alignment);
    return made;
}

QFont spaced(QFont font, qreal spacing)
{
    // Absolute spacing is added after each letter whatever the font's size: -0.5 tightens the
    // title, 2 spreads the tagline.
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace

SignInScreen::SignInScreen(AuthStore& auth, AppStore& store, QWidget* parent)
    : AuthBG(parent), m_auth(&auth), m_store(&store)
{
    // Lets the screen itself hold the focus, so that keyPressEvent() also gets Return when no
    // field is active.
    setFocusPolicy(Qt::StrongFocus);
    m_pill = new LanguagePill(auth, store);
    m_logo = new LogoTile(92);
    m_header = buildHeader();
    m_card = buildCard();
    m_updateSlot = new QWidget;
    m_updateSlot->setAccessibleName(u"Update notice"_s);
    m_updateSlot->hide();

    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(22, 18, 22, 0);
    topBar->addStretch(1);
    topBar->addWidget(m_pill);

    auto* column = new QWidget;
    const QMargins logoBleed = m_logo->bleed();
    const QMargins cardBleed = static_cast<SignInCard*>(m_card)->bleed();
    auto* stack = new BleedColumn(column);
    // The margins hold the shadows that reach beyond the logo and the card; without them the
    // column's edge would cut these off.
    stack->setContentsMargins(cardBleed.left(), logoBleed.top(), cardBleed.right(), cardBleed.bottom());
    stack->addWidget(m_logo, 0, logoBleed);
    stack->addWidget(m_header, 18, {}, true);
    stack->addWidget(m_card, 18, cardBleed, true);
    stack->addWidget(m_updateSlot, 18, {}, true);
    column->setFixedWidth(columnWidth + cardBleed.left() + cardBleed.right());

    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(column);
    centred->addStretch(1);

    auto* content = new QWidget;
    // In a window lower than this the content scrolls rather than being squeezed; in a taller one
    // the stretches above and below centre it.
    content->setMinimumHeight(720);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addStretch(1);
    rows->addLayout(topBar);
    rows->addSpacing(24 - logoBleed.top());
    rows->addLayout(centred);
    // The card's shadow room already counts towards the gap of 40 below it: a margin of 30 leaves
    // 10 to add, and one of 45 leaves 0.
    rows->addSpacing(std::max(0, 40 - cardBleed.bottom()));
    rows->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    // The backdrop shows through: nothing of the scroll area paints a background.
    // (setWidget() turns the content's background on, so this comes after it.)
    for (QWidget* clear : {static_cast<QWidget*>(m_scroll), m_scroll->viewport(), content})
        clear->setAutoFillBackground(false);
    auto* screen = new QVBoxLayout(this);
    screen->setContentsMargins(0, 0, 0, 0);
    screen->addWidget(m_scroll);

    connect(m_email, &QLineEdit::textChanged, this, &SignInScreen::updateSignInEnabled);
    connect(m_password, &QLineEdit::textChanged, this, &SignInScreen::updateSignInEnabled);
    connect(m_password, &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(m_signIn, &QPushButton::clicked, this, &SignInScreen::submit);
    connect(m_forgot, &QPushButton::clicked, this, &SignInScreen::forgotPassword);
    connect(m_create, &QPushButton::clicked, this, &SignInScreen::openSignUp);
    // showStoreState() sets the checkbox from the store, which lands here again; the comparison
    // stops that from being written back.
    connect(m_rememberMe, &QCheckBox::toggled, this, [this](bool on) {
        if (m_auth && m_auth->rememberMe() != on)
            m_auth->setRememberMe(on);
    });
    // A provider's failure is put into the store rather than shown directly, so it takes the same
    // path to the error line as other sign-in errors.
    auto putError = [this](const QString& message) {
        if (m_auth)
            m_auth->setLastError(message);
    };
    connect(m_apple, &ProviderButton::failed, this, putError);
    connect(m_google, &ProviderButton::failed, this, putError);
    // The signals share one slot that reads the whole state again, so the order in which they
    // arrive does not matter.
    for (auto signal : {&AuthStore::lastErrorChanged, &AuthStore::unconfirmedEmailChanged,
                        &AuthStore::isWorkingChanged, &AuthStore::rememberMeChanged})
        connect(&auth, signal, this, &SignInScreen::showStoreState);
    connect(&Loc::shared(), &Loc::langChanged, this, &SignInScreen::retranslate);

    RiseIn::prepare(m_header, 20);
    RiseIn::prepare(m_card, 26);
    // The same values as the start of the animations in playEntrance(), so the logo does not jump
    // when they begin.
    m_logo->setScale(0.6);
    m_logo->setOpacity(0);
    // Both calls reach into the widgets made by buildHeader() and buildCard(), so they come after
    // those. They fill in the texts and pick up any error the store already holds.
    retranslate();
    showStoreState();
}

// Creates the labels empty; retranslate() gives them their text, at the end of the constructor and
// after each change of language.
QWidget* SignInScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    m_title = label(spaced(Theme::systemFont(27, QFont::Black), -0.5), Theme::textPrimary);
    m_subtitle = label(Theme::systemFont(13), Theme::textMuted);
    m_subtitle->setWordWrap(true);
    m_tagline = label(spaced(Theme::systemFont(10, QFont::Black), 2), Theme::textFaint);
    auto* tagRow = new QHBoxLayout;
    tagRow->setSpacing(10);
    tagRow->addStretch(1);
    tagRow->addWidget(new Rule(26), 0, Qt::AlignVCenter);
    tagRow->addWidget(m_tagline);
    tagRow->addWidget(new Rule(26), 0, Qt::AlignVCenter);
    tagRow->addStretch(1);
    rows->addWidget(m_title);
    rows->addWidget(m_subtitle);
    rows->addSpacing(4);
    rows->addLayout(tagRow);
    return header;
}

QWidget* SignInScreen::buildCard()
{
    auto* card = new SignInCard;
    const QMargins room = card->bleed();
    auto* rows = new QVBoxLayout(card);
    // The padding counts from the visible card, so the shadow's room is added to it on each side.
    rows->setContentsMargins(room.left() + cardPadding, room.top() + cardPadding, room.right() + cardPadding,
                             room.bottom() + cardPadding);
    rows->setSpacing(12);

    m_email = new AuthField(QString(), false);
    m_password = new AuthField(QString(), true);
    m_info = label(Theme::systemFont(12), Theme::success, Qt::AlignLeft);
    m_info->setWordWrap(true);
    m_info->setAccessibleName(u"Information"_s);
    m_error = label(Theme::systemFont(12), Theme::danger, Qt::AlignLeft);
    m_error->setWordWrap(true);
    // Messages may carry the words of a server or a path: never read as markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAccessibleName(u"Error"_s);
    // Holds the error line and, when offered, the resend button, so that both appear and disappear
    // together.
    m_errorBlock = new QWidget;
    auto* errorRows = new QVBoxLayout(m_errorBlock);
    errorRows->setContentsMargins(0, 0, 0, 0);
    errorRows->setSpacing(8);
    errorRows->addWidget(m_error);

    m_rememberMe = new QCheckBox;
    m_rememberMe->setFont(Theme::systemFont(12));
    pointerCursor(m_rememberMe);
    followAppearance(m_rememberMe, [this] {
        QPalette palette = m_rememberMe->palette();
        palette.setColor(QPalette::WindowText, Theme::textMuted());
        palette.setColor(QPalette::Highlight, Theme::primary());
        palette.setColor(QPalette::Base, Theme::surfaceWarm());
        m_rememberMe->setPalette(palette);
    });

    m_signIn = new QPushButton;
    PrimaryButtonStyle::apply(m_signIn);
    m_signIn->setAutoDefault(false);
    // A child of the button but in no layout: updateSignInEnabled() positions it beside the text.
    m_spinner = new BusySpinner(13, BusySpinner::Shape::OpenArc, Qt::white, m_signIn);
    m_spinner->hide();

    m_forgot = linkButton(Theme::systemFont(12), Theme::textMuted);
    m_create = linkButton(Theme::systemFont(12, QFont::DemiBold), Theme::primaryDeep);
    auto* links = new QHBoxLayout;
    links->addWidget(m_forgot);
    links->addStretch(1);
    links->addWidget(m_create);

    m_or = label(Theme::systemFont(10, QFont::Bold), Theme::textFaint);
    auto* orRow = new QHBoxLayout;
    orRow->setContentsMargins(0, 2, 0, 2);
    orRow->setSpacing(10);
    orRow->addWidget(new Rule(0), 1, Qt::AlignVCenter);
    orRow->addWidget(m_or);
    orRow->addWidget(new Rule(0), 1, Qt::AlignVCenter);

    // The provider buttons take the store by reference, so m_auth must be set before the card is
    // built; the constructor's initialiser list sees to that.
    m_apple = new AppleAuthButton(*m_auth, false);
    m_google = new GoogleAuthButton(*m_auth);

    rows->addWidget(m_email);
    rows->addWidget(m_password);
    rows->addWidget(m_info);
    rows->addWidget(m_errorBlock);
    rows->addWidget(m_rememberMe);
    rows->addWidget(m_signIn);
    rows->addLayout(links);
    rows->addLayout(orRow);
    rows->addWidget(m_apple);
    rows->addWidget(m_google);
    return card;
}

void SignInScreen::retranslate()
{
    m_title->setText(authScreenText(u"welcomeBackTitle"_s, Loc::shared().lang()));
    m_subtitle->setText(authScreenText(u"welcomeBackSub"_s, Loc::shared().lang()));
    m_tagline->setText(authScreenText(u"splashTagline"_s, Loc::shared().lang()));
    m_email->setTitle(authScreenText(u"email"_s, Loc::shared().lang()));
    m_password->setTitle(authScreenText(u"password"_s, Loc::shared().lang()));
    m_rememberMe->setText(authScreenText(u"rememberMe"_s, Loc::shared().lang()));
    m_rememberMe->setAccessibleName(authScreenText(u"rememberMe"_s, Loc::shared().lang()));
    m_signIn->setText(authScreenText(u"signIn"_s, Loc::shared().lang()));
    m_signIn->setAccessibleName(authScreenText(u"signIn"_s, Loc::shared().lang()));
    m_forgot->setText(authScreenText(u"forgotPassword"_s, Loc::shared().lang()));
    m_forgot->setAccessibleName(authScreenText(u"forgotPassword"_s, Loc::shared().lang()));
    m_create->setText(authScreenText(u"createAccount"_s, Loc::shared().lang()));
    m_create->setAccessibleName(authScreenText(u"createAccount"_s, Loc::shared().lang()));
    m_or->setText(authScreenText(u"orDivider"_s, Loc::shared().lang()));
    // The new button text has another width, and the spinner's position depends on it.
    updateSignInEnabled();
}

void SignInScreen::showStoreState()
{
    if (!m_auth)
        return;
    // The information text belongs to the screen and not to the store, so code that changes it has
    // to call this method itself.
    m_info->setText(m_infoText.value_or(QString()));
    m_info->setVisible(m_infoText.has_value());
    const std::optional<QString>& error = m_auth->lastError();
    m_error->setText(error.value_or(QString()));
    m_errorBlock->setVisible(error.has_value());

    const std::optional<QString>& unconfirmed = m_auth->unconfirmedEmail();
    // A resend is offered only beside an error and with an unconfirmed address; either one alone
    // is not enough.
    const bool offerResend = error && unconfirmed;
    // The resend button's address is fixed when it is made, so a different address needs a new
    // button. With the same address it is kept, along with its countdown. The first test also
    // guards the dereference, since `unconfirmed` may be empty when nothing is offered.
    if (m_resend && (!offerResend || m_resend->email() != *unconfirmed)) {
        delete m_resend;
        m_resend = nullptr;
    }
    if (offerResend && !m_resend) {
        m_resend = new ResendConfirmationButton(*m_auth, *unconfirmed);
        m_errorBlock->layout()->addWidget(m_resend);
        // It shows and hides with the error block. (Hidden by hand while the
        // screen itself is not on show yet, it would stay hidden for good.)
        m_resend->show();
    }
    if (m_rememberMe->isChecked() != m_auth->rememberMe())
        m_rememberMe->setChecked(m_auth->rememberMe());
    updateSignInEnabled();
}

void SignInScreen::updateSignInEnabled()
{
    const bool working = m_auth && m_auth->isWorking();
    // Signing in needs both fields and an idle store, while recovery below needs only the e-mail.
    m_signIn->setEnabled(!m_email->text().isEmpty() && !m_password->text().isEmpty() && !working);
    m_forgot->setEnabled(!m_email->text().isEmpty());
    m_spinner->setVisible(working);
    if (working) {
        const qreal textWidth = QFontMetricsF(m_signIn->font()).horizontalAdvance(m_signIn->text());
        // Puts the spinner 8 to the left of the centred text. In a button 340 wide with a text of
        // 60 and a spinner of 13, x is 170 - 30 - 8 - 13 = 119; the spinner ends at 132 and the
        // text starts at 140.
        m_spinner->move(int(m_signIn->width() / 2.0 - textWidth / 2 - 8 - m_spinner->width()),
                        (m_signIn->height() - m_spinner->height()) / 2 - 1);
    }
}

void SignInScreen::submit()
{
    if (!m_auth)
        return;
    // Clears what the last attempt left before anything else. The explicit showStoreState() is
    // needed for the information text, whose reset sends no signal.
    m_auth->setLastError(std::nullopt);
    m_auth->setUnconfirmedEmail(std::nullopt);
    m_infoText.reset();
    showStoreState();
    const QString email = SignUpForm::trimmedBlanks(m_email->text());
    const QString password = m_password->text();
    // Return in the password field comes straight here without asking the button, and an e-mail
    // can be emptied by the trimming, so both values are checked again. The password is used
    // exactly as typed.
    if (email.isEmpty() || password.isEmpty()) {
        m_auth->setLastError(authScreenText(u"fillBothFields"_s, Loc::shared().lang()));
        return;
    }
    // The result is not awaited here; errors and the busy state reach the card through the store's
    // signals.
    m_auth->signIn(email, password);
}

void SignInScreen::forgotPassword()
{
    if (!m_auth || m_email->text().isEmpty())
        return;
    QPointer<SignInScreen> self(this);
    [](QPointer<SignInScreen> self, QPointer<AuthStore> auth, QString email) -> QCoro::Task<void> {
        const std::optional<QString> confirmation = co_await auth->recoverPassword(email);
        // Without a confirmation text nothing changes here. The screen may also have been
        // destroyed during the request, hence the guarded pointer.
        if (self && confirmation) {
            self->m_infoText = confirmation;
            self->showStoreState();
        }
    }(self, m_auth, m_email->text());
}

void SignInScreen::openSignUp()
{
    // A wizard that is still open is left alone rather than joined by a second one.
    if (m_wizard || !m_auth || !m_store)
        return;
    m_wizard = new SignUpWizard(*m_auth, *m_store, this);
    m_wizard->setAttribute(Qt::WA_DeleteOnClose);
    m_wizard->open();
}

void SignInScreen::showEvent(QShowEvent* event)
{
    AuthBG::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not fill the fields again.
    if (event->spontaneous() || !m_auth)
        return;
    // Runs up to its first wait and then returns, so reading the keyring does not hold up the
    // entrance.
    fillRemembered();
    playEntrance();
}

QCoro::Task<void> SignInScreen::fillRemembered()
{
    const Alive alive(this);
    const std::optional<QString> email = co_await AuthStore::rememberedEmail();
    const std::optional<QString> password = co_await AuthStore::rememberedPassword();
    // Checked after both waits and before any member is used, because the screen or the store may
    // have gone in the meantime.
    if (!alive || !m_auth || !email)
        co_return;
    // Only an account the session still remembers is offered: the keyring may
    // still hold the e-mail and password of an account signed out of, when
    // removing them failed.
    const QList<RememberedAccount>& accounts = m_auth->accounts();
    // Case is ignored, so an address remembered with a capital letter still matches the same one
    // in lower case.
    if (std::none_of(accounts.cbegin(), accounts.cend(), [&](const RememberedAccount& account) {
            return account.email.compare(*email, Qt::CaseInsensitive) == 0;
        }))
        co_return;
    // The e-mail goes in only while its field is still empty, which keeps what the user typed
    // during the keyring reads. Filling it fires textChanged and so updates the buttons.
    if (m_email->text().isEmpty())
        m_email->setText(*email);
    if (password && m_password->text().isEmpty())
        m_password->setText(*password);
}

void SignInScreen::playEntrance()
{
    // The screen can be shown many times, but the entrance belongs to the first: the rise effects
    // are removed once they finish.
    if (m_entrancePlayed)
        return;
    m_entrancePlayed = true;
    auto* scale = new QPropertyAnimation(m_logo, "scale", m_logo);
    scale->setStartValue(0.6);
    scale->setEndValue(1.0);
    scale->setDuration(550);
    QEasingCurve spring(QEasingCurve::OutBack);
    // OutBack runs past the end value before settling, so the logo briefly grows beyond full size.
    spring.setOvershoot(1.0);
    scale->setEasingCurve(spring);
    auto* fade = new QPropertyAnimation(m_logo, "opacity", m_logo);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(350);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    scale->start(QAbstractAnimation::DeleteWhenStopped);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The blocks overlap in time: the header rises from 140 to 620 ms and the card from 280 to 800
    // ms, while the logo is done after 550 ms.
    RiseIn::play(m_header, 140, 480);
    RiseIn::play(m_card, 280, 520);
}

void SignInScreen::keyPressEvent(QKeyEvent* event)
{
    // The button's enabled state stands for both fields being filled and the store being idle.
    // Otherwise Return goes on to the base class like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_signIn->isEnabled()) {
        submit();
        event->accept();
        return;
    }
    AuthBG::keyPressEvent(event);
}

#include "moc_SignInScreen.cpp"
