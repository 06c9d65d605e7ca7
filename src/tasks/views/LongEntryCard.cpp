/*
 * Looks through one task's time entries for unusually long ones and lists them with a button that
 * trims each to the median. A new task id and the store's entriesByTaskChanged signal both lead to
 * refresh, which rebuilds the rows from the store. A trim is handed to the store alone; the card
 * follows when the entries change there.
 */
#include "tasks/views/LongEntryCard.h"

#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "tasks/EntryTexts.h"
#include "tasks/LongEntries.h"
#include "tasks/views/ViewKit.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

using namespace SymbolLiterals;

namespace {

QString longEntryCardUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

LongEntryCard::LongEntryCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent), m_context(context)
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(8, content);
    auto* header = ViewKit::row(6);
    header->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 12, Theme::accent, content));
    header->addWidget(ViewKit::sectionTitle(longEntryCardUiText("worthALook"), content));
    header->addStretch(1);
    column->addLayout(header);
    m_explanation = ViewKit::label(QString(), 11, QFont::Normal, Theme::textMuted, content);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_rows = ViewKit::column(8);
    column->addLayout(m_rows);
    setContent(content);
    setVisible(false);
    connect(&context.store.entries(), &EntryArea::entriesByTaskChanged, this, &LongEntryCard::refresh);
}

void LongEntryCard::setTaskId(const QString& taskId)
{
    m_taskId = taskId;
    refresh();
}

void LongEntryCard::refresh()
{
    // Deleting a layout item does not delete its widget, so both go. A row left behind would
    // remain a child of the content and still be found by trimButtons.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<LongEntries> found =
        findLongEntries(m_context.store.entries().entriesByTask().value(m_taskId));
    setVisible(found.has_value());
    if (!found)
        return;
    const double median = found->medianSeconds;
    // The median can fall between two entries: 1800 and 1801 seconds give 1800.5, and the fraction
    // is cut to 1800 before formatting.
    m_explanation->setText(
        TextFill::braces(longEntryCardUiText("longEntriesExplanation"),
                         {{QStringLiteral("median"), formatHM(qint64(std::trunc(median)))}}));
    QFont mono = Theme::systemFont(12);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    for (const TimeEntry& entry : found->flagged) {
        auto* line = new QWidget(content());
        auto* row = ViewKit::row(8, line);
        row->addWidget(ViewKit::label(entryShortDayText(entry), 12, QFont::Medium, Theme::textPrimary, line));
        QLabel* duration =
            ViewKit::label(formatHM(entry.duration_seconds), 12, QFont::Normal, Theme::danger, line);
        // Set after the label is made, so it replaces the font that the label was built with.
        duration->setFont(mono);
        row->addWidget(duration);
        row->addWidget(ViewKit::label(
            TextFill::braces(longEntryCardUiText("medianMultiple"),
                             {{QStringLiteral("times"), QString::number(medianMultiple(entry, median))}}),
            10, QFont::Normal, Theme::textMuted, line));
        row->addStretch(1);
        QPushButton* trim = ViewKit::ghostButton(longEntryCardUiText("trimToMedian"), line);
        // The buttons all show the same words, so the accessible name adds the entry's day and
        // duration to tell them apart.
        trim->setAccessibleName(TextFill::braces(
            longEntryCardUiText("trimToMedianEntry"),
            {{QStringLiteral("entry"), entryShortDayText(entry) + u' ' + formatHM(entry.duration_seconds)}}));
        // Entry and median are captured by value, because the search result they come from is gone
        // by the time of a click.
        connect(trim, &QPushButton::clicked, this, [this, entry, median] {
            const std::optional<QDateTime> end = trimmedEnd(entry, median);
            const std::optional<QDateTime> start = isoDate(entry.started_at);
            // The start is passed on unchanged. If either time is missing, nothing is written.
            if (end && start)
                m_context.store.entries().updateEntry(entry, *start, *end, m_context.auth);
        });
        row->addWidget(trim);
        m_rows->addWidget(line);
    }
}

QString LongEntryCard::explanation() const
{
    return m_explanation->text();
}

QList<QPushButton*> LongEntryCard::trimButtons() const
{
    // Finds push buttons at any depth, and the trim buttons are the ones this class puts there;
    // another button added to the content would turn up in this list too.
    return content()->findChildren<QPushButton*>();
}

#include "moc_LongEntryCard.cpp"
