/*
 * Builds its widgets once in the constructor, then fits their texts, visibility and enabled state
 * to the current data in refresh. Data flows one way: refresh takes a ComposerFrame and the fields
 * of ComposerState, fills the model, and the tree draws from that model. Clicks go to
 * ComposerState and change nothing on the card themselves, so their effect appears when the owner
 * calls refresh again. Without project groups the empty state takes the place of the tree, the
 * select button and the summary.
 */
#include "composer/views/TaskTreeCard.h"

#include "composer/ComposerState.h"
#include "composer/views/ComposerWidgets.h"
#include "composer/views/TaskTreeModel.h"
#include "composer/views/TaskTreeView.h"
#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/ComposerFormat.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ComposerWidgets;
using namespace SymbolLiterals;

namespace {

// Gives a widget a rounded ground that follows the theme and returns the same widget, so the call
// can sit inside a layout's constructor. The callback keeps a reference to the ThemeColor and
// calls it anew each time, so pass one that outlives the widget, never a temporary.
QWidget* tinted(QWidget* widget, const ThemeColor& ground, int radius)
{
    // The style sheet selects by this name, which keeps the ground off the child labels and
    // buttons. It replaces an object name set earlier.
    widget->setObjectName(QStringLiteral("tinted"));
    widget->setAttribute(Qt::WA_StyledBackground);
    followAppearance(widget, [widget, &ground, radius] {
        widget->setStyleSheet(QStringLiteral("#tinted { background: %1; border-radius: %2px; }")
                                  .arg(ground().name())
                                  .arg(radius));
    });
    return widget;
}

} // namespace

// m_model must be initialised before m_tree, which takes it by reference; the header declares them
// in that order. The widgets made here without a parent get one when the layouts below take them
// in.
TaskTreeCard::TaskTreeCard(ComposerState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new TaskTreeModel(this))
    , m_tree(new TaskTreeView(state, *m_model))
    , m_select(linkButton(QString()))
    , m_banner(new QWidget)
    , m_bannerText(label(QString(), 11, QFont::DemiBold, Theme::danger))
    , m_retry(new QPushButton(general("common.retry")))
    , m_empty(new QWidget)
    , m_figures(label(QString(), 11, QFont::Black, Theme::textPrimary))
    , m_fetch(new QPushButton(text("macFetchAgain")))
    , m_excluded(label(QString(), 11, QFont::Medium, Theme::textMuted))
    , m_summary(new QWidget)
    , m_count(label(QString(), 11, QFont::DemiBold, Theme::textMuted))
    , m_total(label(QString(), 12, QFont::Black, Theme::textPrimary))
{
    m_tree->setAccessibleName(text("invoiceTasksTitle"));
    // Collects the ids at click time from the state, not from the last frame, so the click acts on
    // the groups as they are then.
    connect(m_select, &QPushButton::clicked, this, [this] {
        QSet<QString> shown;
        for (const Composition::ProjectGroup& group : m_state.composition().groups)
            shown.unite(group.allTaskIds());
        m_state.selectAllOrNone(shown);
    });

    auto* header = new QHBoxLayout;
    header->addWidget(sectionLabel(text("invoiceTasksTitle")));
    header->addStretch(1);
    header->addWidget(m_select);

    m_bannerText->setWordWrap(true);
    GhostButtonStyle::apply(m_retry);
    followAppearance(
        m_retry, [this] { m_retry->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep())); });
    connect(m_retry, &QPushButton::clicked, this, [this] { m_state.regenerate(); });
    auto* bannerColumn = new QVBoxLayout(tinted(m_banner, Theme::dangerSoft, 10));
    bannerColumn->setContentsMargins(10, 10, 10, 10);
    bannerColumn->setSpacing(6);
    bannerColumn->addWidget(m_bannerText);
    bannerColumn->addWidget(m_retry, 0, Qt::AlignLeft);

    QLabel* nothing = label(text("invoiceNoUnbilled"), 13, QFont::Black, Theme::textPrimary);
    nothing->setWordWrap(true);
    QLabel* explain = label(text("macEmptyExplain"), 11, QFont::Normal, Theme::textMuted);
    explain->setWordWrap(true);
    auto* figureBox = new QWidget;
    auto* figureColumn = new QVBoxLayout(tinted(figureBox, Theme::surfaceWarm, 8));
    figureColumn->setContentsMargins(8, 8, 8, 8);
    figureColumn->addWidget(m_figures);
    PrimaryButtonStyle::apply(m_fetch);
    connect(m_fetch, &QPushButton::clicked, this, [this] { m_state.regenerate(); });
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 8, 0, 8);
    emptyColumn->setSpacing(10);
    emptyColumn->addWidget(nothing);
    emptyColumn->addWidget(figureBox);
    emptyColumn->addWidget(explain);
    emptyColumn->addWidget(m_fetch, 0, Qt::AlignLeft);

    auto* summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 8, 0, 0);
    summaryRow->addWidget(m_count);
    summaryRow->addStretch(1);
    summaryRow->addWidget(m_total);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(m_banner);
    column->addWidget(m_empty);
    column->addWidget(m_tree);
    column->addWidget(m_excluded);
    column->addWidget(m_summary);
}

void TaskTreeCard::refresh(const ComposerFrame& frame)
{
    const ComposerFields& fields = m_state.fields();
    const Composition::Result& composition = frame.composition;
    const bool working = fields.working;

    // Tasks of folded groups count too, since folding is applied only later, when the model builds
    // its rows.
    QSet<QString> shown;
    for (const Composition::ProjectGroup& group : composition.groups)
        shown.unite(group.allTaskIds());
    // A set contains the empty set, hence the check for emptiness. With a and b shown and a, b and
    // c selected the button offers "selectNone"; with only a selected it offers "selectAll".
    const bool allSelected = !shown.isEmpty() && fields.selectedTaskIds.contains(shown);
    m_select->setText(text(allSelected ? "selectNone" : "selectAll"));
    m_select->setVisible(!composition.groups.isEmpty());

    const std::optional<QString> problem = m_state.billingStateError();
    m_banner->setVisible(problem.has_value());
    m_bannerText->setText(problem.value_or(QString()));
    m_retry->setEnabled(!working);

    const bool empty = composition.groups.isEmpty();
    m_empty->setVisible(empty);
    if (empty) {
        const Composition::EmptyFigures figures =
            Composition::emptyFigures(m_state.store(), m_state.choices());
        // Each arg fills the lowest marker left, so labels and figures must alternate in exactly
        // this order.
        m_figures->setText(QStringLiteral("%1: %2\n%3: %4\n%5: %6")
                               .arg(text("macStatProjects"))
                               .arg(figures.projects)
                               .arg(text("macStatOpenEntries"))
                               .arg(figures.openEntries)
                               .arg(text("macStatBilled"))
                               .arg(figures.billed));
        // Needed only here, as the fetch button lives inside the empty state and is hidden with
        // it.
        m_fetch->setText(text(working ? "macFetching" : "macFetchAgain"));
        m_fetch->setEnabled(!working);
    }

    // The rows must be rebuilt before the height is taken, because contentHeight adds up the
    // model's rows.
    m_model->rebuild(composition, fields, frame.currency, frame.lang);
    m_tree->setVisible(!empty);
    // The tree has no scroll bars, so it must be tall enough for all its rows. A group (36), a
    // plain task (40) and a task with a switch (60) give 136, plus 2 of slack: 138.
    m_tree->setFixedHeight(m_tree->contentHeight() + 2);

    const int excluded = Composition::excludedCount(m_state.store(), m_state.choices(), composition.groups);
    const bool showExcluded = !empty && excluded >= 1;
    m_excluded->setVisible(showExcluded);
    if (showExcluded)
        m_excluded->setText(excluded == 1
                                ? text("macExcludedOne")
                                : TextFill::braces(text("macExcludedMany"),
                                                   {{QStringLiteral("n"), QString::number(excluded)}}));

    m_summary->setVisible(!empty);
    // Counts the whole selection without matching it against the groups shown. Zero takes the
    // plural text, with n as 0.
    const qsizetype count = fields.selectedTaskIds.size();
    m_count->setText(
        count == 1 ? text("macTasksOne")
                   : TextFill::braces(text("macTasksMany"), {{QStringLiteral("n"), QString::number(count)}}));
    // Hours and money come from the draft in the frame, not from adding up the rows of the tree.
    m_total->setText(ComposerFormat::quantity(frame.draft.totalHours()) + u' ' + general("inv.unit.hours") +
                     QStringLiteral(" \u00B7 ") +
                     ComposerFormat::money(frame.draft.totalAmount(), frame.currency, frame.lang));
}

#include "moc_TaskTreeCard.cpp"
