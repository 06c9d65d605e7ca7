/*
 * Shows a task's steps as rows that can be ticked, renamed and removed, above a field for a new
 * step. Rows and field know nothing of the store: they emit signals, and the card answers each
 * with a function that changes a list of steps, handed to the store with the task's id. The
 * handlers leave the rows as they are; the rows follow when showTask is called with the task. It
 * matches rows to steps by id while the task stays the same, so an open edit outlasts an update.
 */
#include "tasks/views/SubtasksCard.h"

#include "store/AppStore.h"
#include "tasks/AttachmentEdits.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/Painting.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

using namespace SymbolLiterals;

namespace {

QString subtasksCardUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// Used for both the row's editor and the field for new steps. The base colour is transparent so
// that the rounded background painted by the widget around the field shows through.
void styleField(QLineEdit* field)
{
    field->setFrame(false);
    field->setFont(Theme::systemFont(12));
    followAppearance(field, [field] {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        field->setPalette(palette);
    });
}

} // namespace

SubtaskRow::SubtaskRow(const Subtask& subtask, QWidget* parent)
    : QWidget(parent)
    , m_subtask(subtask)
    , m_check(new SymbolButton("circle"_sym, 14, Theme::textFaint, QString(), this))
    , m_title(new QLabel(this))
    , m_editor(new QLineEdit(this))
    , m_remove(new SymbolButton("xmark.circle.fill"_sym, 11, Theme::textFaint, QString(), this))
{
    auto* row = ViewKit::row(8, this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_check);
    row->addWidget(m_title, 1);
    row->addWidget(m_editor, 1);
    row->addWidget(m_remove);
    // A label takes no focus by default. Without this the title would get no key presses, and the
    // keys that start an edit in eventFilter would not work.
    m_title->setFocusPolicy(Qt::StrongFocus);
    m_title->installEventFilter(this);
    // A title that holds markup is shown as it was typed.
    m_title->setTextFormat(Qt::PlainText);
    styleField(m_editor);
    m_editor->hide();
    // The constructor fills in the title, symbol and accessible names nowhere else; they come from
    // showSubtask, which is handed over here.
    followAppearance(this, [this] { showSubtask(); });

    connect(m_check, &SymbolButton::clicked, this, &SubtaskRow::toggled);
    connect(m_remove, &SymbolButton::clicked, this, &SubtaskRow::removed);
    // Return ends the edit; an emptied field keeps the old title. Leaving the
    // field in any other way keeps the edit open.
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        // The old title is passed along as the fallback for an emptied field. The signal is sent
        // on each Return, also when the title has not changed.
        emit renamed(SubtaskEdits::renamedTitle(m_editor->text(), m_subtask.title));
        m_editing = false;
        m_editor->hide();
        m_title->show();
        m_title->setFocus();
    });
}

// Leaves the editor alone, so text being typed survives an update from the store. The fallback
// title for an emptied field does become the new one.
void SubtaskRow::setSubtask(const Subtask& subtask)
{
    m_subtask = subtask;
    showSubtask();
}

// Derives the whole look of the row from m_subtask, so it can be run again at any time. The check
// button's accessible name tells what a press will do, not the present state: a finished step gets
// the text for marking it not done.
void SubtaskRow::showSubtask()
{
    m_check->setSymbol(m_subtask.done ? "checkmark.circle.fill"_sym : "circle"_sym,
                       m_subtask.done ? Theme::success : Theme::textFaint);
    m_check->setAccessibleName(m_subtask.done
                                   ? TextFill::braces(subtasksCardUiText("markStepNotDone"),
                                                      {{QStringLiteral("title"), m_subtask.title}})
                                   : TextFill::braces(subtasksCardUiText("markStepDone"),
                                                      {{QStringLiteral("title"), m_subtask.title}}));
    m_remove->setAccessibleName(
        TextFill::braces(subtasksCardUiText("removeStep"), {{QStringLiteral("title"), m_subtask.title}}));
    m_title->setAccessibleName(m_subtask.title);
    m_title->setText(m_subtask.title);
    QFont font = Theme::systemFont(12);
    font.setStrikeOut(m_subtask.done);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_subtask.done ? Theme::textMuted() : Theme::textPrimary());
    m_title->setPalette(palette);
}

// The editor starts from the stored title, so text left in it by an earlier edit does not return.
void SubtaskRow::startEditing()
{
    m_editor->setText(m_subtask.title);
    m_editing = true;
    m_title->hide();
    m_editor->show();
    m_editor->setFocus();
}

// Double click, F2, Return and Enter on the title start an edit. Returning true ends the event
// here, so neither the label nor the row handles it as well; other events take their usual way.
bool SubtaskRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            startEditing();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
                startEditing();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SubtaskRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Painting::continuousRoundedRect(rect(), 6), Theme::surfaceWarm());
    // The focus belongs to the title label, but the ring is drawn around the whole row. The inset
    // of 1 leaves room for the outer half of the pen, which is 0.75 wide.
    if (m_title->hasFocus()) {
        painter.setPen(QPen(Theme::primarySoft(), 1.5));
        painter.drawPath(Painting::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
    }
}

AddSubtaskField::AddSubtaskField(QWidget* parent) : QWidget(parent), m_field(new QLineEdit(this))
{
    auto* row = ViewKit::row(6, this);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(new SymbolView("plus.circle"_sym, 13, Theme::primary, this));
    m_field->setPlaceholderText(subtasksCardUiText("addSubtaskHint"));
    m_field->setAccessibleName(subtasksCardUiText("addSubtask"));
    styleField(m_field);
    row->addWidget(m_field, 1);
    followAppearance(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        const std::optional<QString> title = SubtaskEdits::addableTitle(m_field->text());
        // A text that gives no title stays in the field and no signal is sent.
        if (!title)
            return;
        emit added(*title);
        m_field->clear();
    });
}

void AddSubtaskField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape =
        Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    painter.fillPath(shape, Theme::surfaceWarm());
    painter.strokePath(shape, QPen(Theme::divider(), 1));
}

// The base class starts without content, since the content is built here first and handed over by
// setContent. The layout for the rows goes in between the empty note and the add field, which
// keeps the field below the rows however many there are.
SubtasksCard::SubtasksCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent), m_context(context)
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(10, content);
    m_heading = ViewKit::sectionTitle(QString(), content);
    column->addWidget(m_heading);
    m_empty = ViewKit::label(subtasksCardUiText("noSubtasks"), 12, QFont::Normal, Theme::textMuted, content);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_rowLayout = ViewKit::column(4);
    column->addLayout(m_rowLayout);
    m_add = new AddSubtaskField(content);
    column->addWidget(m_add);
    setContent(content);

    connect(m_add, &AddSubtaskField::added, this, [this](const QString& title) {
        // The step is made once, outside the function below, so that function adds the very same
        // step each time it is run.
        const Subtask step = SubtaskEdits::newStep(title);
        m_context.store.tasks().changeTaskSubtasks(
            m_task.id,
            [step](QList<Subtask> steps) { return SubtaskEdits::appended(std::move(steps), step); },
            m_context.auth);
    });
}

void SubtasksCard::showTask(const TaskItem& task)
{
    // Has to be worked out before m_task is replaced, or the two ids would always be equal and
    // rows of another task would be reused.
    const bool sameTask = task.id == m_task.id;
    m_task = task;
    // A task without attachments and one whose attachments hold no subtasks both give an empty
    // list.
    const QList<Subtask> steps =
        task.attachments.value_or(TaskAttachments{}).subtasks.value_or(QList<Subtask>{});
    m_heading->setText(SubtaskEdits::heading(steps).toUpper());
    m_empty->setVisible(steps.isEmpty());

    // Rows of steps still listed keep their place in an edit; the others go.
    QHash<QString, SubtaskRow*> kept;
    for (const QPointer<SubtaskRow>& row : std::as_const(m_rows)) {
        // For another task the old rows are deleted, even if one is being edited. A pointer whose
        // row is already gone is null, and deleting that does nothing.
        if (row && sameTask)
            kept.insert(row->subtask().id, row);
        else
            delete row;
    }
    m_rows.clear();
    for (const Subtask& step : steps) {
        // Taking a row out of the hash marks it as used; an unknown id gives null and so a new
        // row. With rows A, B, C and the steps C, A, D, the rows of C and A are reused, D gets a
        // new one, and B is left over and deleted at the end.
        SubtaskRow* row = kept.take(step.id);
        if (!row) {
            // The parent is the content widget, where the add field and the row layout also live.
            row = new SubtaskRow(step, m_add->parentWidget());
            connect(row, &SubtaskRow::toggled, this, [this, row] {
                // The step is copied on the click, and the new state is fixed as the opposite of
                // what the row showed then. A step shown as open is set to done, also if the
                // function is run twice, where a plain toggle would undo itself.
                const Subtask shown = row->subtask();
                m_context.store.tasks().changeTaskSubtasks(
                    m_task.id,
                    [shown](QList<Subtask> steps) {
                        return SubtaskEdits::markedDone(std::move(steps), shown.id, !shown.done);
                    },
                    m_context.auth);
            });
            connect(row, &SubtaskRow::removed, this, [this, row] {
                // The id is copied out of the row because showTask may delete the row, while the
                // change function must not depend on it. The handler for renaming does the same.
                const QString id = row->subtask().id;
                m_context.store.tasks().changeTaskSubtasks(
                    m_task.id,
                    [id](QList<Subtask> steps) { return SubtaskEdits::removed(std::move(steps), id); },
                    m_context.auth);
            });
            connect(row, &SubtaskRow::renamed, this, [this, row](const QString& title) {
                const QString id = row->subtask().id;
                m_context.store.tasks().changeTaskSubtasks(
                    m_task.id,
                    [id, title](QList<Subtask> steps) {
                        return SubtaskEdits::renamed(std::move(steps), id, title);
                    },
                    m_context.auth);
            });
        } else {
            row->setSubtask(step);
        }
        // A reused row is still at its old place in the layout. Taking it out and adding it at the
        // end, step by step, puts the rows in the order of the list; for a new row the removal
        // finds nothing.
        m_rowLayout->removeWidget(row);
        m_rowLayout->addWidget(row);
        m_rows.append(row);
    }
    for (SubtaskRow* gone : std::as_const(kept))
        delete gone;
}

QString SubtasksCard::heading() const
{
    return m_heading->text();
}

// Leaves out rows that have been destroyed since the last showTask, so the result holds no null
// pointers.
QList<SubtaskRow*> SubtasksCard::rows() const
{
    QList<SubtaskRow*> shown;
    for (const QPointer<SubtaskRow>& row : m_rows) {
        if (row)
            shown.append(row);
    }
    return shown;
}

#include "moc_SubtasksCard.cpp"
