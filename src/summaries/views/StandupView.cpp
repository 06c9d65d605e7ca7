/*
 * Shows the daily stand-up in a dialog: the finished draft in one card and the three texts it came
 * with in a second card below. The constructor builds the widgets once and leaves them empty. From
 * then on, draft() fetches a stand-up and only stores it in m_standup, and redraw() only copies
 * m_standup into the widgets, so new text becomes visible with the next redraw().
 */
#include "summaries/views/StandupView.h"

#include "accounts/AuthStore.h"
#include "ai/AIConsentStore.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "summaries/views/SummarySheet.h"
#include "text/Loc.h"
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
    // Drafting from the start: the first look is the loader, never the notice.
    : SummaryDialog(store, auth, consent, true, parent)
    , m_copy(new CopyButton(sheetText("standup.copy"), sheetText("standup.copied")))
{
    QVBoxLayout* column =
        SummarySheet::frame(this, QSize(600, 720), "sun.max.fill"_sym, Loc::shared().t(u"sheet.standup"_s),
                            Loc::shared().t(u"standup.hero"_s), 410);

    m_draft = new DraftCard(sheetText("standup.aiDraft"), sheetText("standup.regenerate"));
    // Regenerating goes through the base dialog's regenerate() rather than calling draft()
    // directly.
    connect(m_draft, &DraftCard::regenerateClicked, this, [this] { regenerate(); });
    addStages(column, sheetText("standup.drafting"),
              SummarySheet::cardStack({m_draft, sourceCard()}, m_copy));
    // Has to come last, because redraw() uses m_draft even while there is no stand-up to show.
    redraw();
}

// Builds three rows with empty texts and keeps their labels in m_sourceRows for redraw() to fill.
// The order of `looks` (done, next, blocked) must match the lists in redraw(). Call it once only:
// a second call would append three more rows, and redraw() would then index past its three names.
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

QCoro::Task<void> StandupView::draft()
{
    // Created before the wait, so that it can tell afterwards whether the view, the store and the
    // auth object still exist.
    const Alive alive(this, &m_store, &m_auth);
    const WorkSummary::DailyStandup drafted =
        co_await WorkSummary::generateDailyStandup(m_store.assistant(), m_auth.userId(), Loc::currentCode());
    // The dialog may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!alive)
        co_return;
    // Until this point an earlier stand-up stays in place, so a redraw during regeneration still
    // has its text to show.
    m_standup = drafted;
}

void StandupView::redraw()
{
    // Without a stand-up, only the stage and the drafting state are updated and the cards stay as
    // they are.
    showStage(m_standup.has_value());
    m_draft->setDrafting(isGenerating());
    if (!m_standup)
        return;
    m_draft->setDraft(m_standup->fullMarkdown);
    m_draft->setNotSetUp(m_standup->aiNotSetUp);
    m_copy->setTextToCopy(m_standup->fullMarkdown);
    const WorkSummary::Labels& labels = m_standup->labels;
    // The labels come with the stand-up instead of from the interface texts, since the first can
    // be a weekday name. Names and values pair up by index with the rows made in sourceCard().
    const QStringList names{labels.first, labels.today, labels.blockers};
    const QStringList values{m_standup->yesterday, m_standup->today, m_standup->blockers};
    for (qsizetype i = 0; i < m_sourceRows.size(); ++i) {
        m_sourceRows[i].label->setText(names[i].toUpper());
        m_sourceRows[i].value->setText(values[i]);
        // The accessible name keeps the label's normal case, while the visible label is in
        // capitals, and it ties the value to its heading for screen readers.
        m_sourceRows[i].value->setAccessibleName(names[i]);
    }
}

#include "moc_StandupView.cpp"
