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
#include "ui/ThemedText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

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

std::optional<AuthLang> langOf(const QString& code)
{
    for (const AuthLang& language : authLangs()) {
        if (language.code == code)
            return language;
    }
    return std::nullopt;
}

// One language of the popover.
class LanguageRow : public QAbstractButton
{
public:
    LanguageRow(const AuthLang& language, QWidget* parent) : QAbstractButton(parent), m_language(language)
    {
        setText(language.native);
        setAccessibleName(language.native);
        setFocusPolicy(Qt::StrongFocus);
        setFixedWidth(LanguagePillPopover::rowWidth);
        pointerCursor(this);
    }

    const QString& code() const { return m_language.code; }
    bool isCurrent() const { return Loc::shared().lang() == m_language.code; }

    QSize sizeHint() const override
    {
        const qreal line = std::max(QFontMetricsF(font()).height(), QFontMetricsF(nameFont()).height());
        return QSize(LanguagePillPopover::rowWidth, int(std::ceil(line + 18)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isCurrent())
            painter.fillRect(rect(), Theme::primary.withOpacity(0.1));
        else if (hasFocus())
            painter.fillRect(rect(), Theme::primary.withOpacity(0.05));
        const QRectF content = QRectF(rect()).adjusted(14, 9, -14, -9);
        painter.setFont(font());
        painter.setPen(Theme::textPrimary());
        const qreal flagWidth = QFontMetricsF(font()).horizontalAdvance(m_language.flag);
        painter.drawText(QRectF(content.left(), content.top(), flagWidth + 1, content.height()),
                         Qt::AlignVCenter, m_language.flag);
        painter.setFont(nameFont());
        painter.drawText(
            QRectF(content.left() + flagWidth + 8, content.top(), content.width(), content.height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_language.native);
        if (isCurrent()) {
            const qreal check = 12;
            Symbols::paint(painter, "checkmark"_sym,
                           QRectF(content.right() - check, content.center().y() - check / 2, check, check),
                           Theme::primary());
        }
    }

private:
    static QFont nameFont() { return Theme::systemFont(13); }

    AuthLang m_language;
};

} // namespace

// The popover

LanguagePillPopover::LanguagePillPopover(QWidget* owner) : QFrame(owner, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(authScreenText(u"langPrompt"_s, Loc::shared().lang()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(2);
    auto* header = new QLabel(authScreenText(u"langPrompt"_s, Loc::shared().lang()));
    applyTextStyle(header, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
    header->setAlignment(Qt::AlignCenter);
    header->setContentsMargins(0, 12, 0, 6);
    column->addWidget(header);
    for (const AuthLang& language : authLangs()) {
        auto* row = new LanguageRow(language, this);
        const QString code = language.code;
        connect(row, &QAbstractButton::clicked, this, [this, code] { emit picked(code); });
        column->addWidget(row, 0, Qt::AlignHCenter);
        m_rows.append(row);
    }
    followAppearance(this);
}

void LanguagePillPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void LanguagePillPopover::keyPressEvent(QKeyEvent* event)
{
    const int focused = int(m_rows.indexOf(qobject_cast<QAbstractButton*>(focusWidget())));
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Down:
        m_rows.at(std::min(int(m_rows.size()) - 1, focused + 1))->setFocus(Qt::TabFocusReason);
        break;
    case Qt::Key_Up:
        m_rows.at(std::max(0, focused - 1))->setFocus(Qt::BacktabFocusReason);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused >= 0)
            m_rows.at(focused)->click();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The pill

LanguagePill::LanguagePill(AuthStore& auth, AppStore& store, QWidget* parent)
    : QAbstractButton(parent), m_auth(&auth), m_store(&store)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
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
    if (m_popover)
        return;
    auto* popover = new LanguagePillPopover(this);
    connect(popover, &LanguagePillPopover::picked, this, &LanguagePill::pick);
    m_popover = popover;
    popover->adjustSize();
    QPoint below = mapToGlobal(QPoint((width() - popover->width()) / 2, height()));
    if (const QScreen* shownOn = screen()) {
        const QRect area = shownOn->availableGeometry();
        below.setX(
            std::clamp(below.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
    }
    popover->move(below);
    popover->show();
    for (QAbstractButton* row : popover->rows()) {
        if (static_cast<LanguageRow*>(row)->isCurrent())
            row->setFocus();
    }
}

void LanguagePill::pick(const QString& code)
{
    Loc::shared().setLang(code);
    UserDefaults::open().setValue(u"ui_language"_s, code);
    if (m_auth && m_store && m_auth->isSignedIn())
        AccountProfileWrites::saveLanguage(*m_store, *m_auth, code);
    if (m_popover)
        m_popover->close();
}
