/*
 * Shows a week's figures as tiles and project rows beside a recap text that arrives
 * asynchronously. The base class runs the sequence: draft() computes the figures, rebuilds their
 * card through redrawFacts(), then waits for the text and stores it, and the closing redraw() puts
 * the stored state on screen. redraw() only updates widgets the constructor made, while
 * redrawFacts() deletes and recreates the content of its card. The small widgets defined first fit
 * their text to the width or paint their own shape.
 */
#include "summaries/views/WeeklyRecapView.h"

#include "accounts/AuthStore.h"
#include "ai/AIConsentStore.h"
#include "records/Clock.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "summaries/ReportWriter.h"
#include "summaries/SummaryText.h"
#include "summaries/views/SummarySheet.h"
#include "text/ComposerFormat.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/Card.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The interface language is read at the call, so texts set in the view's constructor keep the
// language the sheet was built in.
QString recapText(const char* key)
{
    return weeklyRecapText(QString::fromLatin1(key), Loc::currentCode());
}

// Durations and amounts are written in the interface language when the
// summaries have it, else in English.
QString figureLanguage()
{
    return WorkSummary::languageCode(Loc::shared().lang());
}

// A label on one line that shrinks its font down to `smallest` of its size
// before it cuts its text with an ellipsis.
class FittedLabel : public QLabel
{
public:
    FittedLabel(const QString& text, const QFont& font, const ThemeColor& color, qreal smallest)
        : m_full(text), m_font(font), m_smallest(smallest)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setText(text);
        setAccessibleName(text);
        setMinimumWidth(0);
        // Ignored keeps the text's width out of the layout's reckoning: the label can get narrower
        // than its text, and the font and text changes in resizeEvent() do not ask for another
        // width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        followAppearance(this, [this, color] {
            QPalette ink = palette();
            ink.setColor(QPalette::WindowText, color());
            setPalette(ink);
        });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Starts from the full font on every resize, so the text grows back when the label widens,
        // and weight and letter spacing carry over.
        QFont fitted = m_font;
        const qreal full = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
        // A size of 9 with `m_smallest` 0.8 has its floor at 7.2, so 9, 8.5, 8 and 7.5 are tried
        // and 7 is not. When none fits, the last size tried stays and the text is cut below.
        // m_full is measured, since text() may already be cut.
        for (qreal size = full; size >= full * m_smallest; size -= 0.5) {
            setSize(fitted, size);
            if (QFontMetricsF(fitted).horizontalAdvance(m_full) <= width())
                break;
        }
        setFont(fitted);
        setText(QFontMetrics(fitted).elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    void setSize(QFont& font, qreal size) const
    {
        // Pixel sizes are whole numbers, so half steps round: 14.5 gives 15 again, and 14 is the
        // next real change.
        if (m_font.pixelSize() > 0)
            font.setPixelSize(qMax(1, qRound(size)));
        else
            font.setPointSizeF(size);
    }

    QString m_full;
    QFont m_font;
    qreal m_smallest;
};

// A figure of the week on the recessed surface: its title in muted capitals
// above its value in the tile's colour.
class StatTile : public QWidget
{
public:
    StatTile(const QString& title, const QString& value, const ThemeColor& color)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(3);
        QFont titleFont = Theme::systemFont(9, QFont::Black);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        column->addWidget(new FittedLabel(title.toUpper(), titleFont, Theme::textMuted, 0.8));
        auto* shown = new FittedLabel(value, Theme::systemFont(15, QFont::Black), color, 0.7);
        shown->setAccessibleName(title);
        column->addWidget(shown);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, Theme::surfaceRecessed());
    }
};

// The 7-point dot before a project's name.
class ProjectDot : public QWidget
{
public:
    ProjectDot()
    {
        setFixedSize(7, 7);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary.withOpacity(0.7));
        painter.drawEllipse(QRectF(rect()));
    }
};

QWidget* projectRow(const WorkSummary::ProjectLine& line, const QString& currency, const QString& lang)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new ProjectDot);
    QLabel* name = SheetChrome::text(line.name, Theme::systemFont(12, QFont::DemiBold), Theme::textPrimary);
    // Shows the name as it is stored; with automatic detection QLabel could render a name that
    // looks like HTML as markup.
    name->setTextFormat(Qt::PlainText);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name, 1);
    if (line.earnings > 0) {
        layout->addWidget(SheetChrome::text(ComposerFormat::money(line.earnings, currency, lang),
                                            Theme::systemFont(11), Theme::textMuted));
    }
    QFont mono = Theme::systemFont(12, QFont::DemiBold);
    mono.setFamily(u"monospace"_s);
    QLabel* minutes =
        SheetChrome::text(WorkSummary::formatDuration(line.minutes, lang), mono, Theme::textPrimary);
    minutes->setAccessibleName(line.name);
    layout->addWidget(minutes);
    return row;
}

} // namespace

WeeklyRecapView::WeeklyRecapView(AppStore& store, AuthStore& auth, AIConsentStore& consent, QWidget* parent)
    : SummaryDialog(store, auth, consent, false, parent)
    , m_copy(new CopyButton(recapText("copy"), recapText("copied")))
{
    QVBoxLayout* column = SummarySheet::frame(this, QSize(600, 700), "calendar.badge.clock"_sym,
                                              recapText("weeklyRecap"), recapText("recapHero"), 420);

    m_recapCard = new DraftCard(recapText("weeklyRecap"), recapText("recapRegenerate"));
    connect(m_recapCard, &DraftCard::regenerateClicked, this, [this] { regenerate(); });
    auto* factsInner = new QWidget;
    m_factsColumn = new QVBoxLayout(factsInner);
    m_factsColumn->setContentsMargins(0, 0, 0, 0);
    m_factsColumn->setSpacing(10);
    m_factsCard = new Card(factsInner);
    m_factsCard->setAccessibleName(recapText("recapFacts"));
    addStages(column, recapText("recapDrafting"),
              SummarySheet::cardStack({m_recapCard, m_factsCard}, m_copy));
    // Runs after addStages(), as showStage() uses the stages made there. Nothing is drafted yet,
    // so this hides the facts card and leaves the AI-off notice as the visible stage.
    redraw();
}

QCoro::Task<void> WeeklyRecapView::draft()
{
    const Alive alive(this, &m_store, &m_auth);
    m_facts = WorkSummary::weeklyRecapFacts(m_store.assistant(), m_auth.userId(), Clock::now());
    // On the first draft the cards are still hidden, so these figures appear together with the
    // text. On a later one their card is already up and changes at once, while the old recap stays
    // until the new one arrives.
    redrawFacts();
    const WorkSummary::WeeklyRecap written =
        co_await WorkSummary::generateWeeklyRecap(m_store.assistant(), m_auth.userId(), Loc::currentCode());
    if (!alive)
        co_return;
    // Only stored here; regenerate() calls redraw() once draft() returns. m_notSetUp is
    // overwritten each time, so an earlier notice goes when the new result has none.
    m_recap = written.text;
    m_notSetUp = written.aiNotSetUp;
}

void WeeklyRecapView::redraw()
{
    showStage(m_recap.has_value());
    m_recapCard->setDrafting(isGenerating());
    m_factsCard->setVisible(m_facts.has_value());
    m_recapCard->setDraft(m_recap.value_or(QString()));
    m_recapCard->setNotSetUp(m_notSetUp);
    // Empty until the first recap, but the button sits among the cards, which showStage() hides
    // until then.
    m_copy->setTextToCopy(m_recap.value_or(QString()));
}

void WeeklyRecapView::redrawFacts()
{
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; otherwise the old figures would stay on the card.
    while (QLayoutItem* item = m_factsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_facts)
        return;
    const WorkSummary::RecapFacts& facts = *m_facts;
    const QString lang = figureLanguage();
    m_factsColumn->addWidget(SheetChrome::cardTitle("chart.bar.fill"_sym, recapText("recapFacts")));

    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(10);
    // Each tile has stretch 1 and labels that ask for no width, so the tiles share the row evenly:
    // three of them, or four when there are earnings.
    tileRow->addWidget(new StatTile(recapText("recapThisWeek"),
                                    WorkSummary::formatDuration(facts.totalMinutes, lang), Theme::primary),
                       1);
    tileRow->addWidget(new StatTile(recapText("recapPrevWeek"),
                                    WorkSummary::formatDuration(facts.previousTotalMinutes, lang),
                                    Theme::textMuted),
                       1);
    tileRow->addWidget(
        new StatTile(recapText("recapDaysWorked"), QString::number(facts.daysWorked), Theme::success), 1);
    if (facts.earningsTotal > 0) {
        tileRow->addWidget(new StatTile(recapText("recapEarned"),
                                        ComposerFormat::money(facts.earningsTotal, facts.currency, lang),
                                        Theme::accent),
                           1);
    }
    m_factsColumn->addWidget(tiles);

    if (facts.projects.isEmpty())
        return;
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(u"projectsDivider"_s);
    m_factsColumn->addWidget(divider);
    for (const WorkSummary::ProjectLine& line : facts.projects)
        m_factsColumn->addWidget(projectRow(line, facts.currency, lang));
}

#include "moc_WeeklyRecapView.cpp"
