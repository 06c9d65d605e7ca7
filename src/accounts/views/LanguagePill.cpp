/*
 * Draws a capsule-shaped button with the current interface language's flag and own name, and
 * applies the language picked from its popover. Sizing, painting and the accessible text ask
 * shownLanguage(), which reads Loc afresh, so the pill keeps no copy of the language. A click runs
 * openPopover(), the popover's chosen signal runs pick(), and pick() changes Loc, whose
 * langChanged signal renews the pill's labels, size and picture.
 */
#include "accounts/views/LanguagePill.h"

#include "accounts/AuthStore.h"
#include "accounts/flow/AccountProfileWrites.h"
#include "platform/icons/Symbols.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

constexpr qreal shadowRadius = 4;
constexpr QPointF shadowOffset{0, 1};
constexpr qreal itemSpacing = 7;
constexpr qreal chevronSize = 8;

QFont pillFlagFont()
{
    return Theme::systemFont(14);
}

QFont pillNameFont()
{
    return Theme::systemFont(12, QFont::DemiBold);
}

// Matches the code exactly; one that authLangs() does not list gives nullopt, and the caller
// supplies the fallback.
std::optional<AuthLang> langOf(const QString& code)
{
    for (const AuthLang& language : authLangs()) {
        if (language.code == code)
            return language;
    }
    return std::nullopt;
}

} // namespace

LanguagePill::LanguagePill(AuthStore& auth, AppStore& store, QWidget* parent)
    : QAbstractButton(parent), m_auth(&auth), m_store(&store)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
    // Accessible text, width and picture all depend on the language, so one function renews them
    // together. updateGeometry() is needed because the Fixed policy takes the width from
    // sizeHint(), which changes with the language's name.
    auto relabel = [this] {
        setAccessibleName(authScreenText(u"langPrompt"_s, Loc::shared().lang()));
        setAccessibleDescription(shownLanguage().native);
        updateGeometry();
        update();
    };
    relabel();
    connect(&Loc::shared(), &Loc::langChanged, this, relabel);
    connect(this, &QAbstractButton::clicked, this, &LanguagePill::openPopover);
}

AuthLang LanguagePill::shownLanguage() const
{
    return langOf(Loc::shared().lang()).value_or(AuthLang{u"en"_s, u"English"_s, u"🇬🇧"_s});
}

QMargins LanguagePill::shadowRoom() const
{
    return Painting::shadowMargins(shadowRadius, shadowOffset).toMargins();
}

// Adds up the pieces that paintEvent() lays out, so the two must change together; 24 is the
// padding of 12 on both sides. A flag 18 wide and a name 52 wide give 24 + 18 + 7 + 52 + 7 + 8 =
// 116, before the shadow's margins are added.
QSize LanguagePill::sizeHint() const
{
    const AuthLang shown = shownLanguage();
    const QFontMetricsF flags(pillFlagFont());
    const QFontMetricsF names(pillNameFont());
    const qreal width = 24 + flags.horizontalAdvance(shown.flag) + itemSpacing +
                        names.horizontalAdvance(shown.native) + itemSpacing + chevronSize;
    const qreal height = 14 + std::max(flags.height(), names.height());
    const QMargins room = shadowRoom();
    return QSize(int(std::ceil(width)) + room.left() + room.right(),
                 int(std::ceil(height)) + room.top() + room.bottom());
}

void LanguagePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Taking off the shadow's margins leaves the capsule; the further half unit keeps a 1-wide
    // outline within its edge.
    const QRectF shape =
        QRectF(rect()).marginsRemoved(shadowRoom().toMarginsF()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = Painting::continuousRoundedRect(shape, shape.height() / 2);
    Painting::paintShadow(painter, capsule, Theme::warmShadow(), shadowRadius, shadowOffset);
    painter.fillPath(capsule, Theme::surface());
    painter.setPen(QPen(hasFocus() ? Theme::primary() : Theme::divider(), hasFocus() ? 1.5 : 1));
    painter.drawPath(capsule);

    const AuthLang shown = shownLanguage();
    const QRectF content = shape.adjusted(12, 0, -12, 0);
    qreal x = content.left();
    painter.setFont(pillFlagFont());
    painter.setPen(Theme::textPrimary());
    const qreal flagWidth = QFontMetricsF(pillFlagFont()).horizontalAdvance(shown.flag);
    // The extra unit of width is slack against clipping by rounding; x below still moves on by the
    // measured width alone.
    painter.drawText(QRectF(x, content.top(), flagWidth + 1, content.height()), Qt::AlignVCenter, shown.flag);
    x += flagWidth + itemSpacing;
    painter.setFont(pillNameFont());
    const qreal nameWidth = QFontMetricsF(pillNameFont()).horizontalAdvance(shown.native);
    painter.drawText(QRectF(x, content.top(), nameWidth + 1, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown.native);
    x += nameWidth + itemSpacing;
    Symbols::paint(painter, "chevron.down"_sym,
                   QRectF(x, content.center().y() - chevronSize / 2, chevronSize, chevronSize),
                   Theme::textMuted());
}

void LanguagePill::openPopover()
{
    // One popover at a time: the QPointer turns null when the popover is destroyed, and only then
    // does a click build another.
    if (m_popover)
        return;
    const QString lang = Loc::shared().lang();
    m_popover = new LanguagePopover(LanguagePopover::Rows::Compact, lang, this,
                                    authScreenText(u"langPrompt"_s, lang));
    connect(m_popover, &LanguagePopover::chosen, this, &LanguagePill::pick);
    m_popover->popUp(0);
}

void LanguagePill::pick(const QString& code)
{
    Loc::shared().setLang(code);
    UserDefaults::open().setValue(u"ui_language"_s, code);
    // The profile is written only while both stores still exist and someone is signed in; the
    // setting on this machine has been saved by then in either case.
    if (m_auth && m_store && m_auth->isSignedIn())
        AccountProfileWrites::saveLanguage(*m_store, *m_auth, code);
    if (m_popover)
        m_popover->close();
}

#include "moc_LanguagePill.cpp"
