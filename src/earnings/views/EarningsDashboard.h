#pragma once

#include "earnings/EarningsFigures.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class AppStore;
class AuthStore;
class BilledSplitBar;
class BreakdownList;
class DonutChart;
class KpiTile;
class PeriodHistory;
class RankingList;
class RecentInvoicesCard;
class RollingFigure;
class QELSegmentedPicker;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;

// The earnings screen: for a chosen period, what was earned, how much of the
// work is on invoices and what is still to bill, what the invoices are worth
// and the hours behind it, with a breakdown per project and task. A period
// longer than the store's time entries reach reads the rest beside the
// screen, which shows what the store holds until it arrives. It redraws
// whenever the store publishes a change; the big total counts up from 0, its
// digits rolling, when the screen appears and when the period changes. Each
// visit starts at all time.
class EarningsDashboard : public QScrollArea
{
    Q_OBJECT

public:
    using ProjectEarn = EarningsFigures::ProjectEarn;
    using TaskEarn = EarningsFigures::TaskEarn;

    // `onOpenInvoice` opens the invoice window on a new invoice, for the
    // guiding cards; without it their buttons do nothing. `onOpenArchive`
    // opens it on the saved invoices, for the recent invoices; without it
    // that card offers no button to.
    EarningsDashboard(AppStore& store, AuthStore& auth, std::function<void()> onOpenInvoice = {},
                      std::function<void()> onOpenArchive = {}, QWidget* parent = nullptr);

    // The period in days; below 1 means all time.
    int rangeDays() const { return m_rangeDays; }
    void setRangeDays(int days);

    QString currency() const;
    double defaultRate() const;
    QList<ProjectEarn> compute() const;

    double animatedTotal() const { return m_animatedTotal; }
    double animatedUnbilled() const { return m_animatedUnbilled; }
    // The money of all unbilled time as the invoice composer would bill it
    // now, whatever the period; none while the store cannot tell.
    std::optional<double> toBill() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHero();
    QWidget* buildSplitCard();
    QWidget* buildChartsRow();
    QWidget* buildBreakdownCard();
    void redraw();
    void drawAnimatedFigures();
    void animateTo(double total, double unbilled);
    void showAnimated();
    // The period's figures are complete now that its earlier time is read:
    // the count-up goes on to them, or they show at once.
    void completeFigures();
    EarningsFigures::Inputs inputs() const;

    AppStore& m_store;
    AuthStore& m_auth;
    std::function<void()> m_onOpenInvoice;
    int m_rangeDays = 0;
    double m_animatedTotal = 0;
    double m_animatedUnbilled = 0;
    double m_targetTotal = 0;
    double m_targetUnbilled = 0;
    QString m_currency;
    std::optional<double> m_toBillFigure;
    PeriodHistory* m_history;
    // The account whose figures the big total last counted up to.
    std::optional<QString> m_countedAccount;

    QVBoxLayout* m_column = nullptr;
    RollingFigure* m_total = nullptr;
    QELSegmentedPicker* m_period = nullptr;
    KpiTile* m_toBillTile = nullptr;
    KpiTile* m_open = nullptr;
    KpiTile* m_paid = nullptr;
    KpiTile* m_hours = nullptr;
    QWidget* m_splitCard = nullptr;
    QLabel* m_billedLegend = nullptr;
    QLabel* m_openLegend = nullptr;
    BilledSplitBar* m_split = nullptr;
    QWidget* m_chartsRow = nullptr;
    DonutChart* m_donut = nullptr;
    RankingList* m_ranking = nullptr;
    RecentInvoicesCard* m_recentInvoices = nullptr;
    QWidget* m_breakdownCard = nullptr;
    BreakdownList* m_breakdown = nullptr;
    QPointer<QWidget> m_callToAction;
    QPointer<QWidget> m_steps;
    QVariantAnimation* m_countUp = nullptr;
    bool m_redrawPending = false;
};
