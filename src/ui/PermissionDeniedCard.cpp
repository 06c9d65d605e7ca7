/*
 * Builds a card body from a symbol with a title, a message and a button, and hands it to the base
 * card. The card checks nothing itself: a click is passed on as recheckRequested(), and the owner
 * reacts to it.
 */
#include "PermissionDeniedCard.h"

#include "ButtonStyles.h"
#include "SymbolView.h"
#include "ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

// The labels and the button start without a parent; the layouts make them children of the body.
PermissionDeniedCard::PermissionDeniedCard(const QString& title, const QString& message, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_title(new QLabel(title))
    , m_message(new QLabel(message))
    , m_recheckButton(new QPushButton(QStringLiteral("I've enabled it, recheck")))
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Aligned to the top so that the symbol stays beside the first line when the title wraps.
    header->addWidget(new SymbolView("lock.shield"_sym, 15, Theme::danger), 0, Qt::AlignTop);
    // Plain text, so that markup characters in the caller's text are shown as they are.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    applyTextStyle(m_title, Theme::systemFont(13, QFont::DemiBold), Theme::danger);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    applyTextStyle(m_message, Theme::systemFont(12), Theme::textMuted);
    column->addWidget(m_message);

    m_recheckButton->setIcon(Symbols::icon("arrow.clockwise"_sym, Qt::white));
    GhostButtonStyle::apply(m_recheckButton);
    connect(m_recheckButton, &QPushButton::clicked, this, &PermissionDeniedCard::recheckRequested);
    column->addWidget(m_recheckButton, 0, Qt::AlignLeft);

    setContent(body);
}

QString PermissionDeniedCard::title() const
{
    return m_title->text();
}

QString PermissionDeniedCard::message() const
{
    return m_message->text();
}

#include "moc_PermissionDeniedCard.cpp"
