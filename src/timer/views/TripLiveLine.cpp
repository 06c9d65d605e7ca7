/*
 * Shows a trip in progress as a line of symbol, title and figures, and wraps it in a coloured bar
 * that appears only while the store has such a trip. The line's clock runs while it is visible; a
 * tick renews the time and the texts and then emits ticked, on which the bar asks the store again.
 * Changes to the store's trips reach the bar the same way, through its refresh().
 */
#include "timer/views/TripLiveLine.h"

#include "platform/icons/Symbols.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "timer/TripLiveFigures.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace SymbolLiterals;

namespace {

constexpr int symbolSize = 13;

} // namespace

TripLiveLine::TripLiveLine(const Trip& trip, bool onAccent, QWidget* parent)
    : QWidget(parent)
    , m_trip(trip)
    , m_onAccent(onAccent)
    , m_now(Clock::now())
    , m_symbol(new QLabel(this))
    , m_title(new QLabel(this))
    , m_stats(new QLabel(this))
    , m_clock(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title->setFont(Theme::systemFont(12, QFont::DemiBold));
    m_stats->setFont(Theme::systemFont(12));
    // Whatever the texts contain is shown literally and not read as markup.
    for (QLabel* label : {m_title, m_stats})
        label->setTextFormat(Qt::PlainText);
    row->addWidget(m_symbol);
    row->addWidget(m_title);
    row->addWidget(m_stats);
    row->addStretch(1);
    m_clock->setInterval(tickMilliseconds);
    connect(m_clock, &QTimer::timeout, this, &TripLiveLine::tick);
    // recolour() also draws the symbol, which gets its picture nowhere else, so the labels must
    // exist by now.
    followAppearance(this, [this] { recolour(); });
    refresh();
}

// Uses the time of the last tick; m_now is not renewed here.
void TripLiveLine::setTrip(const Trip& trip)
{
    m_trip = trip;
    refresh();
}

QString TripLiveLine::titleText() const
{
    return m_title->text();
}

QString TripLiveLine::statsText() const
{
    return m_stats->text();
}

void TripLiveLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_clock->start();
    // The figures stood still while the line was hidden, so they are renewed at once and not after
    // the first interval.
    tick();
}

void TripLiveLine::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_clock->stop();
}

void TripLiveLine::tick()
{
    m_now = Clock::now();
    refresh();
    emit ticked();
}

void TripLiveLine::refresh()
{
    const QString lang = Loc::currentCode();
    m_title->setText(TripLiveFigures::title(lang));
    m_stats->setText(TripLiveFigures::stats(m_trip, m_now, lang));
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_stats->text());
}

void TripLiveLine::recolour()
{
    const QColor text = m_onAccent ? QColor(Qt::white) : Theme::textPrimary();
    // The figures take the title's colour at 85 percent opacity, on either ground.
    QColor faded = text;
    faded.setAlphaF(0.85);
    const auto paint = [](QLabel* label, const QColor& colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    };
    paint(m_title, text);
    paint(m_stats, faded);
    m_symbol->setPixmap(Symbols::pixmap("car.fill"_sym, symbolSize, text, devicePixelRatioF()));
}

TripLiveBar::TripLiveBar(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 7, 16, 7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&store.trips(), &TripArea::tripsChanged, this, &TripLiveBar::refresh);
    refresh();
}

// Removes, updates or creates the line. An existing line is kept and given the new trip, so its
// clock runs on.
void TripLiveBar::refresh()
{
    const std::optional<Trip> trip = m_store.trips().tripInProgress();
    if (!trip) {
        // The line's own tick can lead here. Its connection is queued, so the line is deleted
        // after tick() has returned and not in the middle of it.
        delete m_line;
        m_line = nullptr;
        setVisible(false);
        return;
    }
    if (m_line) {
        m_line->setTrip(*trip);
    } else {
        // The true asks for white text, to go with the fixed ground colour in paintEvent().
        m_line = new TripLiveLine(*trip, true, this);
        layout()->addWidget(m_line);
        m_line->show();
        // A trip whose last update falls out of the window goes when the clock next fires.
        connect(m_line, &TripLiveLine::ticked, this, &TripLiveBar::refresh, Qt::QueuedConnection);
    }
    setVisible(true);
}

void TripLiveBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(194, 94, 18));
}

#include "moc_TripLiveLine.cpp"
