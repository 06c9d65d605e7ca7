/*
 * Draws an AI answer and the plan made of it as nested blocks: projects, their tasks, and the time
 * to log. showPlan() stores both and rebuilds the whole column. A control never alters the stored
 * answer: its handler gives change() a small edit, which is applied to a copy and passed to the
 * owner's callback if it made a difference. The screen follows only when the owner calls
 * showPlan() again with the new answer and plan. Draft indexes in the plan point into the answer's
 * lists, so the two must belong together.
 */
#include "brief/views/DraftReview.h"

#include "brief/CaptureRules.h"
#include "brief/views/CaptureWidgets.h"
#include "records/MoneyInput.h"
#include "text/DraftReviewTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/QELDropdown.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/Tag.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// Reads the current language on each call, so a rebuilt block takes up a language change. `values`
// fills the named places in the text.
QString draftReviewT(const QString& key, const QHash<QString, QString>& values = {})
{
    return TextFill::braces(draftReviewText(key, Loc::currentCode()), values);
}

// A number as the field shows it: money with the interface's decimal mark,
// minutes as a plain number.
QString draftReviewNumber(double value, bool money)
{
    if (money)
        return MoneyInput::text(value, Loc::currentCode());
    // Twelve significant digits keep long numbers out of exponent form: 1500000 shows as
    // "1500000", where the default of six digits would give "1.5e+06".
    return QString::number(value, 'g', 12);
}

QLabel* draftReviewMuted(const QString& text)
{
    return CaptureWidgets::plainLabel(text, Theme::systemFont(11), Theme::textMuted, true);
}

// The row has no parent until it is added to a column; one that is not added has to be deleted by
// its maker.
QHBoxLayout* draftReviewRow(int indent = 0)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(indent, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

} // namespace

// The column starts empty and stays so until the first showPlan(). `edit` may be empty, in which
// case change() drops the edits.
DraftReview::DraftReview(std::function<void(AIParseResult)> edit, QWidget* parent)
    : QWidget(parent), m_edit(std::move(edit))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
}

// Rebuilds everything from the two arguments. They are stored before any block is made, because
// the builders read m_answer and m_plan for values, drafts and team names.
void DraftReview::showPlan(const AIParseResult& answer, const AIApplyPlan& plan, bool editable)
{
    // The field with the keyboard is made anew: the new one gets it back.
    const QWidget* focused = QApplication::focusWidget();
    // Taken as a string before the column is cleared, since hiding the old field takes the focus
    // away from it. The accessible name is what links the old field to its successor, so a field's
    // name has to stay the same across rebuilds.
    const QString focusedName = focused && isAncestorOf(focused) ? focused->accessibleName() : QString();
    CaptureWidgets::clear(m_column);
    m_answer = answer;
    m_plan = plan;
    if (plan.error)
        m_column->addWidget(
            CaptureWidgets::plainLabel(*plan.error, Theme::systemFont(12), Theme::danger, true));
    for (const AIApplyPlan::Project& project : plan.projects)
        m_column->addWidget(projectBlock(project));
    // There is time to log but no task to put it on, so the message asks for one below the
    // projects.
    if (plan.needsTaskClarification)
        m_column->addWidget(CaptureWidgets::plainLabel(draftReviewT(u"noTaskForTime"_s),
                                                       Theme::systemFont(12), Theme::danger, true));
    // Disabling this widget disables its children too, so the builders need not know whether
    // editing is allowed.
    setEnabled(editable);
    if (focusedName.isEmpty())
        return;
    // The new widgets show once the event loop turns: the focus goes after that.
    QList<QPointer<QWidget>> made;
    // Walks the layout and not this widget's children: the old blocks are still children until
    // their deferred deletion, and the search would find the old field as well.
    for (int i = 0; i < m_column->count(); ++i) {
        if (QWidget* block = m_column->itemAt(i)->widget()) {
            for (QWidget* child : block->findChildren<QWidget*>()) {
                // Boxes carry accessible names too, such as a task's title, but take no focus; the
                // policy check passes them over. Where two fields share a name, the first one is
                // used below.
                if (child->accessibleName() == focusedName && child->focusPolicy() != Qt::NoFocus)
                    made.append(child);
            }
        }
    }
    if (made.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [target = made.first()] {
            // Another rebuild may have deleted the field before this queued call runs; the
            // QPointer is null then.
            if (target)
                target->setFocus();
        },
        Qt::QueuedConnection);
}

// Takes the answer as an argument so that it works both on m_answer while drawing and on the copy
// being edited. The pointer leads into that answer's list and is good only until the list changes.
// A negative index, a missing list or an index past its end gives null.
AIProjectDraft* DraftReview::draftOf(AIParseResult& answer, const AIApplyPlan::Project& project) const
{
    if (project.draftIndex < 0 || !answer.projects || project.draftIndex >= answer.projects->size())
        return nullptr;
    return &(*answer.projects)[project.draftIndex];
}

// An answer comes in two shapes. With a draft index of 2, the tasks are those of the third project
// in the list; with a negative index, they stand directly in the answer. Null means there is no
// task list.
QList<AITaskDraft>* DraftReview::tasksOf(AIParseResult& answer, const AIApplyPlan::Project& project) const
{
    if (project.draftIndex < 0)
        return answer.tasks ? &*answer.tasks : nullptr;
    AIProjectDraft* draft = draftOf(answer, project);
    return draft && draft->tasks ? &*draft->tasks : nullptr;
}

// Applies one edit to a copy and hands the copy on. m_answer stays as it was, so it keeps matching
// m_plan until the next showPlan().
void DraftReview::change(const std::function<void(AIParseResult&)>& change)
{
    AIParseResult answer = m_answer;
    change(answer);
    // An edit that changes nothing is not reported, which spares the owner a needless update.
    if (answer == m_answer || !m_edit)
        return;
    m_edit(std::move(answer));
}

// The edit is kept until the click, long after the builder has returned, so it must capture what
// it needs by value and not by reference to the plan.
QWidget* DraftReview::removeButton(const QString& name, std::function<void(AIParseResult&)> change)
{
    QPushButton* button = SheetChrome::symbolButton("xmark.circle.fill"_sym, name);
    connect(button, &QPushButton::clicked, this,
            [this, change = std::move(change)] { this->change(change); });
    return button;
}

// `change` gets the typed number, or nothing when the field was emptied. `value` is what the field
// falls back to when the input can't be used.
QWidget* DraftReview::numberField(const QString& caption, const QString& name, double value, bool money,
                                  std::function<void(AIParseResult&, std::optional<double>)> change)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(CaptureWidgets::plainLabel(caption, Theme::systemFont(11), Theme::textMuted));
    QLineEdit* field = QELTextFieldStyle::field(QString(), name);
    field->setText(draftReviewNumber(value, money));
    field->setFixedWidth(84);
    row->addWidget(field);
    // Runs when Return is pressed or the field loses the keyboard, not on each key, so a
    // half-typed number is not reported. With a value of 80: "95" reports 95, an empty field
    // reports no number, "-5" puts 80 back, and "80" does nothing. Zero is accepted.
    connect(field, &QLineEdit::editingFinished, this,
            [this, field, value, money, change = std::move(change)] {
                const QString text = field->text().trimmed();
                std::optional<double> typed;
                if (!text.isEmpty()) {
                    typed = MoneyInput::parseDecimal(text);
                    if (!typed || !std::isfinite(*typed) || *typed < 0) {
                        field->setText(draftReviewNumber(value, money));
                        return;
                    }
                }
                if (typed && *typed == value)
                    return;
                // Capturing by reference is fine here because change() runs the edit before it
                // returns. The parameter has the method's name, hence the `this->`.
                this->change([&](AIParseResult& answer) { change(answer, typed); });
            });
    return box;
}

// Builds from top to bottom: title row, values or a note, description, tasks, time. The handlers
// copy `project`, because the plan it belongs to may be replaced before they run.
QWidget* DraftReview::projectBlock(const AIApplyPlan::Project& project)
{
    auto* block = new QWidget;
    block->setAccessibleName(project.name);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(5);
    // New means that the plan matched it neither to a stored project nor to another entry. Only a
    // new project shows values to change, as an existing one keeps its own.
    const bool isNew = !project.existingId && !project.sameAs;

    auto* title = draftReviewRow();
    title->addWidget(new SymbolView("rectangle.stack.fill"_sym, 13, Theme::primary));
    title->addWidget(
        CaptureWidgets::plainLabel(project.name, Theme::systemFont(14, QFont::DemiBold), Theme::textPrimary));
    // Being selected comes before the other two states in the wording, while the tag's colour
    // depends only on whether the project is new.
    const QString state = project.selected ? draftReviewT(u"selectedProject"_s)
                          : isNew          ? draftReviewT(u"newProject"_s)
                                           : draftReviewT(u"existingProject"_s);
    title->addWidget(new Tag(state, isNew ? Theme::success : Theme::primary));
    title->addWidget(CaptureWidgets::countBadge(CaptureRules::taskCountText(project.tasks.size())));
    title->addStretch(1);
    // Only a project from the answer's list can be removed here; a single-project answer has no
    // list entry to take out.
    if (project.draftIndex >= 0) {
        const qsizetype index = project.draftIndex;
        title->addWidget(removeButton(draftReviewT(u"remove"_s, {{u"name"_s, project.name}}),
                                      [index](AIParseResult& answer) {
                                          if (answer.projects && index < answer.projects->size())
                                              answer.projects->removeAt(index);
                                      }));
    }
    column->addLayout(title);

    if (!isNew) {
        column->addWidget(draftReviewMuted(draftReviewT(u"existingNote"_s)));
    } else {
        // The values the project is made with.
        auto* values = draftReviewRow(20);
        const bool fromList = project.draftIndex >= 0;
        const qsizetype index = project.draftIndex;
        // The rate becomes a field only if the answer is about one project or the list's draft
        // names a rate itself. A draft with 90 gets a field showing 90; a draft without one, in a
        // plan that says 75, gets 75 as plain text.
        if (project.hourlyRate &&
            (!fromList || (m_answer.projects && m_answer.projects->at(index).hourly_rate))) {
            values->addWidget(
                numberField(draftReviewT(u"rate"_s), draftReviewT(u"rateOf"_s, {{u"name"_s, project.name}}),
                            *project.hourlyRate, true,
                            [this, project](AIParseResult& answer, std::optional<double> value) {
                                // A project from the list keeps its rate in its own draft; an
                                // answer about one project keeps it at the top level.
                                if (AIProjectDraft* draft = draftOf(answer, project))
                                    draft->hourly_rate = value;
                                else
                                    answer.project_hourly_rate = value;
                            }));
        } else if (project.hourlyRate) {
            // The profile's rate, which a new project takes when the draft names none.
            values->addWidget(draftReviewMuted(draftReviewT(u"rate"_s) + u' ' +
                                               draftReviewNumber(*project.hourlyRate, true)));
        }
        if (project.totalPrice) {
            values->addWidget(
                numberField(draftReviewT(u"price"_s), draftReviewT(u"priceOf"_s, {{u"name"_s, project.name}}),
                            *project.totalPrice, true,
                            [this, project](AIParseResult& answer, std::optional<double> value) {
                                if (AIProjectDraft* draft = draftOf(answer, project))
                                    draft->total_price = value;
                            }));
        }
        // The team is stored in a project's draft, so the choice needs a list entry, and it needs
        // at least one team to offer.
        if (fromList && !m_plan.teamNames.isEmpty()) {
            values->addWidget(
                CaptureWidgets::plainLabel(draftReviewT(u"team"_s), Theme::systemFont(11), Theme::textMuted));
            auto* team = new QELDropdown;
            team->setAccessibleName(draftReviewT(u"teamOf"_s, {{u"name"_s, project.name}}));
            // The first option carries an empty string for "no team"; the handler below turns that
            // back into an unset team name.
            QList<QELChoiceControl::Option> options{{draftReviewT(u"noTeam"_s), QString()}};
            for (const QString& name : m_plan.teamNames)
                options.append({name, name});
            team->setOptions(options);
            team->setSelection(project.teamName.value_or(QString()));
            connect(team, &QELChoiceControl::activated, this, [this, project](const QVariant& value) {
                change([&](AIParseResult& answer) {
                    if (AIProjectDraft* draft = draftOf(answer, project)) {
                        const QString name = value.toString();
                        draft->team_name = name.isEmpty() ? std::nullopt : std::optional(name);
                    }
                });
            });
            values->addWidget(team);
        }
        values->addStretch(1);
        column->addLayout(values);
        if (project.description) {
            auto* about = draftReviewRow(20);
            about->addWidget(draftReviewMuted(*project.description), 1);
            about->addWidget(removeButton(draftReviewT(u"removeDescription"_s, {{u"name"_s, project.name}}),
                                          [this, project](AIParseResult& answer) {
                                              if (AIProjectDraft* draft = draftOf(answer, project))
                                                  draft->description.reset();
                                          }));
            column->addLayout(about);
        }
    }

    // Tasks are listed for new and existing projects alike, since an existing project can still
    // get new ones.
    for (const AIApplyPlan::Task& task : project.tasks)
        column->addWidget(taskRow(project, task));
    if (project.time)
        column->addWidget(timeRow(*project.time));
    return block;
}

// Shows one task, with the plan saying what will happen and the draft supplying the values to
// edit. Rate, price, priority, due date and description appear only for a new task; minutes also
// appear for an existing one.
QWidget* DraftReview::taskRow(const AIApplyPlan::Project& project, const AIApplyPlan::Task& task)
{
    auto* box = new QWidget;
    box->setAccessibleName(task.title);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 0, 0, 0);
    column->setSpacing(3);
    const bool isNew = !task.existingId && !task.sameAs;
    AIParseResult& answer = m_answer;
    // These pointers lead into m_answer and serve only while the row is built. The handlers keep
    // the index instead and look the task up again, since the next showPlan() replaces m_answer.
    const QList<AITaskDraft>* drafts = tasksOf(answer, project);
    const AITaskDraft* draft = drafts && task.draftIndex >= 0 && task.draftIndex < drafts->size()
                                   ? &drafts->at(task.draftIndex)
                                   : nullptr;

    auto* row = draftReviewRow();
    row->addWidget(new SymbolView("circle"_sym, 7, Theme::textFaint));
    row->addWidget(CaptureWidgets::plainLabel(task.title, Theme::systemFont(12), Theme::textPrimary, true),
                   1);
    row->addWidget(new Tag(isNew ? draftReviewT(u"newTask"_s) : draftReviewT(u"existingTask"_s),
                           isNew ? Theme::success : Theme::primary));
    if (task.existingId && task.existingSeconds > 0)
        row->addWidget(
            draftReviewMuted(draftReviewT(u"taskLogged"_s, {{u"time"_s, formatHM(task.existingSeconds)}})));
    if (isNew && draft && draft->priority)
        row->addWidget(new Tag(draft->priority->toUpper(), Theme::accent));
    if (isNew && task.dueDate)
        row->addWidget(new Tag(*task.dueDate, Theme::primary));
    const qsizetype index = task.draftIndex;
    row->addWidget(removeButton(
        draftReviewT(u"remove"_s, {{u"name"_s, task.title}}), [this, project, index](AIParseResult& changed) {
            // A task without a draft index comes from the answer's task title, so removing it
            // means clearing that title. Otherwise the entry leaves its list: taking index 1 out
            // of A, B, C leaves A, C.
            if (index < 0) {
                changed.task_title.reset();
                return;
            }
            if (QList<AITaskDraft>* list = tasksOf(changed, project); list && index < list->size())
                list->removeAt(index);
        }));
    column->addLayout(row);

    auto* values = draftReviewRow(14);
    bool anyValue = false;
    // Turns a setter for one task draft into the kind of edit numberField() expects. It finds the
    // task in the copy being edited and checks the index against that list, so the setters below
    // only name their member.
    const auto draftChange = [this, project, index](auto set) {
        return [this, project, index, set](AIParseResult& changed, std::optional<double> value) {
            if (QList<AITaskDraft>* list = tasksOf(changed, project);
                list && index >= 0 && index < list->size())
                set((*list)[index], value);
        };
    };
    // Both must hold a rate: the draft supplies the number to edit, and the plan confirms that the
    // task will be made with a rate. The price below follows the same rule.
    if (isNew && draft && draft->hourly_rate && task.price.hourlyRate) {
        values->addWidget(
            numberField(draftReviewT(u"rate"_s), draftReviewT(u"rateOf"_s, {{u"name"_s, task.title}}),
                        *draft->hourly_rate, true,
                        draftChange([](AITaskDraft& d, std::optional<double> v) { d.hourly_rate = v; })));
        anyValue = true;
    }
    if (isNew && draft && draft->total_price && task.price.totalPrice) {
        values->addWidget(
            numberField(draftReviewT(u"price"_s), draftReviewT(u"priceOf"_s, {{u"name"_s, task.title}}),
                        *draft->total_price, true,
                        draftChange([](AITaskDraft& d, std::optional<double> v) { d.total_price = v; })));
        anyValue = true;
    }
    // Not limited to new tasks, because time can be logged on an existing one as well.
    if (task.minutes) {
        values->addWidget(
            numberField(draftReviewT(u"minutes"_s), draftReviewT(u"minutesOf"_s, {{u"name"_s, task.title}}),
                        *task.minutes, false,
                        draftChange([](AITaskDraft& d, std::optional<double> v) { d.minutes = v; })));
        // The stored moment is turned into local time so that the hour shown matches the user's
        // clock.
        if (task.loggedAt)
            values->addWidget(draftReviewMuted(draftReviewT(
                u"loggedAlready"_s, {{u"time"_s, task.loggedAt->toLocalTime().toString(u"HH:mm"_s)}})));
        anyValue = true;
    }
    values->addStretch(1);
    // Without a value the row holds only its stretch. It was never added to a column, so nothing
    // else would delete it, and adding it would leave an empty gap.
    if (anyValue)
        column->addLayout(values);
    else
        delete values;
    if (isNew && task.description)
        column->addWidget(draftReviewMuted(*task.description));
    return box;
}

// Shows the time the answer gives as a whole, as opposed to minutes given for a single task draft.
// Its edits therefore go to the answer's own `minutes`, with no index involved.
QWidget* DraftReview::timeRow(const AIApplyPlan::Time& time)
{
    auto* box = new QWidget;
    box->setAccessibleName(draftReviewT(u"time"_s));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 0, 0, 0);
    column->setSpacing(3);
    auto* row = draftReviewRow();
    row->addWidget(new SymbolView("clock"_sym, 11, Theme::primary));
    row->addWidget(numberField(
        draftReviewT(u"time"_s), draftReviewT(u"minutesOf"_s, {{u"name"_s, time.taskTitle}}), time.minutes,
        false, [](AIParseResult& answer, std::optional<double> value) { answer.minutes = value; }));
    // With no other task to pick, one sentence names the task and the project. Otherwise the
    // sentence is split in two around a dropdown.
    if (time.otherTasks.isEmpty()) {
        row->addWidget(
            CaptureWidgets::plainLabel(
                draftReviewT(u"timeOn"_s, {{u"task"_s, time.taskTitle}, {u"project"_s, time.projectName}}),
                Theme::systemFont(12), Theme::textPrimary, true),
            1);
    } else {
        row->addWidget(CaptureWidgets::plainLabel(draftReviewT(u"timeOnPicked"_s), Theme::systemFont(12),
                                                  Theme::textPrimary));
        row->addWidget(taskOfTime(time));
        row->addWidget(
            CaptureWidgets::plainLabel(draftReviewT(u"timeInProject"_s, {{u"project"_s, time.projectName}}),
                                       Theme::systemFont(12), Theme::textPrimary, true),
            1);
    }
    // Clears the same member as emptying the minutes field does, so both ways lead to the same
    // answer.
    row->addWidget(
        removeButton(draftReviewT(u"time"_s), [](AIParseResult& answer) { answer.minutes.reset(); }));
    column->addLayout(row);
    if (time.loggedAt)
        column->addWidget(draftReviewMuted(draftReviewT(
            u"loggedAlready"_s, {{u"time"_s, time.loggedAt->toLocalTime().toString(u"HH:mm"_s)}})));
    return box;
}

// The task the time goes on, and the project's others to choose instead.
QWidget* DraftReview::taskOfTime(const AIApplyPlan::Time& time)
{
    auto* task = new QELDropdown;
    task->setAccessibleName(draftReviewT(u"taskOfTime"_s));
    // Each option carries the title itself as its value, because the answer refers to this task by
    // title and not by index. The planned task comes first and is preselected.
    QList<QELChoiceControl::Option> options{{time.taskTitle, time.taskTitle}};
    for (const QString& title : time.otherTasks)
        options.append({title, title});
    task->setOptions(options);
    task->setSelection(time.taskTitle);
    connect(task, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        change([&](AIParseResult& answer) { answer.task_title = value.toString(); });
    });
    return task;
}

#include "moc_DraftReview.cpp"
