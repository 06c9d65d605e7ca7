#include "summaries/views/StandupView.h"

#include "accounts/AuthStore.h"
#include "ai/AIConsentStore.h"
#include "ai/views/AIOffNotice.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "summaries/views/SummarySheet.h"
#include "text/Loc.h"
#include "ui/BrandLoader.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString sheetText(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

QVBoxLayout* cardColumn(QWidget* inner)
{
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

QLabel* selectable(QLabel* label)
{
    // Text from the AI and from task names is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

StandupView::StandupView(AppStore& store, AuthStore& auth, AIConsentStore& consent, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_auth(auth)
    , m_consent(consent)
    , m_copy(new CopyButton(sheetText("standup.copy"), sheetText("standup.copied")))
{
    QVBoxLayout* column =
        SummarySheet::frame(this, QSize(600, 720), "sun.max.fill"_sym, Loc::shared().t(u"sheet.standup"_s),
                            Loc::shared().t(u"standup.hero"_s), 410);

    m_notice = new AIOffNotice(
        false, [this] { regenerate(); }, consent);
    m_loader = new BrandLoader(sheetText("standup.drafting"));
    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(13);
    cards->addWidget(draftCard());
    cards->addWidget(sourceCard());
    auto* copyBar = new QHBoxLayout;
    copyBar->addStretch(1);
    copyBar->addWidget(m_copy);
    cards->addLayout(copyBar);

    column->addWidget(m_notice);
    column->addWidget(m_loader);
    column->addWidget(m_cards);
    column->addStretch(1);
    redraw();
}

QWidget* StandupView::draftCard()
{
    auto* inner = new QWidget;
    QVBoxLayout* column = cardColumn(inner);
    m_regenerate = new QPushButton(sheetText("standup.regenerate"));
    m_regenerate->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep()));
    m_regenerate->setAccessibleName(m_regenerate->text());
    GhostButtonStyle::apply(m_regenerate);
    connect(m_regenerate, &QPushButton::clicked, this, [this] { regenerate(); });
    m_spinner = new DraftingSpinner;
    column->addWidget(SummarySheet::cardTitleWithButton("sparkles"_sym, sheetText("standup.aiDraft"),
                                                        m_spinner, m_regenerate));
    m_draft = selectable(SheetChrome::text(QString(), Theme::systemFont(13), Theme::textPrimary, true));
    m_draft->setAccessibleName(sheetText("standup.aiDraft"));
    column->addWidget(m_draft);
    return new Card(inner);
}

QWidget* StandupView::sourceCard()
{
    struct Look
    {
        SymbolName symbol;
        ThemeColor color;
    };
    const Look looks[] = {{"checkmark.circle.fill"_sym, Theme::success},
                          {"arrow.right.circle.fill"_sym, Theme::primary},
                          {"exclamationmark.triangle.fill"_sym, Theme::accent}};
    auto* inner = new QWidget;
    QVBoxLayout* column = cardColumn(inner);
    column->addWidget(
        SheetChrome::cardTitle("doc.text.magnifyingglass"_sym, sheetText("standup.sourceData")));
    for (const Look& look : looks) {
        auto* line = new QHBoxLayout;
        line->setSpacing(9);
        auto* mark = new SymbolView(look.symbol, 11, look.color);
        mark->setFixedWidth(16);
        line->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QFont labelFont = Theme::systemFont(9, QFont::Black);
        labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        QLabel* label = SheetChrome::text(QString(), labelFont, Theme::textMuted);
        QLabel* value =
            selectable(SheetChrome::text(QString(), Theme::systemFont(12), Theme::textPrimary, true));
        texts->addWidget(label);
        texts->addWidget(value);
        line->addLayout(texts, 1);
        column->addLayout(line);
        m_sourceRows.append(SourceRow{label, value});
    }
    return new Card(inner);
}

void StandupView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    regenerate();
}

QCoro::Task<void> StandupView::regenerate()
{
    const Alive alive(this, &m_store, &m_auth, &m_consent);
    m_generating = true;
    redraw();
    const bool allowed = co_await m_consent.ensure();
    if (!alive)
        co_return;
    if (!allowed) {
        m_generating = false;
        redraw();
        co_return;
    }
    const WorkSummary::DailyStandup drafted =
        co_await WorkSummary::generateDailyStandup(m_store.assistant(), m_auth.userId(), Loc::currentCode());
    if (!alive)
        co_return;
    m_standup = drafted;
    m_generating = false;
    redraw();
}

void StandupView::redraw()
{
    m_notice->setVisible(!m_standup && !m_generating);
    m_loader->setVisible(!m_standup && m_generating);
    m_cards->setVisible(m_standup.has_value());
    m_regenerate->setEnabled(!m_generating);
    m_spinner->setVisible(m_generating);
    if (!m_standup)
        return;
    m_draft->setText(m_standup->fullMarkdown);
    m_copy->setTextToCopy(m_standup->fullMarkdown);
    const WorkSummary::Labels& labels = m_standup->labels;
    const QStringList names{labels.first, labels.today, labels.blockers};
    const QStringList values{m_standup->yesterday, m_standup->today, m_standup->blockers};
    for (qsizetype i = 0; i < m_sourceRows.size(); ++i) {
        m_sourceRows[i].label->setText(names[i].toUpper());
        m_sourceRows[i].value->setText(values[i]);
        m_sourceRows[i].value->setAccessibleName(names[i]);
    }
}
