/*
 * Edits one time entry through an EntryDraft, which holds the day, start and duration while the
 * widgets only show or change it. The date field, steppers, duration arrows and pills follow one
 * path: change the draft, then call apply(), which copies start and end into the members, rewrites
 * the labels and emits datesChanged. Saving takes that path once more before it hands the two
 * times out. The constructor has to create the labels and pills before its closing apply(), which
 * writes to them.
 */
#include "timer/views/TimeEntryEditor.h"

#include "platform/icons/Symbols.h"
#include "text/BoardTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QLabel* timeEntryEditorSectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    applyTextStyle(label, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
    return label;
}

// The button shows only a symbol, so the name given here is what a screen reader and the tooltip
// have to tell it by. The icon's colour is read once, at creation.
QToolButton* symbolButton(SymbolName symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Theme::textMuted()));
    button->setIconSize(QSize(11, 11));
    button->setAccessibleName(name);
    button->setToolTip(name);
    pointerCursor(button);
    return button;
}

QString timeEntryEditorText(const char* key)
{
    return entryEditorText(QString::fromLatin1(key), Loc::currentCode());
}

// The date field and its calendar in the design's colours of the current look.
void themeDateField(QDateEdit* field)
{
    // Sets the palette roles by hand for one widget, starting from its present palette so that
    // roles not named here keep their values. The field and its calendar are separate widgets and
    // are painted one after the other.
    const auto paint = [](QWidget* widget) {
        QPalette palette = widget->palette();
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::AlternateBase})
            palette.setColor(role, Theme::surfaceWarm());
        palette.setColor(QPalette::Window, Theme::surface());
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(role, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        palette.setColor(QPalette::Highlight, Theme::primary());
        palette.setColor(QPalette::HighlightedText, Qt::white);
        palette.setColor(QPalette::Light, Theme::divider());
        palette.setColor(QPalette::Mid, Theme::divider());
        palette.setColor(QPalette::Dark, Theme::divider());
        widget->setPalette(palette);
    };
    // The closure takes the field and the paint helper by value, since it may run again after this
    // function has returned.
    followAppearance(field, [field, paint] {
        paint(field);
        // Qt gives no calendar widget while the field's calendar popup is off, hence the test.
        if (QCalendarWidget* calendar = field->calendarWidget())
            paint(calendar);
    });
}

// Keeps the size and weight of the theme's font and replaces only its family. Digits of equal
// width keep the figures from shifting as their values change.
QFont monospaced(qreal pixels)
{
    QFont font = Theme::systemFont(pixels, QFont::DemiBold);
    font.setFamilies({QStringLiteral("monospace")});
    return font;
}

} // namespace

// Takes the draft from the entry first, then builds the rows from top to bottom, and connects the
// date field, arrows and footer buttons after their start values are set. The closing apply()
// fills the labels and the two stored times. Its datesChanged comes before a caller can have
// connected to the new object, so the first values have to be read through startedAt() and
// endedAt().
TimeEntryEditor::TimeEntryEditor(const QDateTime& startedAt, const QDateTime& endedAt, double hourlyRate,
                                 const QString& currency, bool canDelete, QWidget* parent)
    : QWidget(parent)
    , m_draft(EntryDraft::fromEntry(startedAt, endedAt))
    , m_hourlyRate(hourlyRate)
    , m_currency(currency)
{
    setFixedWidth(460);
    setAutoFillBackground(true);
    setAccessibleName(timeEntryEditorText("adjustTime"));
    followAppearance(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::surface());
        setPalette(palette);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    auto* mark = new QLabel(this);
    mark->setPixmap(Symbols::pixmap("stopwatch"_sym, 14, Theme::primary(), devicePixelRatioF()));
    auto* title = new QLabel(timeEntryEditorText("adjustTime"), this);
    applyTextStyle(title, Theme::systemFont(14, QFont::DemiBold), Theme::textPrimary);
    m_money = new QLabel(this);
    applyTextStyle(m_money, Theme::systemFont(12, QFont::DemiBold), Theme::success);
    m_money->setContentsMargins(8, 3, 8, 3);
    m_money->setAutoFillBackground(true);
    m_money->setAccessibleName(timeEntryEditorText("amount"));
    followAppearance(m_money, [label = m_money] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Theme::successSoft());
        label->setPalette(palette);
    });
    header->addWidget(mark);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_money);
    column->addLayout(header);

    auto* dayColumn = new QVBoxLayout;
    dayColumn->setSpacing(6);
    dayColumn->addWidget(timeEntryEditorSectionLabel(timeEntryEditorText("date"), this));
    m_day = new QDateEdit(m_draft.day(), this);
    // Has to come before themeDateField(): without the popup there would be no calendar for it to
    // colour.
    m_day->setCalendarPopup(true);
    m_day->setFixedWidth(140);
    m_day->setAccessibleName(timeEntryEditorText("date"));
    // The date field keeps its text in an inner line edit, which receives the mouse events, so the
    // filter goes there and not on m_day.
    if (auto* dayText = m_day->findChild<QLineEdit*>())
        dayText->installEventFilter(this);
    themeDateField(m_day);
    dayColumn->addWidget(m_day, 0, Qt::AlignLeft);
    column->addLayout(dayColumn);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(18);
    auto* startColumn = new QVBoxLayout;
    startColumn->setSpacing(6);
    startColumn->addWidget(timeEntryEditorSectionLabel(timeEntryEditorText("start"), this));
    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(8);
    // stepper() creates the value label and stores it in m_hour; the pointer is not set before
    // this call. The arrows move the start by one hour.
    startRow->addWidget(
        stepper(m_hour, QStringLiteral("h"), timeEntryEditorText("hour"), 1, &EntryDraft::stepHour));
    auto* colon = new QLabel(QStringLiteral(":"), this);
    applyTextStyle(colon, Theme::systemFont(16, QFont::DemiBold), Theme::textMuted);
    startRow->addWidget(colon);
    // The minute arrows move in steps of 5, the same as the duration arrows below.
    startRow->addWidget(
        stepper(m_minute, QStringLiteral("m"), timeEntryEditorText("minute"), 5, &EntryDraft::stepMinute));
    startColumn->addLayout(startRow);
    timeRow->addLayout(startColumn);

    auto* durationColumn = new QVBoxLayout;
    durationColumn->setSpacing(6);
    durationColumn->addWidget(timeEntryEditorSectionLabel(timeEntryEditorText("duration"), this));
    auto* durationRow = new QHBoxLayout;
    durationRow->setSpacing(8);
    QToolButton* shorter = symbolButton("chevron.left"_sym, timeEntryEditorText("shorter"), this);
    m_duration = new QLabel(this);
    applyTextStyle(m_duration, monospaced(16), Theme::textPrimary);
    m_duration->setMinimumWidth(80);
    m_duration->setAlignment(Qt::AlignCenter);
    m_duration->setAccessibleName(timeEntryEditorText("duration"));
    QToolButton* longer = symbolButton("chevron.right"_sym, timeEntryEditorText("longer"), this);
    durationRow->addWidget(shorter);
    durationRow->addWidget(m_duration);
    durationRow->addWidget(longer);
    durationColumn->addLayout(durationRow);
    timeRow->addLayout(durationColumn);
    timeRow->addStretch();
    column->addLayout(timeRow);

    auto* presetColumn = new QVBoxLayout;
    presetColumn->setSpacing(6);
    presetColumn->addWidget(timeEntryEditorSectionLabel(timeEntryEditorText("quickDurations"), this));
    // Nine pills do not fit the panel's width at their size: two rows.
    auto* pills = new QGridLayout;
    pills->setSpacing(6);
    // m_pills.size() is read before the pill is appended, so it is the pill's own index. With five
    // to a row, index 4 ends the first row (4 / 5 = 0, 4 % 5 = 4) and index 5 opens the second (5
    // / 5 = 1, 5 % 5 = 0).
    for (int minutes : EntryDraft::presets()) {
        auto* pill = new PillButton(EntryDraft::presetLabel(minutes), false, this);
        PillButtonStyle::apply(pill);
        pill->setAccessibleName(pill->text());
        pills->addWidget(pill, int(m_pills.size()) / 5, int(m_pills.size()) % 5);
        m_pills.append(pill);
        // The minutes are captured by value, so a pill keeps its own preset after the loop has
        // moved on.
        connect(pill, &QPushButton::clicked, this, [this, minutes] {
            m_draft.setDurationMinutes(minutes);
            apply();
        });
    }
    // Columns 0 to 4 hold pills; the empty column 5 takes up the spare width and keeps them
    // together at the left.
    pills->setColumnStretch(5, 1);
    presetColumn->addLayout(pills);
    column->addLayout(presetColumn);

    auto* footer = new QHBoxLayout;
    m_end = new QLabel(this);
    applyTextStyle(m_end, Theme::systemFont(12), Theme::textMuted);
    footer->addWidget(m_end);
    footer->addStretch();
    // Without permission to delete, the button is not created at all, and deleteRequested has no
    // source in this panel.
    if (canDelete) {
        auto* remove = new QPushButton(timeEntryEditorText("deleteEntry"), this);
        remove->setFlat(true);
        remove->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; }").arg(Theme::danger().name()));
        remove->setAccessibleName(remove->text());
        pointerCursor(remove);
        footer->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, &TimeEntryEditor::deleteRequested);
    }
    auto* cancel = new QPushButton(timeEntryEditorText("cancel"), this);
    GhostButtonStyle::apply(cancel);
    auto* save = new QPushButton(timeEntryEditorText("save"), this);
    PrimaryButtonStyle::apply(save);
    save->setDefault(true);
    cancel->setAccessibleName(cancel->text());
    save->setAccessibleName(save->text());
    footer->addWidget(cancel);
    footer->addWidget(save);
    column->addLayout(footer);

    // apply() does not write the day back into the field, so a change of date cannot come round to
    // this handler again.
    connect(m_day, &QDateEdit::dateChanged, this, [this](QDate day) {
        m_draft.setDay(day);
        apply();
    });
    // Only the signed step is given here; what a duration may shrink or grow to is for EntryDraft
    // to decide.
    connect(shorter, &QToolButton::clicked, this, [this] {
        m_draft.stepDuration(-5);
        apply();
    });
    connect(longer, &QToolButton::clicked, this, [this] {
        m_draft.stepDuration(5);
        apply();
    });
    connect(cancel, &QPushButton::clicked, this, &TimeEntryEditor::cancelRequested);
    // apply() brings the two members level with the draft before they are sent, so receivers get
    // datesChanged first and saveRequested right after it.
    connect(save, &QPushButton::clicked, this, [this] {
        apply();
        emit saveRequested(m_startedAt, m_endedAt);
    });
    apply();
}

// Builds a box with a value between two arrows. The label is handed back through the reference,
// which sets the member apply() later writes to. The move argument names the EntryDraft method for
// both arrows: with stepMinute and a step of 5, the left arrow calls stepMinute(-5) and the right
// one stepMinute(5).
QWidget* TimeEntryEditor::stepper(QLabel*& value, const QString& unit, const QString& name, int step,
                                  void (EntryDraft::*move)(int))
{
    auto* box = new QWidget(this);
    box->setAutoFillBackground(true);
    followAppearance(box, [box] {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, Theme::surfaceRecessed());
        box->setPalette(palette);
    });
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);
    // The same arrows appear in both steppers, so the spoken name joins the direction with the
    // unit, as in the texts for "earlier" and "hour".
    QToolButton* down =
        symbolButton("chevron.left"_sym, timeEntryEditorText("earlier") + u' ' + name.toLower(), box);
    value = new QLabel(box);
    applyTextStyle(value, monospaced(16), Theme::textPrimary);
    value->setFixedWidth(36);
    value->setAlignment(Qt::AlignCenter);
    value->setAccessibleName(name);
    QToolButton* up =
        symbolButton("chevron.right"_sym, timeEntryEditorText("later") + u' ' + name.toLower(), box);
    auto* unitLabel = new QLabel(unit, box);
    applyTextStyle(unitLabel, Theme::systemFont(12), Theme::textFaint);
    row->addWidget(down);
    row->addWidget(value);
    row->addWidget(up);
    row->addWidget(unitLabel);
    // The closure copies the method pointer and the step, which are gone once stepper() returns.
    // The label is not needed here, because apply() reaches it through the member.
    connect(down, &QToolButton::clicked, this, [this, move, step] {
        (m_draft.*move)(-step);
        apply();
    });
    connect(up, &QToolButton::clicked, this, [this, move, step] {
        (m_draft.*move)(step);
        apply();
    });
    return box;
}

// A click into the date selects the part under it (day, month or year), so
// that the digits typed next replace it: at a bare cursor a full part takes
// no further digit.
bool TimeEntryEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The cast gives null for a watched object that is not a line edit, and the parent test below
    // leaves out line edits outside the date field.
    auto* dayText = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::MouseButtonRelease && dayText && dayText->parent() == m_day) {
        // The filter sees the release before the line edit does, so the selection waits until that
        // event has been handled. A selection the user made by dragging or double-clicking is left
        // as it is. With m_day as context, the call is dropped if the field is gone by then.
        QTimer::singleShot(0, m_day, [day = m_day, dayText] {
            if (!dayText->hasSelectedText())
                day->setSelectedSection(day->currentSection());
        });
    }
    // The event is passed on and not swallowed, so the line edit still does its own work with the
    // click.
    return QWidget::eventFilter(watched, event);
}

QString TimeEntryEditor::moneyText() const
{
    return m_money->text();
}

QString TimeEntryEditor::endText() const
{
    return m_end->text();
}

// Carries the draft over to the stored times and the labels, so a handler must change the draft
// before calling it. It does not compare old and new values: datesChanged goes out even when
// nothing has moved.
void TimeEntryEditor::apply()
{
    m_startedAt = m_draft.start();
    m_endedAt = m_draft.end();
    // Two digits with a leading zero: hour 7 reads 07.
    m_hour->setText(QString::asprintf("%02d", m_draft.startHour()));
    m_minute->setText(QString::asprintf("%02d", m_draft.startMinute()));
    m_duration->setText(m_draft.durationLabel());
    // Dividing by 60.0 keeps the part of an hour: 90 minutes at a rate of 40 give 1.5 * 40 = 60,
    // where whole-number division would count one hour and give 40.
    m_money->setText(formatMoney(m_draft.durationMinutes() / 60.0 * m_hourlyRate, m_currency));
    // The end is shown in local time and without its day: a start at 23:30 with 60 minutes reads
    // 00:30.
    m_end->setText(timeEntryEditorText("endsAt") +
                   QLocale().toString(m_endedAt.toLocalTime().time(), QStringLiteral("HH:mm")));
    // Pills were appended in the order of presets(), so one index serves both lists. A duration
    // that matches no preset leaves the pills unselected.
    for (int index = 0; index < m_pills.size(); ++index)
        m_pills[index]->setSelected(EntryDraft::presets()[index] == m_draft.durationMinutes());
    // Sent last, so a receiver that reads the times, the money or the end text finds the new
    // values.
    emit datesChanged(m_startedAt, m_endedAt);
}

#include "moc_TimeEntryEditor.cpp"
