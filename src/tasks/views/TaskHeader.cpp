/*
 * Shows the top of the inspector: the way back to the project, the status button, the editable
 * title and the project name. openTask replaces the title whatever was typed, then runs showTask,
 * which later rows of the same task reach directly. m_task is the newest row and drives status and
 * project, while m_seen is the row whose title the user last saw and goes along with a title save.
 * m_titleShown tells whether the field is being edited.
 */
#include "tasks/views/TaskHeader.h"

#include "store/AppStore.h"
#include "store/TaskBodies.h"
#include "tasks/TaskFigures.h"
#include "tasks/TaskRowData.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace SymbolLiterals;

namespace {

QString taskHeaderUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

TaskHeader::TaskHeader(InspectorContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_back(new SymbolButton("chevron.backward"_sym, 12, Theme::primaryDeep,
                              taskHeaderUiText("backToProject"), this))
    , m_status(new SymbolButton("circle"_sym, 26, Theme::textFaint, taskHeaderUiText("markDone"), this))
    , m_title(new QLineEdit(this))
    , m_project(ViewKit::label(QString(), 11, QFont::DemiBold, Theme::primaryDeep, this))
{
    auto* column = ViewKit::column(10, this);
    auto* backRow = ViewKit::row(0);
    backRow->addWidget(m_back);
    backRow->addStretch(1);
    column->addLayout(backRow);

    auto* main = ViewKit::row(12);
    main->addWidget(m_status, 0, Qt::AlignTop);
    auto* texts = ViewKit::column(4);
    m_title->setPlaceholderText(taskHeaderUiText("title"));
    m_title->setAccessibleName(taskHeaderUiText("title"));
    m_title->setFrame(false);
    m_title->setFont(Theme::systemFont(22, QFont::DemiBold));
    followAppearance(m_title, [this] {
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        m_title->setPalette(palette);
    });
    texts->addWidget(m_title);
    texts->addWidget(m_project);
    main->addLayout(texts, 1);
    column->addLayout(main);

    // Going back just clears the selected task in the store's view state.
    connect(m_back, &SymbolButton::clicked, this,
            [this] { m_context.store.view().setSelectedTaskId(std::nullopt); });
    // Reads m_task at the time of the click, so the toggle starts from the latest status received.
    connect(m_status, &SymbolButton::clicked, this, [this] {
        m_context.store.tasks().setTaskStatus(m_task, toggledStatus(m_task.status), m_context.auth);
    });
    // Committing sends the text as it stands, also when it is unchanged or empty.
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        TaskPatch patch;
        patch.title = m_title->text();
        // Saved over the title the user saw; the field then shows what the backend keeps.
        m_titleShown = m_title->text();
        // Sends m_seen rather than m_task, which may already carry a teammate's title that the
        // user has not seen in the field.
        m_context.store.tasks().saveSeenTaskText(m_seen, patch, m_context.auth);
    });
    // Projects can load or be renamed after the task is shown, so the name is looked up again.
    connect(&context.store.account(), &AccountData::projectsChanged, this, &TaskHeader::showProject);
}

void TaskHeader::openTask(const TaskItem& task)
{
    // Text and shown title are set together before showTask; otherwise text left from the previous
    // task would look like an edit and stay.
    m_title->setText(task.title);
    m_titleShown = task.title;
    m_seen = task;
    showTask(task);
}

void TaskHeader::showTask(const TaskItem& task)
{
    m_task = task;
    // After "AB" is committed and the user types on to "ABC", a row titled "AB" moves m_seen
    // forward but leaves the text. A row titled "X" changes neither, so m_seen still holds the
    // title the user knew.
    if (m_title->text() == m_titleShown) {
        // Equal text is not set again, as setText would move the cursor to the end.
        if (m_title->text() != task.title)
            m_title->setText(task.title);
        m_titleShown = task.title;
        m_seen = task;
    } else if (task.title == m_titleShown) {
        // The title the user committed came back while they type on: a later
        // save goes over it without calling it someone else's.
        m_seen = task;
    }
    const bool completed = task.status == TaskStatus::completed;
    m_status->setSymbol(completed ? "checkmark.circle.fill"_sym : "circle"_sym,
                        completed ? Theme::success : Theme::textFaint);
    m_status->setAccessibleName(completed ? taskHeaderUiText("markNotDone") : taskHeaderUiText("markDone"));
    showProject();
}

// A project that is not found gives an empty name; the back label and project line are then filled
// with that.
void TaskHeader::showProject()
{
    const Project* project = TaskFigures::projectOf(m_context.store, m_task.project_id);
    const QString name = project ? project->name : QString();
    m_back->setLabel(TextFill::braces(taskHeaderUiText("backTo"), {{QStringLiteral("name"), name}}),
                     Theme::systemFont(12, QFont::Medium));
    m_back->setAccessibleName(TextFill::braces(taskHeaderUiText("backTo"), {{QStringLiteral("name"), name}}));
    m_project->setText(name.toUpper());
}

QString TaskHeader::projectLine() const
{
    return m_project->text();
}

#include "moc_TaskHeader.cpp"
