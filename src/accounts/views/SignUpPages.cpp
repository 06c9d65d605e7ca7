/*
 * Builds the contents of one sign-up step and the rows its choice lists are made of. A page is
 * made for one step number and one language; its constructor picks the widgets for that step, and
 * they write straight into the Onboarding object the page holds by reference, so that object has
 * to outlive the page. Since the answers live outside the page, a page can be thrown away and
 * built again with what the user entered still there. Provider failures and the wish to sign in go
 * out as signals, and the message line is filled from outside.
 */
#include "accounts/views/SignUpPages.h"

#include "accounts/views/AuthField.h"
#include "accounts/views/FlowChips.h"
#include "accounts/views/ProviderButtons.h"
#include "platform/icons/Symbols.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// Shared by sizeHint() and paintEvent(), so the height a row asks for fits the text it draws.
QFont rowFont()
{
    return Theme::systemFont(14, QFont::Medium);
}

// The label has no parent yet; the layout it is added to gives it one. The text is looked up once,
// in the language current at that moment.
QLabel* hint(const QString& key)
{
    auto* line = new QLabel(authScreenText(key, Loc::shared().lang()));
    applyTextStyle(line, Theme::systemFont(12), Theme::textMuted);
    line->setWordWrap(true);
    return line;
}

} // namespace

// Choice rows

ChoiceRow::ChoiceRow(QString value, QString label, QWidget* parent)
    : QAbstractButton(parent), m_value(std::move(value))
{
    // The label goes into the button's own text, which paintEvent() reads back. The value stays
    // apart from it: that is what gets stored in the answers, so the stored answer doesn't depend
    // on the interface language.
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
}

// Changes this row alone; clearing the other rows of the list is up to the click handler made in
// SignUpPage::choices().
void ChoiceRow::setChosen(bool chosen)
{
    m_chosen = chosen;
    // The row isn't a checkable button and draws its check itself, so assistive technology learns
    // the state from this description.
    setAccessibleDescription(chosen ? u"selected"_s : QString());
    update();
}

QSize ChoiceRow::sizeHint() const
{
    // The height is the font's height plus 26, about 13 above and below the text: a font height of
    // 17 gives 43. The width is a starting value, since the size policy lets the row grow sideways
    // but not upwards.
    return QSize(200, int(std::ceil(QFontMetricsF(rowFont()).height() + 26)));
}

void ChoiceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An inset of half the 1.5 pen width keeps the whole outline inside the widget; drawn on the
    // edge itself, its outer half would be cut off.
    const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QPainterPath path = Painting::continuousRoundedRect(shape, 12);
    painter.fillPath(path, m_chosen ? Theme::primary.withOpacity(0.12) : Theme::surface());
    // Focus and choice share the primary outline, but only the chosen row gets the tinted fill and
    // the check, so a focused row can still be told from a chosen one.
    painter.setPen(QPen(m_chosen || hasFocus() ? Theme::primary() : Theme::divider(), 1.5));
    painter.drawPath(path);
    const QRectF content = shape.adjusted(16, 0, -16, 0);
    painter.setFont(rowFont());
    painter.setPen(Theme::textPrimary());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
    const qreal icon = 18;
    // The icon square touches the right end of the padded content and is centred in height: with
    // content ending at 300 and centred at 22, it starts at 282, 13.
    const QRectF box(content.right() - icon, content.center().y() - icon / 2, icon, icon);
    if (m_chosen) {
        Symbols::paint(painter, "checkmark.circle.fill"_sym, box, Theme::primary());
    } else {
        painter.setPen(QPen(Theme::textFaint(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

// Pages

SignUpPage::SignUpPage(int step, Onboarding& answers, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_language(Loc::shared().lang())
    , m_answers(answers)
    , m_message(new QLabel)
{
    // The layout belongs to the page, so the widgets added below become its children and go when
    // the page is deleted.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(28, 16, 28, 0);
    rows->setSpacing(18);

    QFont titleFont = Theme::systemFont(26, QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    auto* title = new QLabel(authScreenText(SignUpForm::titleKeys().value(step), Loc::shared().lang()));
    applyTextStyle(title, titleFont, Theme::textPrimary);
    title->setWordWrap(true);
    // Caps the wrapped title at two lines, rounded up so the second isn't clipped: a line spacing
    // of 31.2 gives 62.4, hence 63.
    title->setMaximumHeight(int(std::ceil(2 * QFontMetricsF(titleFont).lineSpacing())));
    title->setAccessibleName(title->text());
    rows->addWidget(title);

    // Each case names the answer it edits by a pointer to member, which lets field() and choices()
    // serve every step. A step number without a case gets the title and the message line but no
    // input.
    switch (step) {
    case 0: {
        rows->addWidget(field(authScreenText(u"fullName"_s, Loc::shared().lang()), &Onboarding::name, false));
        auto* apple = new AppleAuthButton(auth, true);
        auto* google = new GoogleAuthButton(auth);
        // The page doesn't show a provider failure itself. It passes the message up, and the
        // wizard stores it and hands it back through setMessage().
        connect(apple, &ProviderButton::failed, this, &SignUpPage::providerFailed);
        connect(google, &ProviderButton::failed, this, &SignUpPage::providerFailed);
        rows->addWidget(apple);
        rows->addWidget(google);
        break;
    }
    case 1:
        rows->addWidget(field(authScreenText(u"email"_s, Loc::shared().lang()), &Onboarding::email, false));
        break;
    case 2:
        rows->addWidget(
            field(authScreenText(u"password"_s, Loc::shared().lang()), &Onboarding::password, true));
        rows->addWidget(
            field(authScreenText(u"confirmPassword"_s, Loc::shared().lang()), &Onboarding::confirm, true));
        rows->addWidget(hint(u"regPwHint"_s));
        break;
    case 3:
        rows->addWidget(choices(SignUpForm::roleOptions(), &Onboarding::role));
        break;
    case 4:
        rows->addWidget(choices(SignUpForm::trackOptions(), &Onboarding::track));
        break;
    case 5:
        rows->addWidget(choices(SignUpForm::teamSizeOptions(), &Onboarding::teamSize));
        break;
    case 6: {
        rows->addWidget(
            field(authScreenText(u"hourlyRate"_s, Loc::shared().lang()), &Onboarding::rate, false));
        auto* chips = new FlowChips(SignUpForm::currencies());
        chips->setAccessibleName(u"Currency"_s);
        // The chips start from the stored currency, so coming back to this step shows the earlier
        // choice.
        chips->setSelected(m_answers.currency);
        connect(chips, &FlowChips::chosen, this, [this](const QString& code) { m_answers.currency = code; });
        rows->addWidget(chips);
        rows->addWidget(hint(u"qRateHint"_s));
        break;
    }
    case 7:
        rows->addWidget(choices(SignUpForm::referralOptions(), &Onboarding::referral));
        break;
    default:
        break;
    }

    // Made for every step, but hidden until setMessage() brings a text, so that it takes no room
    // in the layout before then.
    m_message->setWordWrap(true);
    m_message->setAccessibleName(u"Message"_s);
    applyTextStyle(m_message, Theme::systemFont(12), Theme::danger);
    m_message->hide();
    rows->addWidget(m_message);

    if (step <= 1) {
        auto* link = new QHBoxLayout;
        link->setSpacing(6);
        auto* question = new QLabel(authScreenText(u"alreadyHaveAccount"_s, Loc::shared().lang()));
        applyTextStyle(question, Theme::systemFont(12), Theme::textMuted);
        auto* signIn = new QPushButton(authScreenText(u"signIn"_s, Loc::shared().lang()));
        signIn->setAccessibleName(authScreenText(u"signIn"_s, Loc::shared().lang()));
        signIn->setFlat(true);
        signIn->setAutoDefault(false);
        signIn->setFont(Theme::systemFont(12, QFont::DemiBold));
        pointerCursor(signIn);
        // A style sheet holds the colour as fixed text, so it has to be put together again
        // whenever the appearance changes.
        followAppearance(signIn, [signIn] {
            signIn->setStyleSheet(
                u"QPushButton { border: none; background: transparent; padding: 2px 0; color: %1; }"
                "QPushButton:focus { text-decoration: underline; }"_s.arg(Theme::primaryDeep().name()));
        });
        connect(signIn, &QPushButton::clicked, this, &SignUpPage::signInRequested);
        link->addWidget(question);
        link->addWidget(signIn);
        link->addStretch(1);
        rows->addLayout(link);
    }
    rows->addStretch(1);
}

void SignUpPage::setMessage(const std::optional<QString>& message)
{
    // No value hides the line and also clears its text, so an old message can't show up again
    // later.
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

QWidget* SignUpPage::field(const QString& title, QString Onboarding::*answer, bool secure)
{
    auto* entry = new AuthField(title, secure);
    entry->setAlwaysLight(true);
    // The stored answer is put in before the signal is connected, so filling the field doesn't
    // write the answer back. After that every edit is stored at once, with no separate save when
    // the page is left.
    entry->setText(m_answers.*answer);
    connect(entry, &QLineEdit::textChanged, this,
            [this, answer](const QString& text) { m_answers.*answer = text; });
    return entry;
}

QWidget* SignUpPage::choices(const ChoiceOptions& options, QString Onboarding::*answer)
{
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    QList<ChoiceRow*> made;
    for (const auto& [value, labelKey] : options.valuesAndLabelKeys) {
        auto* row = new ChoiceRow(value, authScreenText(labelKey, Loc::shared().lang()));
        // Marks the row whose value equals the stored answer. If none matches, the list starts
        // with no row chosen.
        row->setChosen(m_answers.*answer == value);
        rows->addWidget(row);
        made.append(row);
    }
    // A second loop is needed because each handler keeps its own copy of the finished list;
    // connected in the first loop, the first row would know only itself.
    for (ChoiceRow* row : made) {
        connect(row, &QAbstractButton::clicked, this, [this, answer, row, made] {
            m_answers.*answer = row->value();
            // Exactly the clicked row ends up chosen: with three rows, a click on the second sets
            // false, true, false. Clicking the chosen row again leaves it chosen.
            for (ChoiceRow* other : made)
                other->setChosen(other == row);
        });
    }
    return list;
}

#include "moc_SignUpPages.cpp"
