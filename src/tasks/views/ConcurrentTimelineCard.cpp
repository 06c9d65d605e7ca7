/*
 * Draws who worked on a task during the last seven days, one row per person. refresh() takes the
 * task's entries from the store, has them grouped by person and builds new rows; it runs when the
 * task is set and when the store's entries change. Each row gives its entries to a bar that works
 * out the band positions while painting, and shows a total over all of those entries, including
 * ones older than the bar.
 */
#include "tasks/views/ConcurrentTimelineCard.h"

#include "records/Clock.h"
#include "store/AppStore.h"
#include "tasks/WorkTimeline.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/Painting.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

QString concurrentTimelineCardUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// The seven-day bar: a recessed track with one band per entry.
class TimelineBar : public QWidget
{
public:
    TimelineBar(const QList<TimeEntry>& entries, QColor color, QWidget* parent)
        : QWidget(parent), m_entries(entries), m_color(color)
    {
        // The bands are painted with the same height of 18, so the two numbers must change
        // together.
        setFixedHeight(18);
        setMinimumWidth(80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::continuousRoundedRect(rect(), 3), Theme::surfaceRecessed());
        QColor band = m_color;
        // Slightly transparent, so overlapping entries of one person show as a denser area.
        band.setAlphaF(0.85);
        // Read once per paint so that all bands share one window; with each later repaint they
        // move a little towards the start.
        const QDateTime now = Clock::now();
        for (const TimeEntry& entry : m_entries) {
            const Band placed = bandFor(entry, width(), now);
            painter.fillPath(
                Painting::continuousRoundedRect(QRectF(placed.x, 0, std::max(placed.width, 2.0), 18), 3),
                band);
        }
    }

private:
    QList<TimeEntry> m_entries;
    QColor m_color;
};

class Avatar : public QWidget
{
public:
    Avatar(const QString& email, QColor color, QWidget* parent)
        : QWidget(parent), m_email(email), m_color(color)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.setFont(Theme::systemFont(8, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, m_email.left(1).toUpper());
    }

private:
    QString m_email;
    QColor m_color;
};

} // namespace

UserTimelineRow::UserTimelineRow(const QString& email, const QList<TimeEntry>& entries, QWidget* parent)
    : QWidget(parent), m_email(email), m_entries(entries)
{
    const QColor color = colorFor(email);
    auto* row = ViewKit::row(8, this);
    row->addWidget(new Avatar(email, color, this));
    QLabel* name = ViewKit::label(email, 11, QFont::Normal, Theme::textPrimary, this);
    name->setFixedWidth(160);
    // Cut to the label's fixed width, which lets the bars of all rows begin at the same x. The
    // whole e-mail remains in email() and in the accessible name.
    name->setText(name->fontMetrics().elidedText(email, Qt::ElideRight, 160));
    row->addWidget(name);
    // The stretch factor gives the bar the width that the other, unstretched parts leave over.
    row->addWidget(new TimelineBar(entries, color, this), 1);
    QFont mono = Theme::systemFont(11, QFont::DemiBold);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    QLabel* total = ViewKit::label(workTotalText(entries), 11, QFont::DemiBold, Theme::textPrimary, this);
    total->setFont(mono);
    row->addWidget(total);
    setAccessibleName(email + QStringLiteral(", ") + workTotalText(entries));
}

QColor UserTimelineRow::colorFor(const QString& email)
{
    switch (personColorIndex(email)) {
    case 0:
        return Theme::primary();
    case 1:
        return Theme::success();
    case 2:
        return QColor::fromRgbF(0.4f, 0.4f, 0.85f);
    case 3:
        return QColor::fromRgbF(0.85f, 0.4f, 0.7f);
    // Reached for 4, the one remaining result of personColorIndex(). The colour depends on the
    // e-mail alone, so a person keeps the same position in the palette from task to task.
    default:
        return QColor::fromRgbF(0.4f, 0.7f, 0.85f);
    }
}

QString UserTimelineRow::totalText() const
{
    return workTotalText(m_entries);
}

ConcurrentTimelineCard::ConcurrentTimelineCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent), m_context(context)
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(8, content);
    column->addWidget(ViewKit::sectionTitle(concurrentTimelineCardUiText("whoWorkedOnThis"), content));
    m_rows = ViewKit::column(8);
    column->addLayout(m_rows);
    setContent(content);
    // Stays hidden until refresh() finds at least two people.
    setVisible(false);
    connect(&context.store.entries(), &EntryArea::entriesByTaskChanged, this,
            &ConcurrentTimelineCard::refresh);
}

void ConcurrentTimelineCard::setTaskId(const QString& taskId)
{
    m_taskId = taskId;
    refresh();
}

void ConcurrentTimelineCard::refresh()
{
    // An unknown task id yields an empty list, and workByPerson() returns nothing for fewer than
    // two people, so in both cases the old rows go and the card hides.
    const QList<PersonWork> people = workByPerson(m_context.store.entries().entriesByTask().value(m_taskId));
    // takeAt() returns null once the layout is empty, which ends the loop. The rows are deleted
    // directly rather than later, so rows() does not report them next to the new ones.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PersonWork& person : people)
        m_rows->addWidget(new UserTimelineRow(person.key, person.entries, content()));
    setVisible(!people.isEmpty());
}

QList<UserTimelineRow*> ConcurrentTimelineCard::rows() const
{
    return content()->findChildren<UserTimelineRow*>(QString(), Qt::FindDirectChildrenOnly);
}

#include "moc_ConcurrentTimelineCard.cpp"
