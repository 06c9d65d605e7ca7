/*
 * Puts the earnings page together and keeps it in step with the store. The constructor builds the
 * cards once; redraw reads the inputs anew and fills or hides them, and store signals are gathered
 * into one redraw per turn of the event loop. The big total and the first tile can count up:
 * showAnimated sets the targets and restarts the count, while completeFigures moves the targets
 * without a restart when the history reports a change. A visit or a new period asks the history
 * for the time it needs before the figures are computed.
 */
#include "earnings/views/EarningsDashboard.h"

#include "accounts/AuthStore.h"
#include "earnings/EarningsGuide.h"
#include "earnings/EarningsTotals.h"
#include "earnings/views/BilledSplitBar.h"
#include "earnings/views/BreakdownList.h"
#include "earnings/views/DonutChart.h"
#include "earnings/views/EarningsInputs.h"
#include "earnings/views/GuideCards.h"
#include "earnings/views/KpiTile.h"
#include "earnings/views/PeriodHistory.h"
#include "earnings/views/RankingList.h"
#include "earnings/views/RecentInvoicesCard.h"
#include "earnings/views/RollingFigure.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/Card.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace SymbolLiterals;

namespace {

// The label has no parent yet; the layout it is added to hands it to the widget that holds the
// layout.
QLabel* styled(const QString& text, const QFont& font, const ThemeColor& color)
{
    auto* label = new QLabel(text);
    applyTextStyle(label, font, color);
    return label;
}

QFont spaced(qreal size, QFont::Weight weight, qreal spacing)
{
    QFont font = Theme::systemFont(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// The sum in the profile's currency, with the sums in other currencies named
// beside it rather than added to it.
void showInvoiceSums(KpiTile* tile, const EarningsTotals::CurrencySums& sums, const QString& currency)
{
    tile->setValue(formatMoney(sums.in(currency), currency));
    QStringList others;
    for (const auto& [code, amount] : sums.besides(currency))
        others << TextFill::braces(Loc::shared().t(QStringLiteral("earn.otherCurrency")),
                                   {{QStringLiteral("amount"), formatMoney(amount, code)}});
    // Set even when there are no other currencies: joining an empty list gives an empty text,
    // which replaces that of an earlier redraw.
    tile->setBesides(others.join(QLatin1Char(' ')));
}

// A small filled circle before a legend label.
QWidget* legendDot(const ThemeColor& color, QLabel* label)
{
    auto* entry = new QWidget;
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(styled(QStringLiteral("●"), Theme::systemFont(8), color));
    applyTextStyle(label, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
    row->addWidget(label);
    return entry;
}

} // namespace

EarningsDashboard::EarningsDashboard(AppStore& store, AuthStore& auth, std::function<void()> onOpenInvoice,
                                     std::function<void()> onOpenArchive, QWidget* parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_auth(auth)
    , m_onOpenInvoice(std::move(onOpenInvoice))
    , m_history(new PeriodHistory(store, auth, this))
    , m_countUp(new QVariantAnimation(this))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Earnings"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("earningsContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(16);
    // The order here is the order on the page, and redraw counts on the hero being at position 0
    // when it inserts cards at 1.
    m_column->addWidget(buildHero());
    m_column->addWidget(m_splitCard = buildSplitCard());
    m_column->addWidget(m_chartsRow = buildChartsRow());
    m_column->addWidget(m_recentInvoices = new RecentInvoicesCard(m_store, m_auth, std::move(onOpenArchive)));
    m_column->addWidget(m_breakdownCard = buildBreakdownCard());
    m_column->addStretch(1);
    setWidget(content);
    // The scroll area and its content get the same ground colour, and the content is told to paint
    // it itself.
    followAppearance(this, [this, content] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::background());
        setPalette(ground);
        content->setPalette(ground);
        content->setAutoFillBackground(true);
    });

    // The animation runs from 0 to 1 and not to an amount, so one run drives both figures and the
    // targets may change under way: at progress 0.5 a target of 1000 shows 500.
    m_countUp->setDuration(900);
    m_countUp->setEasingCurve(QEasingCurve::OutCubic);
    m_countUp->setStartValue(0.0);
    m_countUp->setEndValue(1.0);
    connect(m_countUp, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
        m_animatedTotal = m_targetTotal * progress.toDouble();
        m_animatedUnbilled = m_targetUnbilled * progress.toDouble();
        drawAnimatedFigures();
    });

    // A reload changes many lists in a row: the screen redraws once after them.
    const auto again = [this] {
        if (m_redrawPending)
            return;
        m_redrawPending = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before redraw runs, so a change signalled during the redraw can ask for
            // another one.
            m_redrawPending = false;
            redraw();
        });
    };
    connect(&store.account(), &AccountData::projectsChanged, this, again);
    connect(&store.account(), &AccountData::invoicesChanged, this, again);
    connect(&store.account(), &AccountData::invoiceTemplatesChanged, this, again);
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, again);
    connect(&store.entries(), &EntryArea::entriesByTaskChanged, this, again);
    connect(&store.billing(), &BillingArea::billedEntryIdsChanged, this, again);
    connect(&store.billing(), &BillingArea::priorBillingChanged, this, again);
    connect(&store.billing(), &BillingArea::priorBillingReadyChanged, this, again);
    connect(&store.billing(), &BillingArea::priorBillingErrorChanged, this, again);
    connect(&store.billing(), &BillingArea::unbilledEntriesChanged, this, again);
    connect(&store.billing(), &BillingArea::unbilledReadyChanged, this, again);
    connect(&store.billing(), &BillingArea::unbilledErrorChanged, this, again);
    connect(&store, &AppStore::profileChanged, this, again);
    // The history reports to completeFigures instead of a plain redraw, because its entries alter
    // the totals the count is heading for.
    connect(m_history, &PeriodHistory::changed, this, &EarningsDashboard::completeFigures);
    // The first figures of an account count up once its data has loaded: the
    // page was opened before the session's first load ended, or another
    // account signed in while it was open.
    connect(&store.sync(), &SyncArea::lastRefreshedAtChanged, this, [this] {
        // showAnimated records the account, so later refreshes of the same account do not start
        // the count again.
        if (m_store.sync().currentUserId() != m_countedAccount)
            showAnimated();
    });
    // Comes last, as it writes to widgets from all the build methods above.
    redraw();
}

QString EarningsDashboard::currency() const
{
    return EarningsFigures::currency(m_store.profile());
}

double EarningsDashboard::defaultRate() const
{
    return EarningsFigures::defaultRate(m_store.profile());
}

// The result can be empty; the page's own drawing then falls back on the unbilled sum of the
// chosen period.
std::optional<double> EarningsDashboard::toBill() const
{
    return EarningsTotals::toBill(inputs());
}

// Joins what the store holds with the entries the history has read, so that the figures can draw
// on both.
EarningsFigures::Inputs EarningsDashboard::inputs() const
{
    return earningsInputs(m_store, m_history->entriesByTask());
}

QList<EarningsDashboard::ProjectEarn> EarningsDashboard::compute() const
{
    return EarningsFigures::compute(inputs(), m_rangeDays,
                                    Loc::shared().t(QStringLiteral("earn.projectExtras")));
}

// The new value is stored before the picker is set: should the picker signal the change back, the
// nested call finds the same number and returns. The history is asked before the count starts, as
// redraw checks whether it holds the period.
void EarningsDashboard::setRangeDays(int days)
{
    if (days == m_rangeDays)
        return;
    m_rangeDays = days;
    m_period->setSelection(days);
    m_history->need(EarningsFigures::cutOff(days, Clock::now()));
    showAnimated();
}

void EarningsDashboard::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Every visit starts afresh at all time with the projects closed and
    // counts up; a window coming back from the dock does not.
    if (event->spontaneous())
        return;
    // Stored before setSelection, so a signal from the picker ends at the first test of
    // setRangeDays and the visit counts up once.
    m_rangeDays = 0;
    m_period->setSelection(0);
    m_breakdown->breakdown().collapseAll();
    // Each visit reads the earlier time afresh.
    m_history->forget();
    m_history->need(EarningsFigures::cutOff(0, Clock::now()));
    showAnimated();
}

void EarningsDashboard::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    // Nothing counts up while nobody sees it.
    if (m_countUp->state() == QAbstractAnimation::Stopped)
        return;
    // Stopping leaves the figures at the last step reached, so both are set to their targets by
    // hand; otherwise a half-counted amount would stay in the widgets.
    m_countUp->stop();
    m_animatedTotal = m_targetTotal;
    m_animatedUnbilled = m_targetUnbilled;
    drawAnimatedFigures();
}

// The rows are computed here for their totals only; redraw, called through animateTo, computes
// them again for the cards.
void EarningsDashboard::showAnimated()
{
    m_countedAccount = m_store.sync().currentUserId();
    const EarningsTotals::Totals totals = EarningsTotals::sum(compute());
    animateTo(totals.total, totals.unbilled);
}

// A running count is not restarted: its next step multiplies the progress by the new target, so at
// 0.5 a change from 800 to 1000 moves the figure from 400 to 500 and it still ends at 1000. With
// no count running, nothing would bring the figures to the new targets, so they are set directly.
void EarningsDashboard::completeFigures()
{
    const EarningsTotals::Totals totals = EarningsTotals::sum(compute());
    m_targetTotal = totals.total;
    m_targetUnbilled = totals.unbilled;
    if (m_countUp->state() != QAbstractAnimation::Running) {
        m_animatedTotal = m_targetTotal;
        m_animatedUnbilled = m_targetUnbilled;
    }
    redraw();
}

// Both figures drop to 0 at once and count up to their new values.
void EarningsDashboard::animateTo(double total, double unbilled)
{
    m_countUp->stop();
    m_targetTotal = total;
    m_targetUnbilled = unbilled;
    m_animatedTotal = 0;
    m_animatedUnbilled = 0;
    redraw();
    // On a hidden page the count is not started and the figures stay at 0; showEvent sets off a
    // new one when the page is opened.
    if (isVisible())
        m_countUp->start();
}

// The figures that count up: the big total, and the first tile while the
// store cannot tell what is left to bill.
void EarningsDashboard::drawAnimatedFigures()
{
    // The last step arrives while the animation still counts as running, so the state alone is not
    // enough: once the figure equals its target it is set as a final amount.
    if (m_countUp->state() == QAbstractAnimation::Running && m_animatedTotal != m_targetTotal)
        m_total->setCounting(m_animatedTotal, m_currency);
    else
        m_total->setAmount(m_animatedTotal, m_currency);
    // A known figure for what is left to bill stands still; the animated sum shows only without
    // one.
    m_toBillTile->setValue(formatMoney(m_toBillFigure.value_or(m_animatedUnbilled), m_currency));
}

QWidget* EarningsDashboard::buildHero()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(styled(Loc::shared().t(QStringLiteral("earn.total")),
                              Theme::systemFont(11, QFont::DemiBold), Theme::textMuted));
    m_total = new RollingFigure(Theme::systemFont(44, QFont::Bold));
    m_total->setAccessibleName(Loc::shared().t(QStringLiteral("earn.total")));
    heading->addWidget(m_total);
    top->addLayout(heading);
    top->addStretch(1);
    m_period = new QELSegmentedPicker;
    // The numbers are the days setRangeDays receives; 0 stands for all time.
    m_period->setOptions(
        QList<std::pair<QString, int>>{{Loc::shared().t(QStringLiteral("earn.allTime")), 0},
                                       {Loc::shared().t(QStringLiteral("earn.last7")), 7},
                                       {Loc::shared().t(QStringLiteral("earn.last30")), 30},
                                       {Loc::shared().t(QStringLiteral("earn.last90")), 90}});
    // Set before the connection below, so it cannot reach setRangeDays while the other cards do
    // not exist yet.
    m_period->setSelection(0);
    // Up to its natural width, and never narrower than its longest label
    // needs, in every language.
    m_period->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_period->setAccessibleName(QStringLiteral("Period"));
    connect(m_period, &QELChoiceControl::selectionChanged, this,
            [this](const QVariant& value) { setRangeDays(value.toInt()); });
    top->addWidget(m_period, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addWidget(m_toBillTile = new KpiTile(QStringLiteral("Nog te factureren"), "bolt.circle.fill"_sym,
                                                Theme::primaryDeep));
    tiles->addWidget(
        m_open = new KpiTile(QStringLiteral("Verstuurd · open"), "paperplane.fill"_sym, Theme::primary));
    tiles->addWidget(m_paid =
                         new KpiTile(QStringLiteral("Betaald"), "checkmark.seal.fill"_sym, Theme::success));
    tiles->addWidget(m_hours =
                         new KpiTile(QStringLiteral("Bijgehouden uren"), "clock.fill"_sym, Theme::textMuted));
    // These two texts stay as they are; redraw rewrites the sub text of the first and the last
    // tile.
    m_open->setSub(QStringLiteral("wacht op betaling"));
    m_paid->setSub(QStringLiteral("binnen — klaar"));
    column->addLayout(tiles);
    return new Card(content);
}

QWidget* EarningsDashboard::buildSplitCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(styled(QStringLiteral("VERHOUDING"), spaced(9, QFont::Black, 1.2), Theme::textMuted));
    header->addStretch(1);
    header->setSpacing(14);
    // The legend dots take the bar's colours: success for billed, and primaryDeep, where the
    // orange gradient ends, for open. Their labels stay empty until redraw writes the percentages.
    header->addWidget(legendDot(Theme::success, m_billedLegend = new QLabel));
    header->addWidget(legendDot(Theme::primaryDeep, m_openLegend = new QLabel));
    column->addLayout(header);
    column->addWidget(m_split = new BilledSplitBar);
    m_split->setAccessibleName(QStringLiteral("VERHOUDING"));
    return new Card(content);
}

// The donut of earnings by project beside the ranking, which takes the rest of the width.
QWidget* EarningsDashboard::buildChartsRow()
{
    auto* donutContent = new QWidget;
    auto* donutColumn = new QVBoxLayout(donutContent);
    donutColumn->setContentsMargins(0, 0, 0, 0);
    donutColumn->setSpacing(8);
    donutColumn->addWidget(styled(Loc::shared().t(QStringLiteral("earn.byProject")),
                                  Theme::systemFont(11, QFont::DemiBold), Theme::textMuted));
    donutColumn->addWidget(m_donut = new DonutChart);
    auto* donutCard = new Card(donutContent);
    donutCard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    // AlignTop lets both cards keep their own height instead of stretching to that of the taller
    // one.
    line->addWidget(donutCard, 0, Qt::AlignTop);
    line->addWidget(new Card(m_ranking = new RankingList), 1, Qt::AlignTop);
    return row;
}

QWidget* EarningsDashboard::buildBreakdownCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(styled(Loc::shared().t(QStringLiteral("earn.breakdown")),
                             Theme::systemFont(11, QFont::DemiBold), Theme::textMuted));
    header->addStretch(1);
    header->addWidget(
        styled(QStringLiteral("BILLED / OPEN"), spaced(9, QFont::Black, 1.2), Theme::textFaint));
    column->addLayout(header);
    column->addWidget(m_breakdown = new BreakdownList);
    // Replaces the fixed name the list gives itself in its constructor with the translated one.
    m_breakdown->setAccessibleName(Loc::shared().t(QStringLiteral("earn.breakdown")));
    return new Card(content);
}

void EarningsDashboard::redraw()
{
    // Read once and used for the rows, the currency and the sum to bill, so that all three
    // describe the same state of the store.
    const EarningsFigures::Inputs inputs = this->inputs();
    const QList<ProjectEarn> rows =
        EarningsFigures::compute(inputs, m_rangeDays, Loc::shared().t(QStringLiteral("earn.projectExtras")));
    // Kept in the member too, since the animation's steps draw the figures between calls of this
    // method. The currency and the to-bill figure both have to be set before drawAnimatedFigures
    // below.
    const QString money = m_currency = EarningsFigures::currency(inputs.profile);
    m_toBillFigure = EarningsTotals::toBill(inputs);
    const EarningsTotals::Totals totals = EarningsTotals::sum(rows);
    const EarningsTotals::InvoiceAmounts invoices =
        EarningsTotals::invoiceAmounts(m_store.account().invoices());

    drawAnimatedFigures();
    // Without a known figure the period's unbilled sum decides. It is the full sum and not the one
    // being counted up, so the text does not change during the count.
    m_toBillTile->setSub(EarningsTotals::leftToBill(m_toBillFigure.value_or(totals.unbilled))
                             ? QStringLiteral("tijd om te factureren")
                             : QStringLiteral("alles is gefactureerd"));
    // The invoice sums take in the account's invoices whatever the chosen period; the period
    // applies to the rows.
    showInvoiceSums(m_open, invoices.open, money);
    showInvoiceSums(m_paid, invoices.paid, money);
    m_hours->setValue(formatHM(totals.seconds));
    m_hours->setSub(m_rangeDays < 1 ? QStringLiteral("in totaal") : QStringLiteral("in deze periode"));

    const bool hasRows = !rows.isEmpty();
    const EarningsTotals::Split split = EarningsTotals::split(totals.billed, totals.unbilled);
    // Rows without earnings have no proportion to show, so the card is hidden; its contents are
    // still updated.
    m_splitCard->setVisible(hasRows && totals.total > 0);
    m_billedLegend->setText(QStringLiteral("Gefactureerd %1%").arg(split.billedPercent));
    m_openLegend->setText(QStringLiteral("Open %1%").arg(split.unbilledPercent));
    m_split->setShares(split.billedShare, split.unbilledShare);

    m_chartsRow->setVisible(hasRows);
    m_donut->setRows(rows);
    m_ranking->setRows(rows, money);
    m_recentInvoices->setVisible(hasRows && !m_store.account().invoices().isEmpty());
    m_recentInvoices->setInvoices(m_store.account().invoices(), m_store.account().projects());

    m_breakdownCard->setVisible(hasRows);
    m_breakdown->breakdown().setRows(rows, money);

    const bool hasDesigns = !m_store.account().invoiceTemplates().isEmpty();
    // The card offers what the first tile shows still to bill: the invoice
    // composer's price of the unbilled time once the store knows it.
    const double offered = m_toBillFigure.value_or(totals.unbilled);
    // Made anew at each redraw, because its kind and the amount in its text depend on the figures.
    // Deleting it also takes it out of the column.
    delete m_callToAction;
    switch (EarningsGuide::callToAction(hasRows, hasDesigns, offered)) {
    case EarningsGuide::CallToAction::none:
        break;
    case EarningsGuide::CallToAction::design:
        m_callToAction = makeCtaCard(
            QStringLiteral("Stel eerst je factuurontwerp in"),
            QStringLiteral(
                "Voordat je iets kunt factureren, leert Vornelo je huisstijl kennen via één PDF-upload of "
                "een website-scan. Het is een eenmalige stap die je facturen er meteen professioneel laat "
                "uitzien."),
            QStringLiteral("Maak mijn factuurontwerp"), "sparkles"_sym, Theme::primaryDeep, m_onOpenInvoice);
        break;
    case EarningsGuide::CallToAction::billing:
        // Until the period's earlier time is in, its unbilled money may hold
        // work that is on an invoice already: no such amount is offered before.
        if (!m_toBillFigure && !m_history->holdsPeriod())
            break;
        m_callToAction = makeCtaCard(
            QStringLiteral("Klaar om %1 te factureren").arg(formatMoney(offered, money)),
            QStringLiteral(
                "Er staat afgerond werk klaar dat nog niet op een factuur staat. Open de composer en "
                "genereer de factuur in je opgeslagen huisstijl."),
            QStringLiteral("Open factuur composer"), "doc.badge.plus"_sym, Theme::success, m_onOpenInvoice);
        break;
    }
    // Position 1 is directly below the hero card.
    if (m_callToAction)
        m_column->insertWidget(1, m_callToAction);

    delete m_steps;
    // Without rows the cards for the split, charts, invoices and breakdown are hidden, and the
    // steps stand in for them.
    if (!hasRows) {
        EarningsGuide::Progress progress;
        // A project with an empty task list does not count, nor does a task with an empty entry
        // list; one list with something in it is enough.
        for (const auto& tasks : m_store.tasks().tasksByProject())
            progress.hasTasks = progress.hasTasks || !tasks.isEmpty();
        for (const auto& entries : m_store.entries().entriesByTask())
            progress.hasTime = progress.hasTime || !entries.isEmpty();
        progress.invoiceCount = int(m_store.account().invoices().size());
        progress.hasDesigns = hasDesigns;
        m_steps = makeStepsCard(EarningsGuide::steps(progress), m_onOpenInvoice);
        m_column->insertWidget(1, m_steps);
    }
}

#include "moc_EarningsDashboard.cpp"
