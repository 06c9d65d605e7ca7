/*
 * Lets the user set the invoice period, by two date fields or by a menu of presets, and shows how
 * many days it spans. Changes go into the ComposerState, and refresh copies the state's dates back
 * into the fields. A separate button asks the state to regenerate.
 */
#include "composer/views/PeriodCard.h"

#include "composer/ComposerPeriod.h"
#include "composer/ComposerState.h"
#include "composer/views/ComposerWidgets.h"
#include "platform/icons/Symbols.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/DateStepper.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ComposerWidgets;
using namespace SymbolLiterals;

// Builds the card and ends with a refresh, so it shows the state's period from the start. The
// state is held by reference and must outlive the card.
PeriodCard::PeriodCard(ComposerState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_quick(linkButton(text("macQuick")))
    , m_from(new DateStepper(state.fields().from))
    , m_to(new DateStepper(state.fields().to))
    , m_summary(label(QString(), 11, QFont::Normal, Theme::textMuted))
    , m_refresh(new QPushButton(text("macRefresh")))
{
    // The presets only call the state and do not touch the date fields, which take over the new
    // dates at the next refresh. Months are counted from the present one: 0 is this month and -1
    // the one before.
    auto* presets = new QMenu(this);
    presets->addAction(text("invoicePeriodLast7"), this, [this] { m_state.setPeriodDaysBack(7); });
    presets->addAction(text("macLast14"), this, [this] { m_state.setPeriodDaysBack(14); });
    presets->addAction(text("invoicePeriodLast30"), this, [this] { m_state.setPeriodDaysBack(30); });
    presets->addAction(text("invoicePeriodThisMonth"), this, [this] { m_state.setPeriodMonth(0); });
    presets->addAction(text("invoicePeriodLastMonth"), this, [this] { m_state.setPeriodMonth(-1); });
    presets->addAction(text("macThisQuarter"), this, [this] { m_state.setPeriodQuarter(); });
    m_quick->setMenu(presets);
    followAppearance(m_quick,
                     [this] { m_quick->setIcon(Symbols::icon("chevron.down"_sym, Theme::primaryDeep())); });
    // Reversing the direction puts the arrow after the text instead of before it.
    m_quick->setLayoutDirection(Qt::RightToLeft);

    m_from->setAccessibleName(text("invoicePeriodFrom"));
    m_to->setAccessibleName(text("invoicePeriodTo"));
    connect(m_from, &DateStepper::dateChanged, this,
            [this](const QDateTime& date) { m_state.edit([&](ComposerFields& f) { f.from = date; }); });
    connect(m_to, &DateStepper::dateChanged, this,
            [this](const QDateTime& date) { m_state.edit([&](ComposerFields& f) { f.to = date; }); });

    GhostButtonStyle::apply(m_refresh);
    followAppearance(m_refresh, [this] {
        m_refresh->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep()));
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state.regenerate(); });

    auto* header = new QHBoxLayout;
    header->addWidget(sectionLabel(text("invoicePeriodTitle")));
    header->addStretch(1);
    header->addWidget(m_quick);

    auto* dates = new QGridLayout;
    dates->setHorizontalSpacing(10);
    dates->setVerticalSpacing(8);
    QLabel* fromLabel = sectionLabel(text("invoicePeriodFrom"));
    QLabel* toLabel = sectionLabel(text("invoicePeriodTo"));
    fromLabel->setMinimumWidth(28);
    dates->addWidget(fromLabel, 0, 0);
    dates->addWidget(m_from, 0, 1);
    dates->addWidget(toLabel, 1, 0);
    dates->addWidget(m_to, 1, 1);
    // The date column takes all spare width, so the labels stay narrow and both fields line up.
    dates->setColumnStretch(1, 1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(m_summary);
    foot->addStretch(1);
    foot->addWidget(m_refresh);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(header);
    column->addLayout(dates);
    column->addLayout(foot);
    refresh();
}

// Brings the fields and the day count in line with the state. Call it after the period changes
// from elsewhere, such as a preset.
void PeriodCard::refresh()
{
    const ComposerFields& fields = m_state.fields();
    // A date is set only when it differs, so an edit that came from this field does not set it a
    // second time.
    if (m_from->date() != fields.from)
        m_from->setDate(fields.from);
    if (m_to->date() != fields.to)
        m_to->setDate(fields.to);
    // The count is worked out from the state's dates rather than from the fields, and put in the
    // place of n in the text.
    m_summary->setText(TextFill::braces(
        text("macDays"),
        {{QStringLiteral("n"), QString::number(ComposerPeriod::dayCount(fields.from, fields.to))}}));
    m_refresh->setEnabled(true);
}

#include "moc_PeriodCard.cpp"
