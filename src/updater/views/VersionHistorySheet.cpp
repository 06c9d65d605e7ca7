/*
 * Builds a dialog with a fixed title bar above a scrolling column that holds an introduction and
 * one card per release. The constructor lays out the frame once; redraw() fills the card column
 * from the updater's full history, first at the end of the constructor and then on every
 * Updater::changed. The first showing starts a check if the history is empty, and what it brings
 * reaches the cards only through that signal. The summaries made by redraw() decide whether the
 * cards must be rebuilt, name the cards for accessibility and answer cardSummaries().
 */
#include "updater/views/VersionHistorySheet.h"

#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/UpdaterTexts.h"
#include "ui/ButtonStyles.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "updater/Updater.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// Reads the current language on each call, so cards built later use the language of that moment,
// while the title and introduction keep the one the sheet was built with.
QString text(const QString& key)
{
    return updaterText(key, Loc::currentCode());
}

// A rounded card with a fill and an outline, painted.
class Card : public QWidget
{
public:
    // The colours are stored as theme colours and turned into real ones in paintEvent(), so a
    // repaint picks up the theme as it is then. A line width of 0 means no outline.
    Card(ThemeColor fill, qreal fillOpacity, ThemeColor outline, qreal outlineOpacity, qreal lineWidth,
         qreal radius)
        : m_fill(fill)
        , m_fillOpacity(fillOpacity)
        , m_outline(outline)
        , m_outlineOpacity(outlineOpacity)
        , m_lineWidth(lineWidth)
        , m_radius(radius)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the path, so half its width falls outside. Moving the shape in by
        // that half, 0.75 for a line of 1.5, keeps the outline from being cut off at the widget's
        // edge.
        const qreal inset = m_lineWidth / 2;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
        painter.fillPath(shape, m_fill.withOpacity(m_fillOpacity));
        if (m_lineWidth > 0) {
            painter.setPen(QPen(m_outline.withOpacity(m_outlineOpacity), m_lineWidth));
            painter.drawPath(shape);
        }
    }

private:
    ThemeColor m_fill;
    qreal m_fillOpacity;
    ThemeColor m_outline;
    qreal m_outlineOpacity;
    qreal m_lineWidth;
    qreal m_radius;
};

// White capitals on a coloured capsule.
class Badge : public QLabel
{
public:
    Badge(const QString& content, ThemeColor color) : QLabel(content), m_color(color)
    {
        QFont font = Theme::systemFont(9, QFont::Black);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        setFont(font);
        // These margins are the room between the text and the edge of the capsule; QLabel counts
        // them in its size hint.
        setContentsMargins(7, 3, 7, 3);
        QPalette white = palette();
        white.setColor(QPalette::WindowText, Qt::white);
        setPalette(white);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF shape(rect());
        // A radius of half the height makes the short ends full half circles, whatever the text's
        // length.
        capsule.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.fillPath(capsule, m_color());
        // This painter must finish before QLabel opens its own, as a widget can have only one
        // active painter. The capsule comes first so that the text lies on top of it.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    ThemeColor m_color;
};

class Ground : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The gradient spans the whole height of the scrolled content, not just the part in view,
        // so the shade moves along with the cards.
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, Theme::surfaceWarm());
        fill.setColorAt(1, Theme::surfaceRecessed());
        painter.fillRect(rect(), fill);
    }
};

class TitleBar : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        // The divider takes the bottom row of the bar itself, so it needs no widget of its own.
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Theme::divider());
    }
};

} // namespace

// Sets up all that stays the same while the sheet is open. The updater is not owned; the QPointer
// lets redraw() and loadIfEmpty() notice that it has gone.
VersionHistorySheet::VersionHistorySheet(Updater& updater, QWidget* parent)
    : QDialog(parent), m_updater(&updater)
{
    setWindowTitle(text(u"historyTitle"_s));
    setAccessibleName(text(u"historyTitle"_s));
    setMinimumSize(520, 540);
    resize(620, 720);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new TitleBar;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(18, 14, 18, 14);
    barRow->setSpacing(6);
    barRow->addWidget(new SymbolView("clock.arrow.circlepath"_sym, 14, Theme::textPrimary));
    barRow->addWidget(
        SheetChrome::text(text(u"historyTitle"_s), Theme::systemFont(14, QFont::Black), Theme::textPrimary));
    barRow->addStretch(1);
    auto* close = new QPushButton(text(u"close"_s));
    GhostButtonStyle::apply(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    barRow->addWidget(close);
    outer->addWidget(bar);

    auto* content = new Ground;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    QFont kicker = Theme::systemFont(10, QFont::Black);
    kicker.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    header->addWidget(SheetChrome::text(text(u"historyKicker"_s), kicker, Theme::textMuted));
    header->addWidget(
        SheetChrome::text(text(u"historyIntro"_s), Theme::systemFont(12), Theme::textMuted, true));
    // Line width 0 leaves the pill without an outline, so the outline colour and its opacity of 0
    // have no effect here.
    auto* pill = new Card(Theme::successSoft, 1, Theme::divider, 0, 0, 8);
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(8, 8, 8, 8);
    pillRow->setSpacing(6);
    pillRow->addWidget(new SymbolView("checkmark.seal.fill"_sym, 11, Theme::success));
    pillRow->addWidget(SheetChrome::text(
        TextFill::braces(text(u"runningVersion"_s), {{u"version"_s, updater.release().version},
                                                     {u"build"_s, QString::number(updater.release().build)}}),
        Theme::systemFont(11, QFont::DemiBold), Theme::textPrimary));
    header->addWidget(pill, 0, Qt::AlignLeft);
    column->addLayout(header);

    // The cards get a layout of their own so that redraw() can empty it without touching the
    // header above or the stretch below.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    column->addLayout(m_cards);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width for the cards the same whether the list is short
    // or long, so the notes do not wrap anew when it grows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    followAppearance(this);
    connect(&updater, &Updater::changed, this, &VersionHistorySheet::redraw);
    // Needs m_cards, and fills the sheet at once with whatever history the updater already holds.
    redraw();
}

void VersionHistorySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag limits the automatic load to the first time,
    // even if that load brings nothing.
    if (!m_loaded) {
        m_loaded = true;
        loadIfEmpty();
    }
}

// Runs as a coroutine, so showEvent() returns while the check is still under way. No member is
// used after the wait, and the cards are refreshed by redraw(), not from here.
QCoro::Task<void> VersionHistorySheet::loadIfEmpty()
{
    if (m_updater && m_updater->fullHistory().isEmpty())
        co_await m_updater->check();
}

// Works in two passes: it first describes the cards as text, then rebuilds them only if that text
// differs from what is shown. Signals that leave the history alone thus keep the existing card
// widgets.
void VersionHistorySheet::redraw()
{
    if (!m_updater)
        return;
    const QList<UpdateManifest::Change> history = m_updater->fullHistory();
    QStringList summaries;
    const qint64 running = m_updater->release().build;
    for (const UpdateManifest::Change& change : history) {
        QString summary =
            TextFill::braces(text(u"historyVersion"_s), {{u"version"_s, change.version}}) + u" · "_s +
            TextFill::braces(text(u"historyBuild"_s), {{u"build"_s, QString::number(change.build)}});
        // Builds are compared, not version strings. With build 118 running, 120 is marked newer,
        // 118 running, and 115 gets no mark.
        if (change.build == running)
            summary += u" · "_s + text(u"badgeRunning"_s);
        else if (change.build > running)
            summary += u" · "_s + text(u"badgeNewer"_s);
        summaries.append(summary + u" · "_s + change.notes);
    }
    // The second test is needed for the first call with an empty history: both lists are then
    // empty and equal, but m_empty is still null, so the code goes on and makes the empty card.
    if (summaries == m_summaries && (m_empty != nullptr) == history.isEmpty())
        return;
    m_summaries = summaries;
    // takeAt() only takes the item out of the layout; the widget and the item must each be
    // deleted.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // It may have pointed to a card deleted just now.
    m_empty = nullptr;

    if (history.isEmpty()) {
        auto* card = new Card(Theme::surface, 1, Theme::divider, 1, 1, 12);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(28, 28, 28, 28);
        lines->setSpacing(6);
        lines->addWidget(new SymbolView("wifi.exclamationmark"_sym, 22, Theme::textFaint), 0,
                         Qt::AlignHCenter);
        QLabel* title = SheetChrome::text(text(u"historyEmptyTitle"_s), Theme::systemFont(13, QFont::Black),
                                          Theme::textPrimary);
        title->setAlignment(Qt::AlignCenter);
        lines->addWidget(title);
        QLabel* hint =
            SheetChrome::text(text(u"historyEmptyHint"_s), Theme::systemFont(11), Theme::textMuted, true);
        hint->setAlignment(Qt::AlignCenter);
        lines->addWidget(hint);
        m_empty = card;
        m_cards->addWidget(card);
        return;
    }

    for (const UpdateManifest::Change& change : history) {
        const bool isRunning = change.build == running;
        const bool isNewer = change.build > running;
        auto* card = isRunning ? new Card(Theme::successSoft, 0.6, Theme::success, 0.4, 1.5, 12)
                               : new Card(Theme::surface, 1, Theme::divider, 1, 1, 12);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(14, 14, 14, 14);
        lines->setSpacing(8);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(
            SheetChrome::text(TextFill::braces(text(u"historyVersion"_s), {{u"version"_s, change.version}}),
                              Theme::systemFont(14, QFont::Black), Theme::textPrimary));
        QFont mono = Theme::systemFont(10, QFont::DemiBold);
        mono.setFamily(u"monospace"_s);
        mono.setStyleHint(QFont::Monospace);
        top->addWidget(SheetChrome::text(
            TextFill::braces(text(u"historyBuild"_s), {{u"build"_s, QString::number(change.build)}}), mono,
            Theme::textFaint));
        top->addStretch(1);
        if (isRunning)
            top->addWidget(new Badge(text(u"badgeRunning"_s), Theme::success));
        else if (isNewer)
            top->addWidget(new Badge(text(u"badgeNewer"_s), Theme::primary));
        lines->addLayout(top);
        lines->addWidget(SheetChrome::text(change.notes, Theme::systemFont(12), Theme::textMuted, true));
        // Read before the card is added, the count is the card's own index: 0 for the first, 1 for
        // the second. This holds because the layout was emptied above and gets exactly one widget
        // per release.
        card->setAccessibleName(summaries.at(m_cards->count()));
        m_cards->addWidget(card);
    }
}

// Each entry also ends with the release's notes, since redraw() compares those too.
QStringList VersionHistorySheet::cardSummaries() const
{
    return m_empty ? QStringList() : m_summaries;
}

bool VersionHistorySheet::showsEmptyCard() const
{
    return m_empty != nullptr;
}

#include "moc_VersionHistorySheet.cpp"
