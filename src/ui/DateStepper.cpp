/*
 * Holds one date and time and lets the user move it by whole days. The step buttons go through
 * step(), a day chosen in the calendar through pick(); both build the new value in local time,
 * store it, refresh the button text and then emit dateChanged. setDate() stores and refreshes
 * without the signal, so an owner may call it from a dateChanged handler without starting a loop.
 */
#include "ui/DateStepper.h"

#include "platform/icons/Symbols.h"
#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QWidgetAction>

using namespace SymbolLiterals;

namespace {

QPushButton* stepButton(SymbolName symbol, const QString& name)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setFixedSize(18, 18);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::TabFocus);
    pointerCursor(button);
    followAppearance(button, [button, symbol] {
        button->setIcon(Symbols::icon(symbol, Qt::white));
        button->setIconSize(QSize(9, 9));
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-radius: 4px; background: "
                           "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                .arg(Theme::primary().name(), Theme::primaryDeep().name()));
    });
    return button;
}

} // namespace

DateStepper::DateStepper(const QDateTime& date, QWidget* parent)
    : QWidget(parent)
    , m_date(date)
    , m_dateButton(new QPushButton)
    , m_back(stepButton("chevron.down"_sym, Loc::shared().t(QStringLiteral("date.previousDay"))))
    , m_forward(stepButton("chevron.up"_sym, Loc::shared().t(QStringLiteral("date.nextDay"))))
{
    m_dateButton->setFlat(true);
    pointerCursor(m_dateButton);
    QFont font = Theme::systemFont(12, QFont::DemiBold);
    // Only the family is replaced; size and weight stay. With digits of one width the text keeps
    // its width as the date steps.
    font.setFamilies({QStringLiteral("monospace")});
    m_dateButton->setFont(font);
    followAppearance(this, [this] {
        m_dateButton->setIcon(Symbols::icon("calendar"_sym, Theme::primary()));
        m_dateButton->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 7px 10px; color: %1; "
                           "text-align: left; }")
                .arg(Theme::textPrimary().name()));
    });
    connect(m_dateButton, &QPushButton::clicked, this, &DateStepper::openCalendar);
    connect(m_back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_forward, &QPushButton::clicked, this, [this] { step(1); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(4);
    row->addWidget(m_dateButton);
    row->addStretch(1);
    row->addWidget(m_back);
    row->addSpacing(-2);
    row->addWidget(m_forward);
    showDate();
}

void DateStepper::setDate(const QDateTime& date)
{
    m_date = date;
    showDate();
}

// Converts before taking the day, since it can differ by zone: 23:30 UTC on the 4th shows as the
// 5th where local time is two hours ahead.
QString DateStepper::dateText(const QDateTime& date)
{
    return date.toLocalTime().date().toString(QStringLiteral("dd-MM-yyyy"));
}

void DateStepper::showDate()
{
    m_dateButton->setText(dateText(m_date));
    m_dateButton->setAccessibleName(m_dateButton->text());
}

// Counts calendar days, not spans of 24 hours, so the clock time holds when summer time starts or
// ends: 31 January 14:30 with 1 gives 1 February 14:30.
void DateStepper::step(int days)
{
    const QDateTime local = m_date.toLocalTime();
    const QDateTime moved(local.date().addDays(days), local.time(), Qt::LocalTime);
    // Without a date there is nothing to step from: the result is invalid, and the field stays
    // empty and silent.
    if (!moved.isValid())
        return;
    m_date = moved;
    showDate();
    emit dateChanged(m_date);
}

void DateStepper::pick(const QDate& day)
{
    // If the field had no date, its time is null as well, and QDateTime then starts the picked day
    // at midnight.
    const QDateTime moved(day, m_date.toLocalTime().time(), Qt::LocalTime);
    // A double click can report the same day through clicked and activated; the second call finds
    // the value unchanged and emits nothing.
    if (!moved.isValid() || moved == m_date)
        return;
    m_date = moved;
    showDate();
    emit dateChanged(m_date);
}

void DateStepper::openCalendar()
{
    // The popup and the calendar are created together, once, so testing one pointer covers both.
    if (!m_popup) {
        m_popup = new QMenu(this);
        m_calendar = new QCalendarWidget;
        m_calendar->setGridVisible(false);
        m_calendar->setFixedWidth(260);
        auto* holder = new QWidgetAction(m_popup);
        holder->setDefaultWidget(m_calendar);
        m_popup->addAction(holder);
        followAppearance(m_popup, [this] {
            QPalette palette = m_popup->palette();
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button})
                palette.setColor(ground, Theme::surface());
            palette.setColor(QPalette::AlternateBase, Theme::surfaceWarm());
            for (const QPalette::ColorRole ink : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(ink, Theme::textPrimary());
            // Must come after the loop above: setColor() without a group writes the disabled group
            // too and would overwrite the faint colour.
            palette.setColor(QPalette::Disabled, QPalette::Text, Theme::textFaint());
            palette.setColor(QPalette::Highlight, Theme::primary());
            palette.setColor(QPalette::HighlightedText, Qt::white);
            m_popup->setPalette(palette);
            m_calendar->setPalette(palette);
        });
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateStepper::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateStepper::pick);
    }
    // The date may have moved since the last opening. Selecting it here emits neither clicked nor
    // activated, so pick() does not run.
    m_calendar->setSelectedDate(m_date.toLocalTime().date());
    m_popup->popup(m_dateButton->mapToGlobal(QPoint(0, m_dateButton->height())));
    m_calendar->setFocus();
}

void DateStepper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the 1 wide outline inside the widget: at width 200 the
    // path runs from 0.5 to 199.5 and the line covers 0 to 200.
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

#include "moc_DateStepper.cpp"
