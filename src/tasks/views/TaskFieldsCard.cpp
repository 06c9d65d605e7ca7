/*
 * Shows a task's description, priority, category, due date and hourly rate, and writes each of
 * them to the store separately. m_task is the newest row, while m_seen is the row the description
 * text was based on; the two differ when the stored text changes during typing. The "shown" and
 * "sent" texts tell an untouched field from one being edited, so showTask can refresh the first
 * and leave the second alone. openTask must come first for each task, because showTask refreshes
 * most fields only when the id stays the same. FieldsRow places the four short fields itself, in
 * one row or two.
 */
#include "tasks/views/TaskFieldsCard.h"

#include "pricing/PriceColumns.h"
#include "store/AppStore.h"
#include "store/TaskBodies.h"
#include "tasks/DescriptionAutosave.h"
#include "tasks/TaskFigures.h"
#include "tasks/views/ViewKit.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/MoneyField.h"
#include "ui/Painting.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

QString taskFieldsCardUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

constexpr int fieldSpacing = 12;
constexpr int taskFieldsCardRowSpacing = 10;

// Puts a small caption above a control. The returned widget has no parent yet, so the caller must
// give it one; captionLabel, when passed, receives the label so its text can be changed later.
QWidget* captioned(const QString& caption, QWidget* control, QLabel** captionLabel = nullptr)
{
    auto* field = new QWidget;
    auto* column = ViewKit::column(4, field);
    QLabel* label = ViewKit::label(caption, 11, QFont::Normal, Theme::textMuted, field);
    column->addWidget(label);
    column->addWidget(control);
    column->addStretch(1);
    if (captionLabel)
        *captionLabel = label;
    return field;
}

// The multi-line editor of the description on a warm, outlined, rounded ground.
class DescriptionBox : public QWidget
{
public:
    DescriptionBox(QPlainTextEdit* editor, QWidget* parent) : QWidget(parent)
    {
        auto* layout = ViewKit::column(0, this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(editor);
        setMinimumHeight(70);
        setMaximumHeight(160);
        followAppearance(this);
    }

    QSize sizeHint() const override { return QSize(300, 90); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so the one pixel outline stays inside the widget: at width 300
        // the path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, Theme::surfaceWarm());
        painter.strokePath(shape, QPen(Theme::divider(), 1));
    }
};

} // namespace

TaskFieldsCard::TaskFieldsCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_context(context)
    , m_autosave(new DescriptionAutosave(context.store, context.auth, this))
    , m_description(new QPlainTextEdit)
    , m_priority(new QELSegmentedPicker)
    , m_category(new QELSegmentedPicker)
    , m_dueDate(new QLineEdit)
    , m_rate(new MoneyField(QStringLiteral("0"), std::nullopt, MoneyInput::Kind::rate, false))
    , m_ownPriceNote(ViewKit::label(QString(), 11, QFont::Normal, Theme::textMuted))
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(12, content);
    column->addWidget(ViewKit::sectionTitle(taskFieldsCardUiText("details"), content));

    auto* description = ViewKit::column(4);
    auto* descriptionHead = ViewKit::row(6);
    descriptionHead->addWidget(
        ViewKit::label(taskFieldsCardUiText("description"), 12, QFont::Normal, Theme::textMuted, content));
    descriptionHead->addStretch(1);
    descriptionHead->addWidget(
        ViewKit::label(taskFieldsCardUiText("autoSaves"), 11, QFont::Normal, Theme::textFaint, content));
    description->addLayout(descriptionHead);
    m_description->setAccessibleName(taskFieldsCardUiText("description"));
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setFont(Theme::systemFont(13));
    // Tab moves on to the next field instead of typing a tab character into the description.
    m_description->setTabChangesFocus(true);
    m_description->viewport()->setAutoFillBackground(false);
    followAppearance(m_description, [this] {
        QPalette palette = m_description->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::Base, Qt::transparent);
        m_description->setPalette(palette);
    });
    description->addWidget(new DescriptionBox(m_description, content));
    column->addLayout(description);

    m_priority->setOptions(QList<std::pair<QString, TaskPriority>>{
        {taskFieldsCardUiText("priorityLow"), TaskPriority::low},
        {taskFieldsCardUiText("priorityMedium"), TaskPriority::medium},
        {taskFieldsCardUiText("priorityHigh"), TaskPriority::high}});
    m_priority->setMaximumWidth(220);
    m_priority->setAccessibleName(taskFieldsCardUiText("priority"));
    m_category->setOptions(QList<std::pair<QString, TaskCategory>>{
        {taskFieldsCardUiText("categoryBillable"), TaskCategory::billable},
        {taskFieldsCardUiText("categoryInternal"), TaskCategory::internalWork},
        {taskFieldsCardUiText("categoryAdmin"), TaskCategory::admin}});
    m_category->setMaximumWidth(220);
    m_category->setAccessibleName(taskFieldsCardUiText("category"));
    QELTextFieldStyle::apply(m_dueDate);
    m_dueDate->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_dueDate->setMaximumWidth(160);
    m_dueDate->setAccessibleName(taskFieldsCardUiText("dueDate"));
    m_rate->setMaximumWidth(130);
    m_ownPriceNote->setWordWrap(true);
    m_ownPriceNote->setMaximumWidth(180);

    // The rate field and the note that replaces it share one holder, so they take the same place
    // in the row. showRateField makes exactly one of them visible.
    auto* rateHolder = new QWidget;
    auto* rateStack = ViewKit::column(0, rateHolder);
    rateStack->addWidget(m_rate);
    rateStack->addWidget(m_ownPriceNote);
    m_row = new FieldsRow({captioned(taskFieldsCardUiText("priority"), m_priority),
                           captioned(taskFieldsCardUiText("category"), m_category),
                           captioned(taskFieldsCardUiText("dueDate"), m_dueDate),
                           captioned(QString(), rateHolder, &m_rateCaption)},
                          content);
    column->addWidget(m_row);
    setContent(content);

    // setPlainText emits this signal too, and m_filling keeps such a fill from being taken for
    // typing. The autosave receives m_seen, not m_task, so it knows which stored text the user
    // started from.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_autosave->edited(m_seen, m_description->toPlainText());
    });
    // The id is checked because a save can belong to a task that is no longer the one shown.
    connect(m_autosave, &DescriptionAutosave::sent, this, [this](const QString& taskId, const QString& text) {
        if (taskId == m_task.id)
            m_descriptionSent = text;
    });
    connect(m_priority, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        const auto priority = value.value<TaskPriority>();
        if (priority == m_draftPriority)
            return;
        // Remembered at once, so picking the same priority again before the store answers sends
        // nothing.
        m_draftPriority = priority;
        TaskPatch patch;
        patch.priority = priority;
        m_context.store.tasks().updateTaskFields(m_task, patch, m_context.auth);
    });
    connect(m_category, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        // The picker shows the stored category until the store has the new one.
        const TaskCategory shown =
            m_task.attachments.value_or(TaskAttachments{}).category.value_or(TaskCategory::billable);
        m_category->setSelection(QVariant::fromValue(shown));
        const auto category = value.value<TaskCategory>();
        if (category != shown)
            m_context.store.tasks().updateTaskCategory(m_task, category, m_context.auth);
    });
    connect(m_dueDate, &QLineEdit::returnPressed, this, [this] {
        // Sent as typed; an empty field clears the due date.
        TaskPatch patch;
        const QString typed = m_dueDate->text();
        // Marks the field as no longer edited, so the next row from the store may replace the
        // typed text with the stored date.
        m_dueDateShown = typed;
        patch.due_date = typed.isEmpty() ? Json::Nullable<QString>(nullptr) : Json::Nullable<QString>(typed);
        m_context.store.tasks().updateTaskFields(m_task, patch, m_context.auth);
    });
    connect(m_rate, &MoneyField::submitted, this, &TaskFieldsCard::saveRate);
    // The rate caption contains the currency worked out from the store, so a profile change has to
    // redraw it.
    connect(&context.store, &AppStore::profileChanged, this, &TaskFieldsCard::showRateField);
}

TaskFieldsCard::~TaskFieldsCard()
{
    // A save still waiting goes now, while this card can still hear of it.
    m_autosave->flush();
}

void TaskFieldsCard::openTask(const TaskItem& task)
{
    // Flushed before m_task changes, while the waiting text still belongs to the task being left.
    // Clearing the sent text afterwards keeps that task's text from being matched against the new
    // one.
    m_autosave->flush();
    m_task = task;
    m_descriptionSent.reset();
    fillDescription(task);
    m_draftPriority = task.priority;
    m_priority->setSelection(QVariant::fromValue(task.priority));
    m_dueDate->setText(task.due_date.value_or(QString()));
    // Read back from the field, so later comparisons are with what it really holds.
    m_dueDateShown = m_dueDate->text();
    m_rate->setValue(Earnings::ownHourlyRate(task));
    showTask(task);
}

// Makes the given row the new base of the description: m_seen and the shown text move together,
// even when the editor already holds that text. The early return then spares the cursor and undo
// history, which setPlainText would reset.
void TaskFieldsCard::fillDescription(const TaskItem& task)
{
    m_seen = task;
    m_descriptionShown = task.description.value_or(QString());
    if (m_description->toPlainText() == m_descriptionShown)
        return;
    m_filling = true;
    m_description->setPlainText(m_descriptionShown);
    m_filling = false;
}

void TaskFieldsCard::showTask(const TaskItem& task)
{
    // Kept to see what changed in this row; openTask has already stored the new task, so previous
    // equals it there.
    const TaskItem previous = m_task;
    m_task = task;
    if (previous.id == task.id) {
        // A field the user is not editing shows what a teammate (or a save) stored.
        const QString typed = m_description->toPlainText();
        // Say "A" is shown and "AB" was typed and sent. When "AB" comes back and nothing more was
        // typed, the editor is refilled and "AB" becomes the shown text. If the user is at "ABC"
        // by then, the text stays and only the base row moves on. If "X" is stored instead,
        // neither branch runs and m_seen keeps the older row.
        const QString stored = task.description.value_or(QString());
        if (!m_autosave->isWaiting() && (typed == m_descriptionShown || typed == m_descriptionSent))
            fillDescription(task);
        else if (stored == m_descriptionShown || stored == m_descriptionSent) {
            // Unchanged, or the user's own save come back while they type on: a
            // later save goes over it without calling it someone else's.
            m_seen = task;
            m_autosave->seen(task);
        }
        // A date still being typed differs from the shown one and is left alone.
        if (m_dueDate->text() == m_dueDateShown) {
            m_dueDate->setText(task.due_date.value_or(QString()));
            m_dueDateShown = m_dueDate->text();
        }
        // Tested against the previous row rather than the draft, so an unrelated change does not
        // undo a pick whose save is still under way.
        if (previous.priority != task.priority) {
            m_draftPriority = task.priority;
            m_priority->setSelection(QVariant::fromValue(task.priority));
        }
    }
    // The rate is refilled only when the price columns changed, so a half-typed rate survives
    // updates of other fields.
    if (previous.id == task.id &&
        (previous.billing != task.billing || previous.hourly_rate != task.hourly_rate))
        m_rate->setValue(Earnings::ownHourlyRate(task));
    // A task without attachments or without a category shows as billable, the same fallback the
    // click handler compares with.
    m_category->setSelection(QVariant::fromValue(
        task.attachments.value_or(TaskAttachments{}).category.value_or(TaskCategory::billable)));
    showRateField();
}

void TaskFieldsCard::showRateField()
{
    m_rateCaption->setText(
        TextFill::braces(taskFieldsCardUiText("rateCaption"),
                         {{QStringLiteral("currency"), TaskFigures::currency(m_context.store)}}));
    // When the rate field does not apply, the note takes its place and names the price section.
    const bool applies = Earnings::rateFieldApplies(m_task);
    m_rate->setVisible(applies);
    m_ownPriceNote->setVisible(!applies);
    if (!applies) {
        m_ownPriceNote->setText(TextFill::braces(
            amountCheckText(QStringLiteral("rateOwnPrice"), Loc::currentCode()),
            {{QStringLiteral("section"), Loc::shared().t(QStringLiteral("task.priceTitle"))}}));
    }
}

void TaskFieldsCard::saveRate()
{
    // An empty result means there is nothing to write, and no request is made.
    const std::optional<Earnings::PriceColumns> columns = Earnings::taskRateWrite(m_task, m_rate->value());
    if (columns)
        m_context.store.projects().updateTaskPrice(m_task, *columns, m_context.auth);
}

// Expects exactly four fields, since minimumSizeHint reads indexes 0 to 3. Parenting them here
// gives this widget their ownership.
FieldsRow::FieldsRow(const QList<QWidget*>& fields, QWidget* parent) : QWidget(parent), m_fields(fields)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (QWidget* field : fields)
        field->setParent(this);
}

// Gives each field its size hint, left to right, and wraps after the second when one row is too
// wide. With widths 180, 180, 160 and 130 a row needs 650 + 3 * 12 = 686, so at 600 the third
// field starts a new line below the tallest of the first two plus the row spacing.
void FieldsRow::place()
{
    m_twoRows = width() < oneRowWidth();
    const qsizetype perRow = m_twoRows ? 2 : m_fields.size();
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0 && i % perRow == 0) {
            x = 0;
            y += rowHeight + taskFieldsCardRowSpacing;
            rowHeight = 0;
        }
        const QSize size = m_fields.at(i)->sizeHint();
        m_fields.at(i)->setGeometry(x, y, size.width(), size.height());
        x += size.width() + fieldSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
}

int FieldsRow::oneRowWidth() const
{
    int needed = fieldSpacing * int(m_fields.size() - 1);
    for (const QWidget* field : std::as_const(m_fields))
        needed += field->sizeHint().width();
    return needed;
}

// Must break at the same width as place, or the parent layout would reserve the wrong height.
// Heights 48, 48, 52 and 52 give 52 in one row and 48 + 10 + 52 = 110 in two.
int FieldsRow::heightForWidth(int width) const
{
    const auto tallest = [this](qsizetype from, qsizetype to) {
        int height = 0;
        for (qsizetype i = from; i < to && i < m_fields.size(); ++i)
            height = std::max(height, m_fields.at(i)->sizeHint().height());
        return height;
    };
    if (width >= oneRowWidth())
        return tallest(0, m_fields.size());
    return tallest(0, 2) + taskFieldsCardRowSpacing + tallest(2, m_fields.size());
}

QSize FieldsRow::sizeHint() const
{
    return QSize(oneRowWidth(), heightForWidth(oneRowWidth()));
}

// The narrowest usable form is two rows, so the wider pair sets the width. Passing width 0 selects
// the two-row height.
QSize FieldsRow::minimumSizeHint() const
{
    const auto pair = [this](qsizetype first) {
        return m_fields.at(first)->sizeHint().width() + fieldSpacing +
               m_fields.at(first + 1)->sizeHint().width();
    };
    return QSize(std::max(pair(0), pair(2)), heightForWidth(0));
}

void FieldsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool FieldsRow::event(QEvent* event)
{
    // A field changed its size (the rate field gave way to the note, a caption changed).
    if (event->type() == QEvent::LayoutRequest) {
        // Tells the parent layout about the new size hint, then places the fields right away,
        // because an unchanged width and height would bring no resize event.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

#include "moc_TaskFieldsCard.cpp"
