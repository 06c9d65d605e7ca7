/*
 * Draws a strip with a warning mark, a text and a close button, shown or hidden by whether a
 * notice is given. A click on the button only emits closeRequested: the strip stays up until its
 * owner calls setNotice without a value. The background is read from the theme at each paint, the
 * two icons in the appearance callback.
 */
#include "composer/views/SaveNoticeBar.h"

#include "platform/icons/Symbols.h"
#include "text/Loc.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace SymbolLiterals;

SaveNoticeBar::SaveNoticeBar(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_close(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(8);

    auto* mark = new QLabel(this);
    row->addWidget(mark, 0, Qt::AlignVCenter);

    // Plain text keeps markup in a notice literal: "<b>" appears as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(m_text, Theme::systemFont(12, QFont::Medium), Theme::textPrimary);
    row->addWidget(m_text, 1, Qt::AlignVCenter);

    m_close->setAutoRaise(true);
    m_close->setAccessibleName(Loc::shared().t(QStringLiteral("common.close")));
    m_close->setFocusPolicy(Qt::StrongFocus);
    pointerCursor(m_close);
    connect(m_close, &QToolButton::clicked, this, &SaveNoticeBar::closeRequested);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    followAppearance(this, [this, mark] {
        mark->setPixmap(Symbols::pixmap("exclamationmark.triangle.fill"_sym, 14, Theme::primaryDeep(),
                                        devicePixelRatioF()));
        m_close->setIcon(Symbols::icon("xmark"_sym, Theme::textMuted()));
    });
    // Hidden explicitly, so showing the parent does not bring up an empty strip before the first
    // notice.
    hide();
}

void SaveNoticeBar::setNotice(const std::optional<QString>& notice)
{
    m_text->setText(notice.value_or(QString()));
    setAccessibleName(notice.value_or(QString()));
    // The presence of a value decides, not its text: an empty string still shows the strip.
    setVisible(notice.has_value());
}

void SaveNoticeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::highlight());
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::divider());
}

#include "moc_SaveNoticeBar.cpp"
