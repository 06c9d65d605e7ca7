/*
 * Shows the store's password notice as a strip with a key mark, selectable text and a close
 * button. follow() is the one place that sets text and visibility, from the store's notice and
 * m_closed; restyle() renews the colours. The constructor ends with follow() so that a notice
 * already present shows without waiting for a signal.
 */
#include "accounts/views/PasswordNoticeBar.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "text/Loc.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace SymbolLiterals;

PasswordNoticeBar::PasswordNoticeBar(AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_auth(&auth)
    , m_mark(new QLabel(this))
    , m_text(new QLabel(this))
    , m_close(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    m_text->setFont(Theme::systemFont(12, QFont::Medium));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::TabFocus);
    pointerCursor(m_close);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(m_close, &QToolButton::clicked, this, [this] {
        m_closed = true;
        follow();
    });
    // Only a change of the notice reopens a closed strip. The language connection below calls
    // follow() without touching m_closed, so switching language leaves it closed.
    connect(&auth, &AuthStore::passwordNoticeChanged, this, [this] {
        m_closed = false;
        follow();
    });
    connect(&Loc::shared(), &Loc::langChanged, this, &PasswordNoticeBar::follow);
    followAppearance(this, [this] { restyle(); });
    follow();
}

void PasswordNoticeBar::follow()
{
    // A destroyed store counts as having no notice, which empties the text and hides the strip.
    const std::optional<QString> notice = m_auth ? m_auth->passwordNotice() : std::nullopt;
    m_text->setText(notice.value_or(QString()));
    m_text->setAccessibleName(notice.value_or(QString()));
    setAccessibleName(notice.value_or(QString()));
    m_close->setAccessibleName(Loc::shared().t(QStringLiteral("common.close")));
    setVisible(notice.has_value() && !m_closed);
}

// The mark and the close icon are rendered with their colour in them, so a change of appearance
// needs new ones, not just a repaint.
void PasswordNoticeBar::restyle()
{
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    m_text->setPalette(palette);
    m_mark->setPixmap(Symbols::pixmap("key.fill"_sym, 14, Theme::textMuted(), devicePixelRatioF()));
    m_close->setIcon(Symbols::icon("xmark"_sym, Theme::textMuted()));
    update();
}

void PasswordNoticeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::highlight());
    painter.setPen(Theme::divider());
    // QRect's bottom is its last row of pixels: in a strip 40 high the line falls on y = 39, still
    // inside the widget.
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

#include "moc_PasswordNoticeBar.cpp"
