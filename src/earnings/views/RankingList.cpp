/*
 * Paints a ranked column of projects in which each row is drawn by hand from values fixed at
 * construction. RankingList::setRows() throws the old rows away and builds new ones from what
 * EarningsCharts::ranked() returns, so a row never has to be updated. A row works out its texts,
 * colour and bar shares once, and painting only measures and draws them.
 */
#include "earnings/views/RankingList.h"

#include "text/Formats.h"
#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/PersonColor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal lineHeight = 18;
constexpr qreal barGap = 3;
constexpr qreal barHeight = 6;

} // namespace

RankRow::RankRow(const EarningsFigures::ProjectEarn& row, const QString& currency, QWidget* parent)
    : QWidget(parent)
    , m_name(row.name)
    , m_amount(formatMoney(row.earnings, currency))
    , m_color(PersonColor::color(row.id))
    , m_bar(EarningsCharts::rankingBar(row.billed, row.unbilled))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_name);
    setAccessibleDescription(m_amount);
    followAppearance(this);
}

QSize RankRow::sizeHint() const
{
    return {200, int(lineHeight + barGap + barHeight)};
}

void RankRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF line(0, 0, width(), lineHeight);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(0, line.center().y() - 4.5, 9, 9));

    const QFont moneyFont = Theme::systemFont(12, QFont::DemiBold);
    const qreal moneyWidth = QFontMetricsF(moneyFont).horizontalAdvance(m_amount);
    painter.setPen(Theme::textPrimary());
    painter.setFont(moneyFont);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, m_amount);

    painter.setFont(Theme::systemFont(12, QFont::Medium));
    // The name gets what the dot and the amount leave: 17 is the dot's 9 plus a gap of 8, and
    // another 8 keeps it off the amount. With a width of 200 and an amount 60 wide, 115 remain,
    // and a longer name is elided.
    const QRectF nameBox(17, 0, line.width() - 17 - moneyWidth - 8, lineHeight);
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(m_name, Qt::ElideRight, nameBox.width()));

    const qreal top = lineHeight + barGap;
    const QRectF billed(0, top, width() * m_bar.billed, barHeight);
    // Starts at the right edge of the billed part, so the two shares lie end to end: 0.5 and 0.25
    // of a width of 200 cover 0 to 100 and 100 to 150.
    const QRectF open(billed.right(), top, width() * m_bar.open, barHeight);
    painter.setPen(Qt::NoPen);
    painter.fillPath(Painting::continuousRoundedRect(billed, 3), Theme::success());
    painter.fillPath(Painting::continuousRoundedRect(open, 3), m_color);
}

RankingList::RankingList(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    auto* title = new QLabel(Loc::shared().t(QStringLiteral("earn.ranked")));
    applyTextStyle(title, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
    m_column->addWidget(title);
    m_column->addStretch(1);
    setAccessibleName(title->text());
}

void RankingList::setRows(const QList<EarningsFigures::ProjectEarn>& rows, const QString& currency)
{
    // Deleted at once rather than later, so the old rows have left the layout before the new ones
    // take their positions. The title is no RankRow and stays.
    for (RankRow* old : findChildren<RankRow*>(Qt::FindDirectChildrenOnly))
        delete old;
    // Index 0 is the title, and the stretch stays last and keeps the rows at the top.
    int at = 1;
    for (const auto& row : EarningsCharts::ranked(rows))
        m_column->insertWidget(at++, new RankRow(row, currency));
}

#include "moc_RankingList.cpp"
