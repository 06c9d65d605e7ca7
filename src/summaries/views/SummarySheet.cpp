/*
 * Builds the dialog frame, the staged body and the two widgets that the summary sheets share, and
 * drives the drafting. The first show event starts regenerate(), which waits for consent, then for
 * the subclass's draft(), and calls redraw() before and after so that the subclass can bring its
 * widgets up to date. A subclass must call addStages() before showStage(), since the three stages
 * are null until then. Work that resumes after a wait first checks that the sheet still exists.
 */
#include "summaries/views/SummarySheet.h"

#include "accounts/AuthStore.h"
#include "accounts/views/BackdropSheet.h"
#include "ai/AIConsentStore.h"
#include "ai/views/AIOffNotice.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "ui/BrandLoader.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace SummarySheet {

QVBoxLayout* frame(QDialog* sheet, QSize size, SymbolName symbol, const QString& title,
                   const QString& heroText, int heroTextWidth)
{
    QVBoxLayout* column = backdropSheet(sheet, size, symbol, title);
    QLabel* subtitle = SheetChrome::text(heroText, Theme::systemFont(12.5), Theme::textMuted, true);
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(SheetChrome::hero(symbol, title, subtitle, heroTextWidth));
    return column;
}

QWidget* cardStack(const QList<QWidget*>& cards, CopyButton* copy)
{
    // Has no parent yet: its layout makes it the owner of the cards and the button, and the caller
    // gives it a place, as addStages() does.
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);
    for (QWidget* card : cards)
        column->addWidget(card);
    auto* copyBar = new QHBoxLayout;
    copyBar->addStretch(1);
    copyBar->addWidget(copy);
    column->addLayout(copyBar);
    return stack;
}

} // namespace SummarySheet

SummaryDialog::SummaryDialog(AppStore& store, AuthStore& auth, AIConsentStore& consent, bool generating,
                             QWidget* parent)
    : QDialog(parent), m_store(store), m_auth(auth), m_consent(consent), m_generating(generating)
{}

void SummaryDialog::addStages(QVBoxLayout* column, const QString& drafting, QWidget* cards)
{
    m_notice = new AIOffNotice(
        false, [this] { regenerate(); }, m_consent);
    m_loader = new BrandLoader(drafting);
    m_cards = cards;
    column->addWidget(m_notice);
    column->addWidget(m_loader);
    column->addWidget(m_cards);
    // Hidden stages take no room in a layout, so this stretch takes the spare height and keeps the
    // visible stage at the top.
    column->addStretch(1);
}

void SummaryDialog::showStage(bool drafted)
{
    // One stage shows at a time, and a draft wins: with `drafted` true the cards stay up while a
    // new draft is written or after consent is refused. With no draft, m_generating alone picks
    // the loader (true) or the notice (false).
    m_notice->setVisible(!drafted && !m_generating);
    m_loader->setVisible(!drafted && m_generating);
    m_cards->setVisible(drafted);
}

void SummaryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes again when the sheet is hidden and shown later; only the first one starts
    // a draft.
    if (m_started)
        return;
    m_started = true;
    regenerate();
}

QCoro::Task<void> SummaryDialog::regenerate()
{
    // Each co_await can resume after the sheet or one of these objects is gone, so `alive` is
    // tested before a member is touched again.
    const Alive alive(this, &m_store, &m_auth, &m_consent);
    // Set before redraw(), which depends on it: otherwise a sheet with no draft would go on
    // showing the notice while it works.
    m_generating = true;
    redraw();
    const bool allowed = co_await m_consent.ensure(this);
    if (!alive)
        co_return;
    if (allowed) {
        co_await draft();
        if (!alive)
            co_return;
    }
    // Reached on refused consent too, so the loader gives way to the notice when there is no draft
    // yet.
    m_generating = false;
    redraw();
}

DraftCard::DraftCard(const QString& title, const QString& regenerateText, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_spinner(new BusySpinner(12, BusySpinner::Shape::OpenArc))
    , m_regenerate(new QPushButton(regenerateText))
    , m_notSetUp(new QWidget)
    , m_notSetUpText(SheetChrome::text(QString(), Theme::systemFont(12), Theme::textPrimary, true))
    , m_draft(SheetChrome::text(QString(), Theme::systemFont(13), Theme::textPrimary, true))
{
    m_regenerate->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep()));
    m_regenerate->setAccessibleName(regenerateText);
    GhostButtonStyle::apply(m_regenerate);
    connect(m_regenerate, &QPushButton::clicked, this, &DraftCard::regenerateClicked);
    // Shown as written: the AI's answer is never read as markup.
    m_draft->setTextFormat(Qt::PlainText);
    m_draft->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_draft->setAccessibleName(title);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    titleRow->addWidget(SheetChrome::cardTitle("sparkles"_sym, title), 1);
    titleRow->addWidget(m_spinner);
    titleRow->addWidget(m_regenerate);
    column->addLayout(titleRow);
    auto* notice = new QHBoxLayout(m_notSetUp);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(6);
    notice->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 11, Theme::accent), 0,
                      Qt::AlignTop);
    m_notSetUpText->setTextFormat(Qt::PlainText);
    notice->addWidget(m_notSetUpText, 1);
    m_notSetUp->hide();
    column->addWidget(m_notSetUp);
    column->addWidget(m_draft);
    setContent(inner);
}

void DraftCard::setDraft(const QString& draft)
{
    m_draft->setText(draft);
}

void DraftCard::setNotSetUp(const std::optional<QString>& notice)
{
    m_notSetUpText->setText(notice.value_or(QString()));
    m_notSetUp->setAccessibleName(m_notSetUpText->text());
    m_notSetUp->setVisible(notice.has_value());
}

QString DraftCard::notSetUpText() const
{
    // isVisibleTo() asks whether the row would show if the card did, so the answer holds even
    // while the sheet is off screen, where isVisible() is false.
    return m_notSetUp->isVisibleTo(this) ? m_notSetUpText->text() : QString();
}

void DraftCard::setDrafting(bool drafting)
{
    m_regenerate->setEnabled(!drafting);
    m_spinner->setVisible(drafting);
}

CopyButton::CopyButton(QString copyText, QString copiedText, QWidget* parent)
    : QPushButton(parent), m_copyText(std::move(copyText)), m_copiedText(std::move(copiedText))
{
    PrimaryButtonStyle::apply(this);
    setCopied(false);
    connect(this, &QPushButton::clicked, this, &CopyButton::copy);
}

void CopyButton::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_textToCopy);
    setCopied(true);
    // Clicks at 0 and 1000 ms start two timers: the first restores the label at 1400 ms, 400 ms
    // after the second click, and the other changes nothing at 2400 ms. With `this` as context, a
    // timer is dropped if the button is destroyed first.
    QTimer::singleShot(copiedMilliseconds, this, [this] { setCopied(false); });
}

void CopyButton::setCopied(bool copied)
{
    m_copied = copied;
    setText(copied ? m_copiedText : m_copyText);
    setAccessibleName(text());
    setIcon(Symbols::icon(copied ? "checkmark"_sym : "doc.on.doc"_sym, Qt::white));
}

#include "moc_SummarySheet.cpp"
